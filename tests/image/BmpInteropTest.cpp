// Our BMP files against another program: files that ImageMagick writes (the
// plain 40-byte header and the longer V5 header, odd widths, a top-down file
// derived from one) read back to the known pattern, and files that we write
// decode in ImageMagick to the pixels we gave.
#include "ImageTestSupport.h"
#include "image/Bmp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

struct ForeignCase {
    const char* format;       // ImageMagick's output format prefix
    uint32_t infoHeaderSize;  // the info header it writes, in bytes
    int width, height;
};

std::string caseName(const ::testing::TestParamInfo<ForeignCase>& info) {
    return std::string(info.param.format) + "_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height);
}

// Has ImageMagick make foreign.bmp in `dir` from the pattern of the case's size.
std::string convertPattern(const TempDir& dir, const ForeignCase& c) {
    const std::string ppm = dir.file("pattern.ppm");
    const std::string bmp = dir.file("foreign.bmp");
    EXPECT_TRUE(writePpm(ppm, c.width, c.height, patternPixels(c.width, c.height)));
    std::string output;
    EXPECT_TRUE(runConvert(shellQuote(ppm) + " -type TrueColor " + c.format + ":" + shellQuote(bmp), &output))
        << output;
    return bmp;
}

class BmpForeignFileTest : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(BmpForeignFileTest, FileWrittenByImageMagickReadsToTheKnownPattern) {
    ASSERT_IMAGEMAGICK();
    const ForeignCase c = GetParam();
    TempDir dir;
    const std::string path = convertPattern(dir, c);

    // The file is what this case is about: 24 bits, the expected header.
    const Bytes file = readBytes(path);
    ASSERT_GE(file.size(), 54u);
    ASSERT_EQ(le16(file, 28), 24u);
    ASSERT_EQ(le32(file, 14), c.infoHeaderSize);
    ASSERT_EQ(le32(file, 10), 14 + c.infoHeaderSize);

    int width = 0, height = 0;
    std::unique_ptr<unsigned char[]> pixels(readBMP(path.c_str(), width, height));
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(width, c.width);
    ASSERT_EQ(height, c.height);
    const Bytes expected = patternPixels(c.width, c.height);
    EXPECT_EQ(Bytes(pixels.get(), pixels.get() + expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(ImageMagick, BmpForeignFileTest,
                         ::testing::Values(ForeignCase{"BMP3", 40, 1, 1}, ForeignCase{"BMP3", 40, 2, 3},
                                           ForeignCase{"BMP3", 40, 3, 3}, ForeignCase{"BMP3", 40, 5, 4},
                                           ForeignCase{"BMP3", 40, 341, 3}, ForeignCase{"BMP", 124, 1, 2},
                                           ForeignCase{"BMP", 124, 3, 5}, ForeignCase{"BMP", 124, 7, 2},
                                           ForeignCase{"BMP", 124, 64, 64}),
                         caseName);

// ImageMagick does not write top-down files, so one is made from its bottom-up
// file: the height negated and the stored rows put in the opposite order.
TEST(BmpInterop, TopDownFileDerivedFromImageMagickReadsToTheKnownPattern) {
    ASSERT_IMAGEMAGICK();
    const ForeignCase c{"BMP3", 40, 5, 4};
    TempDir dir;
    const Bytes bottomUp = readBytes(convertPattern(dir, c));
    ASSERT_EQ(le32(bottomUp, 10), 54u);
    const size_t rowLength = 16;  // 5 pixels * 3 = 15, padded to 16
    ASSERT_EQ(bottomUp.size(), 54 + rowLength * c.height);
    Bytes topDown = bottomUp;
    putLe32(topDown, 22, static_cast<uint32_t>(-c.height));
    for (int row = 0; row < c.height; ++row)
        std::copy(bottomUp.begin() + 54 + row * rowLength, bottomUp.begin() + 54 + (row + 1) * rowLength,
                  topDown.begin() + 54 + (c.height - 1 - row) * rowLength);
    const std::string path = dir.file("topdown.bmp");
    ASSERT_TRUE(writeBytes(path, topDown));

    // ImageMagick agrees that this is the same picture.
    int toolWidth = 0, toolHeight = 0;
    Bytes toolPixels;
    ASSERT_TRUE(pixelsByImageMagick(path, toolWidth, toolHeight, toolPixels));
    const Bytes expected = patternPixels(c.width, c.height);
    ASSERT_EQ(toolPixels, expected);

    int width = 0, height = 0;
    std::unique_ptr<unsigned char[]> pixels(readBMP(path.c_str(), width, height));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(Bytes(pixels.get(), pixels.get() + expected.size()), expected);
}

struct Size {
    int width, height;
};

class BmpOursInImageMagickTest : public ::testing::TestWithParam<Size> {};

TEST_P(BmpOursInImageMagickTest, ImageMagickDecodesOurFileToThePixelsWeWrote) {
    ASSERT_IMAGEMAGICK();
    const Size size = GetParam();
    TempDir dir;
    const std::string path = dir.file("ours.bmp");
    const Bytes pixels = patternPixels(size.width, size.height);
    ASSERT_TRUE(writeBMP(path.c_str(), size.width, size.height, pixels.data()));

    std::string identified;
    ASSERT_TRUE(runConvert(shellQuote(path) + " -format '%w %h %m %z' info:", &identified)) << identified;
    EXPECT_EQ(identified, std::to_string(size.width) + " " + std::to_string(size.height) + " BMP3 8")
        << "ImageMagick should see a plain 24-bit BMP (8 bits a channel) with no complaint";

    int width = 0, height = 0;
    Bytes decoded;
    ASSERT_TRUE(pixelsByImageMagick(path, width, height, decoded));
    EXPECT_EQ(width, size.width);
    EXPECT_EQ(height, size.height);
    EXPECT_EQ(decoded, pixels);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BmpOursInImageMagickTest,
                         ::testing::Values(Size{1, 1}, Size{2, 2}, Size{3, 3}, Size{5, 2}, Size{341, 7},
                                           Size{256, 256}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
