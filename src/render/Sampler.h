// Samples for the path tracer: Owen-scrambled Sobol points, seeded by the
// pixel and indexed by the sample's number, so that a pixel's samples are the
// same whichever thread takes them and whatever pass they fall in. Every
// pair of dimensions draws from the first two Sobol dimensions (a (0,2)-
// sequence) with its own shuffle of the sample index and its own scramble
// (Burley, "Practical Hash-based Owen Scrambling", 2020).
#pragma once

#include <cstdint>

namespace render {

struct Sample2 {
    double u, v;  // each in [0, 1)
};

// The dimensions a path uses: the pixel's position, then per path vertex its
// own block of dimensions (see Integrator.cpp).
class PixelSampler {
public:
    PixelSampler(uint32_t pixelSeed, uint32_t sampleIndex) : seed(pixelSeed), index(sampleIndex) {}

    Sample2 get2D(uint32_t dimension) const;  // an independent pair per dimension
    double get1D(uint32_t dimension) const;

    uint32_t sampleIndex() const { return index; }

private:
    uint32_t seed;
    uint32_t index;
};

// The seed of a pixel (its column and row in the picture).
uint32_t pixelSeed(int x, int y);

// The bits of the first two Sobol dimensions, and the nested uniform
// scramble (an Owen scramble in base 2 keyed by `seed`), for the tests.
uint32_t sobolDimension0(uint32_t index);
uint32_t sobolDimension1(uint32_t index);
uint32_t owenScramble(uint32_t bits, uint32_t seed);

}  // namespace render
