// Owen-scrambled, shuffled Sobol points in base 2, all integer arithmetic.
#include "render/Sampler.h"

#include "render/RenderMath.h"  // for: hash32(), hashCombine()

namespace render {

namespace {

uint32_t reverseBits(uint32_t x) {
    x = ((x >> 1) & 0x55555555U) | ((x & 0x55555555U) << 1);
    x = ((x >> 2) & 0x33333333U) | ((x & 0x33333333U) << 2);
    x = ((x >> 4) & 0x0F0F0F0FU) | ((x & 0x0F0F0F0FU) << 4);
    x = ((x >> 8) & 0x00FF00FFU) | ((x & 0x00FF00FFU) << 8);
    return (x >> 16) | (x << 16);
}

// Laine and Karras' hash: each output bit depends only on the input bits
// below it, which is what an Owen scramble of the reversed bits needs.
uint32_t laineKarras(uint32_t x, uint32_t seed) {
    x += seed;
    x ^= x * 0x6c50b47cU;
    x ^= x * 0xb82f1e52U;
    x ^= x * 0xc7afe638U;
    x ^= x * 0x8d22f6e6U;
    return x;
}

constexpr double TwoToMinus32 = 1.0 / 4294967296.0;

}  // namespace

uint32_t sobolDimension0(uint32_t index) { return reverseBits(index); }

namespace {

// Direction numbers of the polynomial x + 1: v_0 = 2^31, v_k = v_(k-1) ^ (v_(k-1) >> 1).
uint32_t sobolDimension1Slow(uint32_t index) {
    uint32_t result = 0;
    for (uint32_t v = 1U << 31; index; index >>= 1, v ^= v >> 1)
        if (index & 1) result ^= v;
    return result;
}

// The point is linear in the index's bits over GF(2): four tables of a byte each.
struct Dimension1Tables {
    uint32_t byte[4][256];
    Dimension1Tables() {
        for (int b = 0; b < 4; ++b)
            for (uint32_t i = 0; i < 256; ++i) byte[b][i] = sobolDimension1Slow(i << (8 * b));
    }
};
const Dimension1Tables dimension1Tables;

}  // namespace

uint32_t sobolDimension1(uint32_t index) {
    const auto& t = dimension1Tables.byte;
    return t[0][index & 255] ^ t[1][(index >> 8) & 255] ^ t[2][(index >> 16) & 255] ^ t[3][index >> 24];
}

uint32_t owenScramble(uint32_t bits, uint32_t seed) { return reverseBits(laineKarras(reverseBits(bits), seed)); }

uint32_t pixelSeed(int x, int y) { return hashCombine(hash32(static_cast<uint32_t>(x) * 0x9e3779b1U), static_cast<uint32_t>(y)); }

Sample2 PixelSampler::get2D(uint32_t dimension) const {
    const uint32_t key = hashCombine(seed, dimension);
    const uint32_t shuffled = owenScramble(index, key);
    // sobolDimension0 is the reversed index, so its scramble reverses only once.
    const uint32_t u = reverseBits(laineKarras(shuffled, hash32(key ^ 0xa511e9b3U)));
    const uint32_t v = owenScramble(sobolDimension1(shuffled), hash32(key ^ 0x63d83595U));
    return {u * TwoToMinus32, v * TwoToMinus32};
}

double PixelSampler::get1D(uint32_t dimension) const {
    const uint32_t key = hashCombine(seed, dimension ^ 0x80000000U);
    const uint32_t shuffled = owenScramble(index, key);
    return reverseBits(laineKarras(shuffled, hash32(key ^ 0x2c1b3c6dU))) * TwoToMinus32;
}

}  // namespace render
