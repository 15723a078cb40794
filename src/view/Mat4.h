// Mat4: the row-major 4x4 single-precision matrix the orbit camera composes
// its eye position with. Element (r, c) is at 4r + c; points are column
// vectors, so a translation sits in the last column. Angles in radians.
#pragma once

#include "view/Vec3.h"

struct Mat4 {
    float m[16];  // row-major

    Mat4();  // identity

    float* operator[](int row) { return m + 4 * row; }              // row in [0, 4)
    const float* operator[](int row) const { return m + 4 * row; }  // row in [0, 4)

    static Mat4 translation(const Vec3& t);
    static Mat4 rotationX(float angle);  // radians, right-hand rule
    static Mat4 rotationY(float angle);  // radians, right-hand rule
};

// Point transform: the first three rows dotted with (p, 1); no division by w.
Vec3 operator*(const Mat4& m, const Vec3& p);
