// PNG pictures: what we write, ImageMagick reads back to the pixels we gave
// (8-bit RGB, top row first in the file, at odd sizes too); sizes out of
// range are refused; a failed save leaves the file that was there; a file
// is complete only with its signature first and its end chunk last.
#include "ImageTestSupport.h"
#include "image/Png.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>

// Each test writes pattern pictures into its own TempDir and checks them from outside: ImageMagick
// decodes them, raw bytes are compared, or isCompletePNG judges them. Pixel buffers are packed RGB
// with the bottom row first, so a read-back compares equal only if writePNG turned the rows over
// for the file. The refusal and completeness tests work the other way, feeding bad arguments, bad
// paths and damaged bytes that must give false.
TEST(Png, ImageMagickReadsOurFilesToThePixelsWeGave) {
    ASSERT_IMAGEMAGICK();
    TempDir dir;
    const struct { int width, height; } sizes[] = {{1, 1}, {2, 3}, {33, 17}, {340, 296}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const Bytes pixels = patternPixels(size.width, size.height);
        const std::string path = dir.file("pattern.png");
        ASSERT_TRUE(writePNG(path.c_str(), size.width, size.height, pixels.data()));
        std::string kind;
        ASSERT_TRUE(runConvert(shellQuote(path) + " -format '%m %z %[channels]' info:-", &kind)) << kind;
        EXPECT_EQ(kind, "PNG 8 srgb");
        int width = 0, height = 0;
        Bytes read;
        ASSERT_TRUE(pixelsByImageMagick(path, width, height, read));
        EXPECT_EQ(width, size.width);
        EXPECT_EQ(height, size.height);
        // Both buffers are packed with no row padding, so at 33x17 a row is 99 bytes; a row order
        // or padding mistake shows up here.
        EXPECT_EQ(read, pixels);
    }
}

TEST(Png, EncodesInMemoryTheBytesItWritesToAFile) {
    TempDir dir;
    const Bytes pixels = patternPixels(16, 9);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(encodePNG(16, 9, pixels.data(), bytes));
    ASSERT_TRUE(writePNG(dir.file("a.png").c_str(), 16, 9, pixels.data()));
    EXPECT_EQ(readBytes(dir.file("a.png")), Bytes(bytes.begin(), bytes.end()));
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), Bytes(signature, signature + 8));
}

TEST(Png, SizesOutOfRangeAreRefusedAndAFailedSaveKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("kept.png");
    ASSERT_TRUE(writeFileText(path, "older picture"));
    const Bytes pixels = patternPixels(2, 2);
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(encodePNG(0, 2, pixels.data(), bytes));
    // The buffer holds only 2 x 2 pixels (12 bytes), so the size has to be refused before a pixel
    // is read.
    EXPECT_FALSE(encodePNG(PngMaxSide + 1, 1, pixels.data(), bytes));
    EXPECT_FALSE(encodePNG(2, 2, nullptr, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(writePNG(path.c_str(), 0, 2, pixels.data()));
    EXPECT_FALSE(writePNG(dir.file("missing/a.png").c_str(), 2, 2, pixels.data()));
    // errno is read straight after the failed call, since a later library call may change it.
    EXPECT_EQ(errno, ENOENT);
    // The Linux device /dev/full can be opened, but writes to it fail with ENOSPC, so this reaches
    // the write and not just the open.
    EXPECT_FALSE(writePNG("/dev/full", 2, 2, pixels.data()));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(readFileText(path), "older picture");
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"kept.png"});
}

TEST(Png, AFileIsCompleteOnlyWithTheSignatureFirstAndTheEndChunkLast) {
    TempDir dir;
    const Bytes pixels = patternPixels(7, 5);
    const std::string ours = dir.file("ours.png");
    ASSERT_TRUE(writePNG(ours.c_str(), 7, 5, pixels.data()));
    EXPECT_TRUE(isCompletePNG(ours.c_str()));
    // Cut short anywhere, from nothing left to one byte missing.
    const Bytes whole = readBytes(ours);
    const std::string cut = dir.file("cut.png");
    // Length 0 is an empty file; the last round lacks one byte, so the signature is intact but the
    // end chunk is not.
    for (size_t length = 0; length < whole.size(); ++length) {
        ASSERT_TRUE(writeBytes(cut, Bytes(whole.begin(), whole.begin() + static_cast<long>(length))));
        EXPECT_FALSE(isCompletePNG(cut.c_str())) << length << " of " << whole.size() << " bytes";
    }
    // The end chunk alone, or after other bytes, is no PNG.
    const Bytes end(whole.end() - 12, whole.end());
    ASSERT_TRUE(writeBytes(cut, end));
    EXPECT_FALSE(isCompletePNG(cut.c_str()));
    // The file has the full length and a genuine 12-byte end chunk, so only the missing signature
    // can make it incomplete.
    Bytes notPng(whole.size(), 'x');
    std::copy(end.begin(), end.end(), notPng.end() - 12);
    ASSERT_TRUE(writeBytes(cut, notPng));
    EXPECT_FALSE(isCompletePNG(cut.c_str()));
    EXPECT_FALSE(isCompletePNG(dir.file("missing.png").c_str()));
    EXPECT_FALSE(isCompletePNG(dir.path().c_str()));
}

TEST(Png, AFileWrittenByImageMagickIsComplete) {
    ASSERT_IMAGEMAGICK();
    TempDir dir;
    const std::string theirs = dir.file("theirs.png");
    std::string output;
    // A file from another encoder shows that the check does not depend on how writePNG lays out
    // its chunks.
    ASSERT_TRUE(runConvert("-size 9x4 gradient:red-blue " + shellQuote(theirs), &output)) << output;
    EXPECT_TRUE(isCompletePNG(theirs.c_str()));
}
