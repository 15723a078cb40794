// The samples and the picture's own maths: Owen-scrambled Sobol points keep
// the (0,2)-sequence's stratification in every elementary interval, whatever
// the scramble; the renderer's sin, cos and atan2 agree with the C library's
// to their stated error; the sRGB curves invert each other code for code.
#include "render/RenderMath.h"
#include "render/Sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace render;

namespace {

TEST(Sampler, EveryPairIsStratifiedInEveryElementaryIntervalOf64Points) {
    for (uint32_t pixel : {pixelSeed(0, 0), pixelSeed(17, 3), pixelSeed(339, 295)}) {
        for (uint32_t dimension : {0U, 1U, 1026U, 5000U}) {
            // For 2^6 points: every box of 2^-a by 2^-(6-a) holds exactly one.
            for (int a = 0; a <= 6; ++a) {
                std::set<std::pair<int, int>> cells;
                for (uint32_t i = 0; i < 64; ++i) {
                    const Sample2 s = PixelSampler(pixel, i).get2D(dimension);
                    ASSERT_GE(s.u, 0);
                    ASSERT_LT(s.u, 1);
                    ASSERT_GE(s.v, 0);
                    ASSERT_LT(s.v, 1);
                    cells.insert({static_cast<int>(s.u * (1 << a)), static_cast<int>(s.v * (1 << (6 - a)))});
                }
                EXPECT_EQ(cells.size(), 64U) << "pixel " << pixel << " dimension " << dimension << " boxes 2^-" << a;
            }
        }
    }
}

TEST(Sampler, OneDimensionIsStratifiedAndDimensionsDiffer) {
    std::set<int> strata;
    for (uint32_t i = 0; i < 32; ++i) strata.insert(static_cast<int>(PixelSampler(pixelSeed(5, 6), i).get1D(2) * 32));
    EXPECT_EQ(strata.size(), 32U);
    // Different dimensions and pixels get different scrambles.
    EXPECT_NE(PixelSampler(pixelSeed(5, 6), 0).get2D(1).u, PixelSampler(pixelSeed(5, 6), 0).get2D(2).u);
    EXPECT_NE(PixelSampler(pixelSeed(5, 6), 0).get2D(1).u, PixelSampler(pixelSeed(6, 5), 0).get2D(1).u);
    // The same pixel, sample and dimension: the same point, always.
    EXPECT_EQ(PixelSampler(pixelSeed(5, 6), 9).get2D(3).v, PixelSampler(pixelSeed(5, 6), 9).get2D(3).v);
}

TEST(Sampler, OwenScrambleIsAPermutationThatKeepsPrefixes) {
    // Scrambling is a bijection on the top bits: the 256 values with distinct top 8 bits stay distinct there.
    std::set<uint32_t> tops;
    for (uint32_t i = 0; i < 256; ++i) tops.insert(owenScramble(i << 24, 0x1234567U) >> 24);
    EXPECT_EQ(tops.size(), 256U);
    // Values sharing their top bits keep sharing them after the scramble (nested).
    EXPECT_EQ(owenScramble(0xAB000000U, 77) >> 24, owenScramble(0xAB123456U, 77) >> 24);
    EXPECT_EQ(sobolDimension1(1), 0x80000000U);
    EXPECT_EQ(sobolDimension1(2), 0xC0000000U);
    EXPECT_EQ(sobolDimension1(3), 0x40000000U);
}

TEST(RenderMath, SinCosAndArcTanAgreeWithTheLibraryToTheirStatedError) {
    for (int i = -2000; i <= 2000; ++i) {
        const double turns = i / 1000.0 + 0.000123;
        double s, c;
        sinCosTurns(turns, s, c);
        EXPECT_NEAR(s, std::sin(2 * Pi * turns), 2e-9);
        EXPECT_NEAR(c, std::cos(2 * Pi * turns), 2e-9);
    }
    for (int i = 0; i < 2000; ++i) {
        const double angle = -Pi + 2 * Pi * (i + 0.5) / 2000;
        for (double r : {1e-3, 1.0, 7e5}) {
            const double y = r * std::sin(angle), x = r * std::cos(angle);
            EXPECT_NEAR(arcTan2(y, x), std::atan2(y, x), 1e-12) << angle;
        }
    }
    EXPECT_EQ(arcTan2(0, 0), 0);
    EXPECT_NEAR(arcTan2(1, 0), Pi / 2, 1e-15);
    EXPECT_NEAR(arcTan2(0, -1), Pi, 1e-15);
}

TEST(RenderMath, SrgbCurvesInvertEachOtherCodeForCode) {
    for (int code = 0; code < 256; ++code) {
        const double linear = srgbToLinear(code / 255.0);
        EXPECT_EQ(linearToSrgb8(linear), code);
        const double reference = code / 255.0 <= 0.04045 ? code / 255.0 / 12.92 : std::pow((code / 255.0 + 0.055) / 1.055, 2.4);
        EXPECT_NEAR(linear, reference, 1e-12);
    }
    EXPECT_EQ(linearToSrgb8(-1), 0);
    EXPECT_EQ(linearToSrgb8(5), 255);
    EXPECT_EQ(linearToSrgb8(NAN), 0);
    EXPECT_EQ(linearToSrgb8(0.5), 188);  // 0.5 linear is sRGB 187.5 -> 188
}

}  // namespace
