// Vec3: the camera's three-component single-precision vector.
//
// Conventions of the viewing math (Vec3, Mat4, OrbitCamera): camera angles are
// radians, Mat4 is row-major and transforms column vectors (M * p), and every
// stored result is rounded to single precision.
#pragma once

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3() = default;
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float& operator[](int i);        // i in {0, 1, 2}: x, y, z
    float operator[](int i) const;   // i in {0, 1, 2}

    Vec3& operator/=(float s);       // divides every component in place
};

Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator*(const Vec3& v, double s);  // scaled in double, stored as float

float dot(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
