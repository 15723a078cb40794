// Quaternion: conversions to and from rotation matrices, products, slerp.
#include "math/Quaternion.h"

#include <cmath>

// The trace equals 4w² - 1, so a positive one means |w| > 1/2; otherwise the largest diagonal
// entry marks the largest of x, y and z, which is then at least 1/2. Each branch divides by that
// component, since w is 0 for a half turn.
Quaternion Quaternion::fromRotation(const Matrix4& r) {
    Quaternion q;
    const double trace = r(0, 0) + r(1, 1) + r(2, 2);
    if (trace > 0) {
        // A quarter turn about z has trace 1: k = 0.354, w = 0.25 / k = 0.707 and z = (1 + 1) * k
        // = 0.707.
        const double k = 0.5 / std::sqrt(trace + 1.0);
        q.w = 0.25 / k;
        q.x = (r(2, 1) - r(1, 2)) * k;
        q.y = (r(0, 2) - r(2, 0)) * k;
        q.z = (r(1, 0) - r(0, 1)) * k;
    } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
        // Here k is 4|x|, at least 2: a half turn about x gives k = 4, x = 1, w = 0.
        const double k = 2.0 * std::sqrt(1.0 + r(0, 0) - r(1, 1) - r(2, 2));
        q.w = (r(2, 1) - r(1, 2)) / k;
        q.x = 0.25 * k;
        q.y = (r(0, 1) + r(1, 0)) / k;
        q.z = (r(0, 2) + r(2, 0)) / k;
    } else if (r(1, 1) > r(2, 2)) {
        const double k = 2.0 * std::sqrt(1.0 + r(1, 1) - r(0, 0) - r(2, 2));
        q.w = (r(0, 2) - r(2, 0)) / k;
        q.x = (r(0, 1) + r(1, 0)) / k;
        q.y = 0.25 * k;
        q.z = (r(1, 2) + r(2, 1)) / k;
    } else {
        const double k = 2.0 * std::sqrt(1.0 + r(2, 2) - r(0, 0) - r(1, 1));
        q.w = (r(1, 0) - r(0, 1)) / k;
        q.x = (r(0, 2) + r(2, 0)) / k;
        q.y = (r(1, 2) + r(2, 1)) / k;
        q.z = 0.25 * k;
    }
    return q.normalized();
}

Quaternion Quaternion::fromAxisAngle(const Vector3& axis, double radians) {
    const double s = std::sin(radians / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(radians / 2)};
}

Matrix4 Quaternion::matrix() const {
    const double n = lengthSquared();
    // Dividing by the squared length lets any non-zero quaternion give a pure rotation; the zero
    // one gives the identity.
    const double s = n > 0 ? 2 / n : 0;
    Matrix4 r;
    r(0, 0) = 1 - s * (y * y + z * z);
    r(0, 1) = s * (x * y - z * w);
    r(0, 2) = s * (x * z + y * w);
    r(1, 0) = s * (x * y + z * w);
    r(1, 1) = 1 - s * (x * x + z * z);
    r(1, 2) = s * (y * z - x * w);
    r(2, 0) = s * (x * z - y * w);
    r(2, 1) = s * (y * z + x * w);
    r(2, 2) = 1 - s * (x * x + y * y);
    return r;
}

Quaternion Quaternion::normalized() const {
    const double n = std::sqrt(lengthSquared());
    // Written as a negation so that a NaN length also ends in the identity.
    if (!(n > 0)) return Quaternion();
    return {x / n, y / n, z / n, w / n};
}

bool Quaternion::isFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
}

Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quaternion slerp(const Quaternion& a, const Quaternion& b, double t) {
    double cosine = dot(a, b);
    Quaternion end = b;
    // q and -q are the same turn, so flipping one end changes only the path.
    if (cosine < 0) {  // the short way round
        end = b.negated();
        cosine = -cosine;
    }
    double wa = 1 - t, wb = t;
    // Near 1 the sine would divide by almost 0, and a cosine rounded above 1 would make acos NaN.
    if (cosine < 0.9995) {  // else so close that the straight line is the arc
        const double angle = std::acos(cosine);
        const double s = std::sin(angle);
        wa = std::sin((1 - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    // The straight-line weights cut inside the unit sphere, so the length is restored here.
    return Quaternion{a.x * wa + end.x * wb, a.y * wa + end.y * wb, a.z * wa + end.z * wb, a.w * wa + end.w * wb}
        .normalized();
}
