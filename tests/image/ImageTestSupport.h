// Helpers for the image-file tests: known pixel patterns, raw file bytes,
// folder listings, read-only or tiny scratch mounts, and ImageMagick's
// command-line tools as the independent program that checks our BMP files.
#pragma once

#include "support/TempDir.h"  // for: listFolder()

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// A packed RGB buffer, bottom row first (the layout readBMP returns and
// writeBMP takes), where every pixel's colour follows from its place:
// red = 7x + 3y + 11, green = 5x + 13y + 29, blue = 17x + 19y + 23 (mod 256).
Bytes patternPixels(int width, int height);
void patternColour(int x, int y, unsigned char rgb[3]);  // y counted from the bottom row

Bytes readBytes(const std::string& path);                 // empty if unreadable
bool writeBytes(const std::string& path, const Bytes& bytes);
uint32_t le32(const Bytes& bytes, size_t offset);
uint16_t le16(const Bytes& bytes, size_t offset);
void putLe32(Bytes& bytes, size_t offset, uint32_t value);
void putLe16(Bytes& bytes, size_t offset, uint16_t value);

// A 24-bit BMP assembled byte by byte in the test, independently of writeBMP:
// a 54-byte header, `gap` filler bytes, then the rows of `pixels` (packed RGB,
// bottom row first) stored as blue, green, red with zero padding. A negative
// height stores the rows top row first, as a top-down file does.
Bytes handMadeBmp(int width, int height, const Bytes& pixels, uint32_t gap = 0);

// A tmpfs mounted on a folder for the life of the object; unmounted at the end.
// Mounting needs privilege: check mounted() and skip the test when false.
class ScratchMount {
public:
    ScratchMount(const std::string& folder, const std::string& options);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    bool mounted() const { return isMounted; }
    bool remountReadOnly();

private:
    std::string folder;
    bool isMounted = false;
};

// ImageMagick's `convert`: empty when it runs, else a message saying how to
// install it. The tests that need it fail (not skip) without it.
std::string imageMagickProblem();

#define ASSERT_IMAGEMAGICK()                                  \
    do {                                                      \
        const std::string problem = imageMagickProblem();     \
        ASSERT_TRUE(problem.empty()) << problem;              \
    } while (0)

// Runs `convert` with the given (already quoted) arguments; captures standard
// output and error together. True when it exits with status 0.
bool runConvert(const std::string& arguments, std::string* output = nullptr);

// The pixels of an image file as ImageMagick decodes them, converted to our
// layout (packed RGB, bottom row first). False when convert fails.
bool pixelsByImageMagick(const std::string& path, int& width, int& height, Bytes& pixels);

// Writes a binary PPM (P6) of a pattern buffer (bottom row first in memory,
// top row first in the file), for ImageMagick to turn into other formats.
bool writePpm(const std::string& path, int width, int height, const Bytes& pixels);

std::string shellQuote(const std::string& text);
