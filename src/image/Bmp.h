// BMP reader and writer for uncompressed 24-bit images. Pixels travel as a
// packed RGB buffer, 3 bytes a pixel, rows without padding, bottom row first
// (OpenGL's order for textures and read-back), so no caller flips rows.
#pragma once

#include <cstddef>

// Reads a 24-bit BMP. Returns a buffer allocated with new[] (the caller owns it
// and releases it with delete[]) whose first width*height*3 bytes are the
// image, or null when the file cannot be read or is not a sound 24-bit BMP.
// width and height are set once the header is accepted (type "BM", 24 bits a
// pixel, width not negative), before the pixels are read; a top-down file
// (negative height) is returned bottom row first with a positive height.
unsigned char* readBMP(const char* path, int& width, int& height);

// The same reader over bytes in memory: one code path with readBMP.
unsigned char* readBMPFromMemory(const unsigned char* data, size_t size,
                                 int& width, int& height);

// Writes width x height pixels (both at least 1) as a 24-bit BMP, atomically:
// true only when the whole file is in place. The buffer is not changed.
bool writeBMP(const char* path, int width, int height, const unsigned char* pixels);

// Bytes in one stored row: 3 * width rounded up to a multiple of 4.
long long bmpPaddedRowLength(long long width);
