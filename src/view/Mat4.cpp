// Mat4: identity, translation, the two rotations and the point transform.
#include "view/Mat4.h"

#include <cmath>  // for: std::sin(), std::cos()

namespace {

// Single-precision sine and cosine: the float angle is widened, the double
// function applied and the result rounded back to float.
float sinF(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle))); }
float cosF(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle))); }

}  // namespace

Mat4::Mat4() {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Mat4 Mat4::translation(const Vec3& t) {
    Mat4 r;
    r[0][3] = t.x;
    r[1][3] = t.y;
    r[2][3] = t.z;
    return r;
}

Mat4 Mat4::rotationX(float angle) {
    const float c = cosF(angle);
    const float s = sinF(angle);
    Mat4 r;
    r[1][1] = c;
    r[1][2] = -s;
    r[2][1] = s;
    r[2][2] = c;
    return r;
}

Mat4 Mat4::rotationY(float angle) {
    const float c = cosF(angle);
    const float s = sinF(angle);
    Mat4 r;
    r[0][0] = c;
    r[0][2] = s;
    r[2][0] = -s;
    r[2][2] = c;
    return r;
}

Vec3 operator*(const Mat4& m, const Vec3& p) {
    Vec3 result;
    for (int row = 0; row < 3; ++row) {
        const float* e = m[row];
        result[row] = e[0] * p.x + e[1] * p.y + e[2] * p.z + e[3];
    }
    return result;
}
