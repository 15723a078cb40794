// The renderer's small maths: rays, colours, and the few transcendental
// functions the picture's path needs, written here as polynomials over +, *
// and / (and the correctly rounded sqrt) so that every machine computes the
// same bits: the C library picks its sin, cos, atan and pow by the processor
// at run time, which could change the last bit of a sample and so a byte of
// the picture. The library is built with -ffp-contract=off for the same reason.
#pragma once

#include "math/Vector3.h"

#include <cstdint>

namespace render {

constexpr double Pi = 3.14159265358979323846;
constexpr double InvPi = 1.0 / Pi;

struct Ray {
    Vector3 origin;
    Vector3 direction;  // not necessarily unit length; a hit's t is along it
};

// A linear-light RGB colour (radiance, albedo or throughput).
using Colour = Vector3;
inline double maxComponent(const Colour& c) { return c.x > c.y ? (c.x > c.z ? c.x : c.z) : (c.y > c.z ? c.y : c.z); }

// sin and cos of 2*pi*turns, for turns in [0, 1) (any value is reduced):
// absolute error below 2e-9.
void sinCosTurns(double turns, double& s, double& c);
// atan2(y, x) in (-pi, pi]; absolute error below 1e-12. atan2(0, 0) = 0.
double arcTan2(double y, double x);

// sRGB transfer: encoded value in [0, 1] to linear light, and the 8-bit code
// of a linear value (clamped to [0, 1], rounded to the nearest code in the
// encoded domain). Both exact to well below half a code and the same on
// every machine (Newton steps for the 2.4 power, no pow()).
double srgbToLinear(double encoded);
uint8_t linearToSrgb8(double linear);

// A 32-bit integer hash with good avalanche (for seeds).
inline uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
inline uint32_t hashCombine(uint32_t seed, uint32_t value) { return hash32(seed ^ (value + 0x9e3779b9U + (seed << 6) + (seed >> 2))); }

// An orthonormal frame about a unit vector n (Duff et al.'s branchless basis).
inline void orthonormalBasis(const Vector3& n, Vector3& b1, Vector3& b2) {
    const double sign = n.z >= 0 ? 1.0 : -1.0;
    const double a = -1.0 / (sign + n.z);
    const double b = n.x * n.y * a;
    b1 = Vector3(1.0 + sign * n.x * n.x * a, sign * b, -sign * n.x);
    b2 = Vector3(b, sign + n.y * n.y * a, -n.y);
}

}  // namespace render
