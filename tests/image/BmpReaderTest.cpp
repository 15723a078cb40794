// The reader against files it must refuse or handle with care: other formats,
// damaged and hostile headers, truncated data, garbage, top-down rows, and a
// pixel offset past a longer header. Every case runs through the file reader
// and the in-memory reader, which must agree.
#include "ImageTestSupport.h"
#include "image/Bmp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <random>

// The reader allocates its pixel buffer with nothrow new[]. This replacement
// records the largest such request (and otherwise allocates as usual), so a
// test can see whether a buffer was allocated and how large it was.
static size_t largestNothrowArray = 0;

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (size > largestNothrowArray) largestNothrowArray = size;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

constexpr int Untouched = -7;  // sentinel left in width/height by a rejected header

struct ReadResult {
    bool image;
    int width, height;
};

ReadResult readFromFile(const std::string& path) {
    int width = Untouched, height = Untouched;
    std::unique_ptr<unsigned char[]> pixels(readBMP(path.c_str(), width, height));
    return {pixels != nullptr, width, height};
}

ReadResult readFromMemory(const Bytes& file) {
    int width = Untouched, height = Untouched;
    std::unique_ptr<unsigned char[]> pixels(readBMPFromMemory(file.data(), file.size(), width, height));
    return {pixels != nullptr, width, height};
}

// A sound 4 x 3 file that each case damages in one way.
Bytes soundFile() { return handMadeBmp(4, 3, patternPixels(4, 3)); }

struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    int width, height;  // what the reader leaves in its out-parameters
};

class BmpRejectTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(BmpRejectTest, YieldsNullAndSetsSizeOnlyOnceTheHeaderIsAccepted) {
    const DamageCase& c = GetParam();
    Bytes file = soundFile();
    c.damage(file);
    TempDir dir;
    const std::string path = dir.file("damaged.bmp");
    ASSERT_TRUE(writeBytes(path, file));

