// Vector3: a point or a direction in double precision. The scene's math
// (placements, meshes, files, the renderer) is done in these and in Matrix4;
// only the orbit camera keeps its own single-precision Vec3 and Mat4, whose
// rounding its position files depend on.
//
// Conventions of the whole math module, stated once: double precision;
// right-handed coordinates; points are column vectors multiplied on the right
// of a matrix (M * p); Matrix4 is stored column-major, as OpenGL stores it;
// rotation angles given to Matrix4::rotation are degrees (as the figure's
// joint angles are), every other angle in radians.
#pragma once

#include <cmath>  // for: sqrt(), isfinite()

struct Vector3 {
    double x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }        // i in {0, 1, 2}
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }   // i in {0, 1, 2}

    Vector3& operator+=(const Vector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3& operator-=(const Vector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
};

inline constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline constexpr Vector3 operator-(const Vector3& v) { return {-v.x, -v.y, -v.z}; }
inline constexpr Vector3 operator*(const Vector3& v, double s) { return {v.x * s, v.y * s, v.z * s}; }
inline constexpr Vector3 operator*(double s, const Vector3& v) { return {v.x * s, v.y * s, v.z * s}; }
inline constexpr Vector3 operator/(const Vector3& v, double s) { return {v.x / s, v.y / s, v.z / s}; }
// Component by component.
inline constexpr Vector3 operator*(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline constexpr bool operator==(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline constexpr bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

inline constexpr double dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline constexpr Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vector3& v) { return std::sqrt(dot(v, v)); }
// The unit vector along v; the zero vector stays zero (no NaN).
inline Vector3 normalized(const Vector3& v) {
    const double n = length(v);
    return n > 0 ? v / n : v;
}
inline bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
