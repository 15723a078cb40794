// The BMP layout we write and read back: row padding, every header field of a
// small file, and round trips of odd sizes.
#include "ImageTestSupport.h"
#include "image/Bmp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct PaddingCase {
    long long width;
    long long rowBytes;  // 3 * width rounded up to a multiple of 4
};

class BmpPaddingTest : public ::testing::TestWithParam<PaddingCase> {};

TEST_P(BmpPaddingTest, RowIsThreeBytesAPixelRoundedUpToFour) {
    EXPECT_EQ(bmpPaddedRowLength(GetParam().width), GetParam().rowBytes);
}

INSTANTIATE_TEST_SUITE_P(Widths, BmpPaddingTest,
                         ::testing::Values(PaddingCase{1, 4},      // 3 + 1 padding
                                           PaddingCase{2, 8},      // 6 + 2
                                           PaddingCase{3, 12},     // 9 + 3
                                           PaddingCase{4, 12},     // 12, no padding
                                           PaddingCase{5, 16},     // 15 + 1
                                           PaddingCase{256, 768},  // texture size, no padding
                                           PaddingCase{340, 1020}, // start-up view, no padding
                                           PaddingCase{341, 1024}, // 1023 + 1
                                           PaddingCase{65535, 196608}));  // 196605 + 3

TEST(BmpFileLayout, TwoByTwoImageIsSeventyBytesWithEveryHeaderFieldInPlace) {
    TempDir dir;
    const std::string path = dir.file("two.bmp");
    // Bottom row: (10,20,30) (40,50,60); top row: (70,80,90) (100,110,120).
    const Bytes pixels = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    ASSERT_TRUE(writeBMP(path.c_str(), 2, 2, pixels.data()));

    const Bytes file = readBytes(path);
    ASSERT_EQ(file.size(), 70u);  // 54 header bytes + 2 rows of 8 (6 pixel bytes + 2 padding)
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(file, 2), 70u);    // file size
    EXPECT_EQ(le16(file, 6), 0u);     // reserved
    EXPECT_EQ(le16(file, 8), 0u);     // reserved
    EXPECT_EQ(le32(file, 10), 54u);   // pixel data offset
    EXPECT_EQ(le32(file, 14), 40u);   // info header size
    EXPECT_EQ(le32(file, 18), 2u);    // width
    EXPECT_EQ(le32(file, 22), 2u);    // height (positive: bottom row first)
    EXPECT_EQ(le16(file, 26), 1u);    // planes
    EXPECT_EQ(le16(file, 28), 24u);   // bits per pixel
    EXPECT_EQ(le32(file, 30), 0u);    // no compression
    EXPECT_EQ(le32(file, 34), 0u);    // image size left 0
    EXPECT_EQ(le32(file, 38), 2834u); // pixels per metre, x
    EXPECT_EQ(le32(file, 42), 2834u); // pixels per metre, y
    EXPECT_EQ(le32(file, 46), 0u);    // colours used
    EXPECT_EQ(le32(file, 50), 0u);    // important colours

    // Stored rows: bottom row first, each pixel blue, green, red, then 2 padding bytes.
    const Bytes bottomRow(file.begin() + 54, file.begin() + 60);
    const Bytes topRow(file.begin() + 62, file.begin() + 68);
    EXPECT_EQ(bottomRow, (Bytes{30, 20, 10, 60, 50, 40}));
    EXPECT_EQ(topRow, (Bytes{90, 80, 70, 120, 110, 100}));
}

struct Size {
    int width, height;
};

class BmpRoundTripTest : public ::testing::TestWithParam<Size> {};

TEST_P(BmpRoundTripTest, ReadingWhatWasWrittenGivesTheSameSizeAndPixels) {
    const Size size = GetParam();
    TempDir dir;
    const std::string path = dir.file("round.bmp");
    const Bytes pixels = patternPixels(size.width, size.height);
    const Bytes before = pixels;
    ASSERT_TRUE(writeBMP(path.c_str(), size.width, size.height, pixels.data()));
    EXPECT_EQ(pixels, before) << "writeBMP changed the caller's buffer";
    EXPECT_EQ(fileSize(path), 54 + size.height * bmpPaddedRowLength(size.width));

    int width = -1, height = -1;
    std::unique_ptr<unsigned char[]> read(readBMP(path.c_str(), width, height));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(width, size.width);
    EXPECT_EQ(height, size.height);
    EXPECT_EQ(Bytes(read.get(), read.get() + pixels.size()), pixels);
}

INSTANTIATE_TEST_SUITE_P(OddAndEvenSizes, BmpRoundTripTest,
                         ::testing::Values(Size{1, 1}, Size{2, 2}, Size{3, 3}, Size{5, 2}, Size{4, 4},
                                           Size{7, 1}, Size{1, 7}, Size{341, 7}, Size{256, 3},
                                           Size{340, 296}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(BmpFileLayout, ThreeByThreeImageDropsThreePaddingBytesPerRowWhenRead) {
    // Non-zero padding bytes must not leak into the pixels.
    const Bytes pixels = patternPixels(3, 3);
    Bytes file = handMadeBmp(3, 3, pixels);
    for (int row = 0; row < 3; ++row)
        for (int pad = 9; pad < 12; ++pad) file[54 + row * 12 + pad] = 0xEE;
    int width = 0, height = 0;
    std::unique_ptr<unsigned char[]> read(readBMPFromMemory(file.data(), file.size(), width, height));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Bytes(read.get(), read.get() + 27), pixels);
}

// Files made byte by byte by the test, so a fault shared by the reader and
// the writer cannot hide. The widths run the red/blue swap's fast loop on long
// rows and its tail on the pixels left over, packed and padded alike.
class BmpAgainstHandMadeTest : public ::testing::TestWithParam<Size> {};

TEST_P(BmpAgainstHandMadeTest, ReaderReturnsAndWriterWritesTheHandMadeFilesPixels) {
    const Size size = GetParam();
    const Bytes pixels = patternPixels(size.width, size.height);
    const Bytes file = handMadeBmp(size.width, size.height, pixels);

    int width = 0, height = 0;
    std::unique_ptr<unsigned char[]> read(readBMPFromMemory(file.data(), file.size(), width, height));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(width, size.width);
    ASSERT_EQ(height, size.height);
    EXPECT_TRUE(Bytes(read.get(), read.get() + pixels.size()) == pixels) << "read pixels differ";

    TempDir dir;
    const std::string path = dir.file("hand.bmp");
    ASSERT_TRUE(writeBMP(path.c_str(), size.width, size.height, pixels.data()));
    const Bytes written = readBytes(path);
    ASSERT_EQ(written.size(), file.size());
    EXPECT_TRUE(Bytes(written.begin() + 54, written.end()) == Bytes(file.begin() + 54, file.end()))
        << "written pixel data differs";
}

INSTANTIATE_TEST_SUITE_P(LongRows, BmpAgainstHandMadeTest,
                         ::testing::Values(Size{16, 2}, Size{31, 3}, Size{32, 2}, Size{33, 2}, Size{100, 3},
                                           Size{256, 4}, Size{1021, 2}, Size{4096, 2}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