    for (const ReadResult& result : {readFromFile(path), readFromMemory(file)}) {
        EXPECT_FALSE(result.image);
        EXPECT_EQ(result.width, c.width);
        EXPECT_EQ(result.height, c.height);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, BmpRejectTest,
    ::testing::Values(
        // Not a 24-bit BMP: the header is refused, width and height untouched.
        DamageCase{"NotBM", [](Bytes& f) { f[1] = 'A'; }, Untouched, Untouched},
        DamageCase{"EightBit", [](Bytes& f) { putLe16(f, 28, 8); }, Untouched, Untouched},
        DamageCase{"ThirtyTwoBit", [](Bytes& f) { putLe16(f, 28, 32); }, Untouched, Untouched},
        DamageCase{"ShorterThanHeader", [](Bytes& f) { f.resize(53); }, Untouched, Untouched},
        DamageCase{"Empty", [](Bytes& f) { f.clear(); }, Untouched, Untouched},
        DamageCase{"NegativeWidth", [](Bytes& f) { putLe32(f, 18, static_cast<uint32_t>(-4)); },
                   Untouched, Untouched},
        DamageCase{"MostNegativeHeight", [](Bytes& f) { putLe32(f, 22, 0x80000000u); }, Untouched, Untouched},
        // Absurd sizes (above BmpMaxSide) are refused before anything is allocated.
        DamageCase{"HugeBothSides",
                   [](Bytes& f) { putLe32(f, 18, 100000); putLe32(f, 22, 100000); }, Untouched, Untouched},
        DamageCase{"WidthJustAboveLimit", [](Bytes& f) { putLe32(f, 18, BmpMaxSide + 1); }, Untouched,
                   Untouched},
        DamageCase{"TopDownHeightJustAboveLimit",
                   [](Bytes& f) { putLe32(f, 22, static_cast<uint32_t>(-(BmpMaxSide + 1))); }, Untouched,
                   Untouched},
        // Accepted header, nothing to read: width and height are set.
        DamageCase{"ZeroWidth", [](Bytes& f) { putLe32(f, 18, 0); }, 0, 3},
        DamageCase{"ZeroHeight", [](Bytes& f) { putLe32(f, 22, 0); }, 4, 0},
        // Accepted header, pixel data not wholly inside the file.
        DamageCase{"TruncatedByOneByte", [](Bytes& f) { f.pop_back(); }, 4, 3},
        DamageCase{"TruncatedAfterHeader", [](Bytes& f) { f.resize(54); }, 4, 3},
        DamageCase{"LargestSidesInSmallFile",
                   [](Bytes& f) { putLe32(f, 18, BmpMaxSide); putLe32(f, 22, BmpMaxSide); }, BmpMaxSide,
                   BmpMaxSide},
        DamageCase{"PixelOffsetPastEnd", [](Bytes& f) { putLe32(f, 10, static_cast<uint32_t>(f.size() + 1)); },
                   4, 3},
        DamageCase{"PixelOffsetLeavesTooFewBytes", [](Bytes& f) { putLe32(f, 10, 55); }, 4, 3},
        DamageCase{"PixelOffsetAtFourGigabytes", [](Bytes& f) { putLe32(f, 10, 0xFFFFFFFFu); }, 4, 3},
        DamageCase{"PixelOffsetInsideHeader", [](Bytes& f) { putLe32(f, 10, 14); }, 4, 3}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A header may claim the largest accepted sides (about 12.9 GB of pixels) in a
// file of 90 bytes: the claim is checked against the real size first, so no
// buffer is allocated at all, from a file or from memory.
TEST(BmpReader, ClaimLargerThanTheFileIsRefusedBeforeAnyBufferIsAllocated) {
    Bytes file = soundFile();
    putLe32(file, 18, BmpMaxSide);
    putLe32(file, 22, static_cast<uint32_t>(-BmpMaxSide));
    TempDir dir;
    const std::string path = dir.file("claims.bmp");
    ASSERT_TRUE(writeBytes(path, file));

    largestNothrowArray = 0;
    EXPECT_FALSE(readFromFile(path).image);
    EXPECT_FALSE(readFromMemory(file).image);
    EXPECT_EQ(largestNothrowArray, 0u);
}

TEST(BmpReader, BufferHoldsHeightTimesThePaddedRowLength) {
    const Bytes file = handMadeBmp(5, 3, patternPixels(5, 3));
    largestNothrowArray = 0;
    int width = 0, height = 0;
    std::unique_ptr<unsigned char[]> pixels(readBMPFromMemory(file.data(), file.size(), width, height));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(largestNothrowArray, 3u * 16);  // rows of 15 pixel bytes padded to 16
}

TEST(BmpReader, SoundFileIsReadIdenticallyFromFileAndMemory) {
    const Bytes file = soundFile();
    TempDir dir;
    const std::string path = dir.file("sound.bmp");
    ASSERT_TRUE(writeBytes(path, file));
    int fileWidth = 0, fileHeight = 0, memoryWidth = 0, memoryHeight = 0;
    std::unique_ptr<unsigned char[]> fromFile(readBMP(path.c_str(), fileWidth, fileHeight));
    std::unique_ptr<unsigned char[]> fromMemory(
        readBMPFromMemory(file.data(), file.size(), memoryWidth, memoryHeight));
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(fileWidth, 4);
    EXPECT_EQ(fileHeight, 3);
    EXPECT_EQ(memoryWidth, 4);
    EXPECT_EQ(memoryHeight, 3);
    const Bytes expected = patternPixels(4, 3);
    EXPECT_EQ(Bytes(fromFile.get(), fromFile.get() + 36), expected);
    EXPECT_EQ(Bytes(fromMemory.get(), fromMemory.get() + 36), expected);
}

TEST(BmpReader, TrailingBytesAfterThePixelsAreIgnored) {
    Bytes file = soundFile();
    file.insert(file.end(), 100, 0x5A);
    int width = 0, height = 0;
    std::unique_ptr<unsigned char[]> pixels(readBMPFromMemory(file.data(), file.size(), width, height));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Bytes(pixels.get(), pixels.get() + 36), patternPixels(4, 3));
}

TEST(BmpReader, PixelsAreFoundThroughTheOffsetNotRightAfterTheHeader) {
    // As in files with a longer info header: filler between header and pixels.
    const Bytes file = handMadeBmp(5, 2, patternPixels(5, 2), 68);
    int width = 0, height = 0;
    std::unique_ptr<unsigned char[]> pixels(readBMPFromMemory(file.data(), file.size(), width, height));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Bytes(pixels.get(), pixels.get() + 30), patternPixels(5, 2));
}

struct TopDownCase {
    int width, height;
};

class BmpTopDownTest : public ::testing::TestWithParam<TopDownCase> {};

TEST_P(BmpTopDownTest, NegativeHeightIsReturnedBottomRowFirstWithPositiveHeight) {
    const TopDownCase c = GetParam();
    const Bytes expected = patternPixels(c.width, c.height);
    const Bytes file = handMadeBmp(c.width, -c.height, expected);
    int width = 0, height = 0;
    std::unique_ptr<unsigned char[]> pixels(readBMPFromMemory(file.data(), file.size(), width, height));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(Bytes(pixels.get(), pixels.get() + expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BmpTopDownTest,
                         ::testing::Values(TopDownCase{1, 1}, TopDownCase{3, 2}, TopDownCase{5, 5},
                                           TopDownCase{7, 4}),
                         [](const ::testing::TestParamInfo<TopDownCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(BmpReader, MissingFileOrFolderYieldsNullWithSizeUntouched) {
    TempDir dir;
    for (const std::string& path : {dir.file("absent.bmp"), dir.path()}) {
        const ReadResult result = readFromFile(path);
        EXPECT_FALSE(result.image) << path;
        EXPECT_EQ(result.width, Untouched) << path;
        EXPECT_EQ(result.height, Untouched) << path;
    }
}

TEST(BmpReader, NullInputsYieldNull) {
    int width = Untouched, height = Untouched;
    EXPECT_EQ(readBMP(nullptr, width, height), nullptr);
    EXPECT_EQ(readBMPFromMemory(nullptr, 100, width, height), nullptr);
    EXPECT_EQ(width, Untouched);
}

// Random bytes, and random bytes behind a plausible "BM" 24-bit header with
// random sizes and offset: the reader must never crash or touch memory outside
// its buffers (the sanitizer build checks the latter); any image it does
// return must have sizes that fit the data it was given.
TEST(BmpReader, GarbageNeverCrashesTheReader) {
    std::mt19937 random(20240611u);
    for (int round = 0; round < 3000; ++round) {
        Bytes file(random() % 400);
        for (unsigned char& b : file) b = static_cast<unsigned char>(random());
        if (round % 2 == 1 && file.size() >= 54) {
            file[0] = 'B';
            file[1] = 'M';
            putLe16(file, 28, 24);
            putLe32(file, 18, random() % 40);
            putLe32(file, 22, static_cast<uint32_t>(static_cast<int>(random() % 40) - 20));
            putLe32(file, 10, 40 + random() % 80);
        }
        int width = Untouched, height = Untouched;
        std::unique_ptr<unsigned char[]> pixels(readBMPFromMemory(file.data(), file.size(), width, height));
        if (pixels) {
            ASSERT_GT(width, 0);
            ASSERT_GT(height, 0);
            ASSERT_LE(static_cast<size_t>(height * bmpPaddedRowLength(width)), file.size() - 54);
        }
    }
}

}  // namespace
