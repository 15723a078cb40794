// The renderer's own sin, cos, atan2 and sRGB curves: range reduction by
// symmetry, then short Taylor series where they converge fast.
#include "render/RenderMath.h"

#include <cmath>  // for: sqrt() (correctly rounded, the same everywhere), floor()

namespace render {

namespace {

// sin and cos of x for |x| <= pi/4: Taylor series to x^11 and x^12.
void sinCosSmall(double x, double& s, double& c) {
    const double x2 = x * x;
    s = x * (1 - x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72 * (1 - x2 / 110)))));
    c = 1 - x2 / 2 * (1 - x2 / 12 * (1 - x2 / 30 * (1 - x2 / 56 * (1 - x2 / 90 * (1 - x2 / 132)))));
}

// atan(x) for |x| <= 0.2: the alternating series to x^17.
double arcTanSmall(double x) {
    const double x2 = x * x;
    double sum = 0;
    for (int k = 17; k >= 3; k -= 2) sum = (k % 4 == 1 ? 1.0 : -1.0) / k + x2 * sum;
    return x + x * x2 * sum;
}

// atan(x) for x >= 0.
double arcTanPositive(double x) {
    bool inverted = false;
    if (x > 1) {
        x = 1 / x;
        inverted = true;
    }
    double base = 0;
    if (x > 0.41421356237309503) {  // tan(pi/8): atan(x) = pi/4 + atan((x - 1) / (x + 1))
        x = (x - 1) / (x + 1);
        base = Pi / 4;
    }
    // Halve the angle once more: atan(x) = 2 atan(x / (1 + sqrt(1 + x^2))), |x| <= 0.2.
    const double half = x / (1 + std::sqrt(1 + x * x));
    const double a = base + 2 * arcTanSmall(half);
    return inverted ? Pi / 2 - a : a;
}

// x^(1/2.4) and x^2.4 for x in [0, 1], from x^(1/5) by Newton's method.
double fifthRoot(double x) {
    if (!(x > 0)) return 0;
    double r = x < 0.03 ? 0.5 : 1.0;  // r^5 >= x from the start: the iteration falls monotonically
    if (x < 1e-7) r = 0.05;
    for (int i = 0; i < 60; ++i) {
        const double r4 = (r * r) * (r * r);
        const double next = r - (r * r4 - x) / (5 * r4);
        if (!(next < r)) break;
        r = next;
    }
    return r;
}
double power2point4(double x) {  // x^2.4 = x^2 * (x^2)^(1/5)
    const double x2 = x * x;
    return x2 * fifthRoot(x2);
}

// The linear values halfway between consecutive 8-bit sRGB codes.
struct SrgbThresholds {
    double t[255];
    SrgbThresholds() {
        for (int k = 0; k < 255; ++k) t[k] = srgbToLinear((k + 0.5) / 255.0);
    }
};

}  // namespace

void sinCosTurns(double turns, double& s, double& c) {
    if (!(turns >= 0 && turns < 1)) turns -= std::floor(turns);  // [0, 1); samples are there already
    // Octant k in [0, 8) and the remainder about its nearest multiple of 1/4 turn.
    const double eighths = turns * 8;
    int octant = static_cast<int>(eighths);
    if (octant > 7) octant = 7;
    const int nearest = (octant + 1) / 2;                  // nearest quarter turn, in [0, 4]
    const double x = (turns - nearest * 0.25) * (2 * Pi);  // in [-pi/4, pi/4]
    const int quadrant = nearest & 3;
    double sx, cx;
    sinCosSmall(x, sx, cx);
    // Turned by whole quarter turns, without branches: (s, c) -> (c, -s) per quarter.
    const bool odd = (quadrant & 1) != 0;
    const double sineSign = (quadrant & 2) ? -1.0 : 1.0;
    const double cosineSign = ((quadrant + 1) & 2) ? -1.0 : 1.0;
    s = (odd ? cx : sx) * sineSign;
    c = (odd ? sx : cx) * cosineSign;
}

double arcTan2(double y, double x) {
    if (x == 0 && y == 0) return 0;
    const double ay = y < 0 ? -y : y, ax = x < 0 ? -x : x;
    double a;
    if (ax >= ay)
        a = arcTanPositive(ay / ax);
    else
        a = Pi / 2 - arcTanPositive(ax / ay);
    if (x < 0) a = Pi - a;
    return y < 0 ? -a : a;
}

double srgbToLinear(double v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 1;
    if (v <= 0.04045) return v / 12.92;
    return power2point4((v + 0.055) / 1.055);
}

uint8_t linearToSrgb8(double linear) {
    static const SrgbThresholds thresholds;
    if (!(linear > 0)) return 0;  // NaN too
    int lo = 0, hi = 255;         // the code is the number of thresholds below the value
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (thresholds.t[mid] < linear)
            lo = mid + 1;
        else
            hi = mid;
    }
    return static_cast<uint8_t>(lo);
}

}  // namespace render
