// Vec3: component access and the few vector operations the camera needs.
#include "view/Vec3.h"

float& Vec3::operator[](int i) {
    return i == 0 ? x : (i == 1 ? y : z);
}

float Vec3::operator[](int i) const {
    return i == 0 ? x : (i == 1 ? y : z);
}

Vec3& Vec3::operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

Vec3 operator-(const Vec3& a, const Vec3& b) {
    return Vec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

Vec3 operator+(const Vec3& a, const Vec3& b) {
    return Vec3(a.x + b.x, a.y + b.y, a.z + b.z);
}

Vec3 operator*(const Vec3& v, double s) {
    // Each product is formed in double and rounded once when stored.
    return Vec3(static_cast<float>(s * v.x), static_cast<float>(s * v.y),
                static_cast<float>(s * v.z));
}

float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return Vec3(a.y * b.z - a.z * b.y,
                a.z * b.x - a.x * b.z,
                a.x * b.y - a.y * b.x);
}
