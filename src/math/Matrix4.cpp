// Matrix4: construction, products, inverses and the viewing transforms.
#include "math/Matrix4.h"

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

// The sine and cosine of a turn in degrees, exact for whole quarter turns.
void sineCosine(double degrees, double& s, double& c) {
    const double quarters = degrees / 90.0;
    // Whole quarter turns use the tables because Pi is rounded: std::sin(Pi) gives about 1.2e-16,
    // not 0, which would leave specks in a matrix. Infinite, NaN or huge angles take the general
    // path.
    if (std::isfinite(quarters) && quarters == std::floor(quarters) && std::fabs(quarters) < 1e15) {
        // fmod keeps the sign, so 4 is added before the final % 4. For -90 degrees: quarters -1,
        // then 3, giving sine -1 and cosine 0. For 450: 5, then 1, giving sine 1.
        const int quadrant = static_cast<int>(std::fmod(quarters, 4.0) + 4.0) % 4;
        const double sines[4] = {0, 1, 0, -1};
        const double cosines[4] = {1, 0, -1, 0};
        s = sines[quadrant];
        c = cosines[quadrant];
        return;
    }
    const double radians = degrees * Pi / 180.0;
    s = std::sin(radians);
    c = std::cos(radians);
}

}  // namespace

Matrix4 Matrix4::fromColumnMajor(const double* values) {
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = values[i];
    return r;
}

Matrix4 Matrix4::fromRowMajor(const double* values) {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) r(row, c) = values[4 * row + c];
    return r;
}

// Writes only the translation slots, column 3 of the matrix, and relies on a default-constructed
// Matrix4 being the identity.
Matrix4 Matrix4::translation(double x, double y, double z) {
    Matrix4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Matrix4 Matrix4::scaling(double x, double y, double z) {
    Matrix4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

// Axis-angle rotation, counter-clockwise when the axis points at the viewer: 90 degrees about z
// gives r(1, 0) = 1 and r(0, 1) = -1, so x turns into y. The axis may have any nonzero length.
Matrix4 Matrix4::rotation(double degrees, double x, double y, double z) {
    const double n = std::sqrt(x * x + y * y + z * z);
    // Written as a negation so that a NaN length is caught along with zero; both give the default
    // matrix.
    if (!(n > 0)) return Matrix4();
    x /= n;
    y /= n;
    z /= n;
    double s, c;
    sineCosine(degrees, s, c);
    const double k = 1 - c;
    Matrix4 r;
    r(0, 0) = x * x * k + c;
    r(0, 1) = x * y * k - z * s;
    r(0, 2) = x * z * k + y * s;
    r(1, 0) = y * x * k + z * s;
    r(1, 1) = y * y * k + c;
    r(1, 2) = y * z * k - x * s;
    r(2, 0) = x * z * k - y * s;
    r(2, 1) = y * z * k + x * s;
    r(2, 2) = z * z * k + c;
    return r;
}

// The rows are the camera's axes, with the view direction on -z. From eye (0, 0, 5) towards the
// origin with up (0, 1, 0), the origin lands on (0, 0, -5). `up` must not be parallel to the view
// direction, as their cross product is then zero and gives no side axis.
Matrix4 Matrix4::lookAt(const Vector3& eye, const Vector3& centre, const Vector3& up) {
    const Vector3 forward = normalized(centre - eye);
    const Vector3 side = normalized(cross(forward, up));
    const Vector3 newUp = cross(side, forward);
    Matrix4 r;
    for (int c = 0; c < 3; ++c) {
        r(0, c) = side[c];
        r(1, c) = newUp[c];
        r(2, c) = -forward[c];
    }
    // The translation stands on the right so that it acts first: the eye moves to the origin, then
    // the axes turn.
    return r * translation(-eye.x, -eye.y, -eye.z);
}

// Maps z = -zNear to -1 and z = -zFar to 1 after division by w, which r(3, 2) sets to -z. With
// planes 1 and 3, r(2, 2) is -2 and r(2, 3) is -3; z = -3 gives 3 / 3 = 1. The planes must differ
// and aspect must not be 0.
Matrix4 Matrix4::perspective(double fovyDegrees, double aspect, double zNear, double zFar) {
    // Dividing by 360 rather than 180 halves the angle as well: 90 degrees gives tan(45 degrees),
    // so f is 1.
    const double f = 1.0 / std::tan(fovyDegrees * Pi / 360.0);
    Matrix4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    r(2, 2) = (zFar + zNear) / (zNear - zFar);
    r(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    r(3, 2) = -1;
    r(3, 3) = 0;
    return r;
}

// In a * b, b acts on a point first. The product is built in a separate matrix, so assigning it
// back to a or b is fine.
Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r(row, c) = a(row, 0) * b(0, c) + a(row, 1) * b(1, c) + a(row, 2) * b(2, c) + a(row, 3) * b(3, c);
    return r;
}

// Exact comparison without tolerance: a matrix holding NaN is not equal even to itself.
bool operator==(const Matrix4& a, const Matrix4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

// Ignores the fourth row and does not divide by w, so it suits affine matrices, not a perspective
// one.
Vector3 Matrix4::transformPoint(const Vector3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix4::transformDirection(const Vector3& d) const {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

double Matrix4::linearDeterminant() const {
    const Matrix4& a = *this;
    return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) - a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
           a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

// Divides the cofactors of the 3x3 part by its determinant. The fourth row is not looked at; call
// isAffine first if it is in doubt. On false `inverse` is unchanged, and since it is written last
// it may be this very matrix.
bool Matrix4::invertAffine(Matrix4& inverse) const {
    const double det = linearDeterminant();
    if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
    const Matrix4& a = *this;
    Matrix4 x;
    x(0, 0) = (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) / det;
    x(0, 1) = (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) / det;
    x(0, 2) = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) / det;
    x(1, 0) = (a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2)) / det;
    x(1, 1) = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) / det;
    x(1, 2) = (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) / det;
    x(2, 0) = (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0)) / det;
    x(2, 1) = (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) / det;
    x(2, 2) = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) / det;
    // Undoes the translation after the linear part: scaling by 2 with translation 6 gives 0.5 and
    // -(0.5 * 6) = -3.
    for (int r = 0; r < 3; ++r) x(r, 3) = -(x(r, 0) * a(0, 3) + x(r, 1) * a(1, 3) + x(r, 2) * a(2, 3));
    // A tiny but nonzero determinant can still make the quotients overflow.
    if (!x.isFinite()) return false;
    inverse = x;
    return true;
}

// The inverse transpose of the 3x3 part, which keeps normals perpendicular to surfaces under
// uneven scaling: scaling (2, 1, 1) gives (0.5, 1, 1). Transformed normals may need normalizing
// again. A singular matrix yields the default one.
Matrix4 Matrix4::normalMatrix() const {
    Matrix4 linear = *this;
    // Without this, a huge translation could overflow in invertAffine and make it reject a sound
    // linear part.
    linear(0, 3) = linear(1, 3) = linear(2, 3) = 0;
    Matrix4 inverse;
    if (!linear.invertAffine(inverse)) return Matrix4();
    Matrix4 r;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) r(row, c) = inverse(c, row);
    return r;
}

bool Matrix4::isFinite() const {
    for (double x : m)
        if (!std::isfinite(x)) return false;
    return true;
}

// Exact tests on the fourth row; a perspective matrix fails with m[11] = -1.
bool Matrix4::isAffine() const { return m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1; }
