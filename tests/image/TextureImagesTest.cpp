// Our texture images: the committed bear.bmp and fish.bmp are exactly what
// the generator makes today, they are 256 x 256 24-bit BMPs that we and
// ImageMagick read, and they show fur colours and a blue-to-silver fish.
#include "ImageTestSupport.h"
#include "image/Bmp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

const std::string Generator = std::string(ARMATON_BINARY_DIR) + "/assets/make_textures";
const std::string Committed = std::string(ARMATON_SOURCE_DIR) + "/assets/";

class TextureImageTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TextureImageTest, CommittedImageIsExactlyWhatTheGeneratorMakesToday) {
    ASSERT_EQ(access(Generator.c_str(), X_OK), 0) << "build the make_textures target first: " << Generator;
    TempDir dir;
    ASSERT_EQ(std::system((shellQuote(Generator) + " " + shellQuote(dir.path())).c_str()), 0);
    const Bytes generated = readBytes(dir.file(GetParam()));
    ASSERT_EQ(generated.size(), 54u + 256 * 768);
    EXPECT_TRUE(generated == readBytes(Committed + GetParam()))
        << "assets/" << GetParam() << " differs from the generator's output: rerun make_textures on assets/";
}

TEST_P(TextureImageTest, WorkingFolderCopyIsTheCommittedImage) {
    // Tests run in the scratch working folder, which gets the images at configure time.
    EXPECT_TRUE(readBytes(GetParam()) == readBytes(Committed + GetParam()));
}

TEST_P(TextureImageTest, IsA256Square24BitImageForUsAndForImageMagick) {
    ASSERT_IMAGEMAGICK();
    const std::string path = Committed + GetParam();
    int width = 0, height = 0;
    std::unique_ptr<unsigned char[]> ours(readBMP(path.c_str(), width, height));
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
    int toolWidth = 0, toolHeight = 0;
    Bytes tool;
    ASSERT_TRUE(pixelsByImageMagick(path, toolWidth, toolHeight, tool));
    EXPECT_TRUE(Bytes(ours.get(), ours.get() + 256 * 256 * 3) == tool);
}

INSTANTIATE_TEST_SUITE_P(Images, TextureImageTest, ::testing::Values("bear.bmp", "fish.bmp"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, 4);
                         });

struct Stats {
    double red = 0, green = 0, blue = 0, lightnessSpread = 0;
};

// Mean colour and the standard deviation of (r + g + b) / 3 over rows
// [firstRow, lastRow) of a 256-wide image, rows counted from the bottom.
Stats statsOf(const unsigned char* pixels, int firstRow, int lastRow) {
    Stats s;
    double sum = 0, sumSquares = 0;
    const int count = 256 * (lastRow - firstRow);
    for (int y = firstRow; y < lastRow; ++y) {
        for (int x = 0; x < 256; ++x) {
            const unsigned char* p = pixels + 3 * (y * 256 + x);
            s.red += p[0];
            s.green += p[1];
            s.blue += p[2];
            const double lightness = (p[0] + p[1] + p[2]) / 3.0;
            sum += lightness;
            sumSquares += lightness * lightness;
        }
    }
    s.red /= count;
    s.green /= count;
    s.blue /= count;
    const double mean = sum / count;
    s.lightnessSpread = std::sqrt(sumSquares / count - mean * mean);
    return s;
}

TEST(TextureImages, BearIsWarmBrownWithVisibleStrands) {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char[]> bear(readBMP((Committed + "bear.bmp").c_str(), width, height));
    ASSERT_NE(bear, nullptr);
    const Stats s = statsOf(bear.get(), 0, 256);
    EXPECT_GT(s.red, s.green + 20);   // brown: red over green over blue
    EXPECT_GT(s.green, s.blue + 15);
    EXPECT_GT(s.red, 90);             // neither black
    EXPECT_LT(s.red, 220);            // nor washed out
    EXPECT_GT(s.lightnessSpread, 10); // texture, not a flat colour
}

TEST(TextureImages, FishRunsFromABlueGreenBackToASilverBelly) {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char[]> fish(readBMP((Committed + "fish.bmp").c_str(), width, height));
    ASSERT_NE(fish, nullptr);
    const Stats back = statsOf(fish.get(), 224, 256);   // top of the picture
    const Stats belly = statsOf(fish.get(), 0, 32);     // bottom of the picture
    EXPECT_GT(back.blue, back.red + 40);
    EXPECT_GT(back.green, back.red + 20);
    EXPECT_GT(belly.red, 140);  // light and nearly grey
    EXPECT_LT(std::abs(belly.red - belly.blue), 30);
    EXPECT_GT(back.lightnessSpread, 10);  // scales with rims, not a flat gradient
}

}  // namespace
