// Quaternion: a turn in space as a unit quaternion (x, y, z, w), for files
// that store turns this way (glTF) and for interpolating turns. Conventions:
// see math/Vector3.h.
#pragma once

#include "math/Matrix4.h"

struct Quaternion {
    double x = 0, y = 0, z = 0, w = 1;  // the identity turn

    // The turn of a rotation matrix's upper-left 3x3 part (which must be a
    // rotation: orthonormal, determinant 1); normalised.
    static Quaternion fromRotation(const Matrix4& rotation);
    // A turn by `radians` about the unit axis.
    static Quaternion fromAxisAngle(const Vector3& axis, double radians);

    Matrix4 matrix() const;  // the rotation matrix; the quaternion need not be unit length
    double lengthSquared() const { return x * x + y * y + z * z + w * w; }
    Quaternion normalized() const;
    Quaternion negated() const { return {-x, -y, -z, -w}; }
    bool isFinite() const;
};

inline double dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Quaternion operator*(const Quaternion& a, const Quaternion& b);  // a's turn after b's

// The turn a fraction t in [0, 1] of the way from a to b, the short way round.
Quaternion slerp(const Quaternion& a, const Quaternion& b, double t);
