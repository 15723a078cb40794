// BMP reader and writer for uncompressed 24-bit images. Pixels travel as a
// packed RGB buffer, 3 bytes a pixel, rows without padding, bottom row first
// (OpenGL's order for textures and read-back), so no caller flips rows.
#pragma once

#include <cstddef>

// Largest width or height, in pixels, that is read or written. Real images
// stay far below it; a header claiming more is damaged or hostile.
constexpr int BmpMaxSide = 65535;

// Reads a 24-bit BMP. Returns a buffer allocated with new[] (the caller owns it
// and releases it with delete[]) whose first width*height*3 bytes are the
// image, or null when the file cannot be read or is not a sound 24-bit BMP.
// width and height are set once the header is accepted (type "BM", 24 bits a
// pixel, width not negative, neither side above BmpMaxSide), before the pixels
// are read; a top-down file (negative height) is returned bottom row first with
// a positive height. The buffer holds height * bmpPaddedRowLength(width) bytes.
// Null also for a width or height of 0 and for pixel data that does not lie
// wholly inside the file; nothing is read or written outside a buffer.
unsigned char* readBMP(const char* path, int& width, int& height);

// The same reader over bytes in memory: one code path with readBMP.
unsigned char* readBMPFromMemory(const unsigned char* data, size_t size,
                                 int& width, int& height);

// Writes width x height pixels (both in [1, BmpMaxSide], the file under 4 GiB)
// as a 24-bit BMP, atomically: true only when the whole file is in place;
// otherwise the file that was there is untouched. The buffer is not changed.
bool writeBMP(const char* path, int width, int height, const unsigned char* pixels);

// Bytes in one stored row: 3 * width rounded up to a multiple of 4 (width >= 0).
long long bmpPaddedRowLength(long long width);
