// PNG pictures through libpng: 8-bit RGB, no interlacing, encoded in memory
// (for files and for images embedded in other files) and saved atomically.
// Pixels travel as for BMP files: packed RGB, 3 bytes a pixel, rows without
// padding, bottom row first; the PNG holds them top row first, as any
// viewer shows them.
#pragma once

#include <cstddef>
#include <vector>

constexpr int PngMaxSide = 65535;  // largest width or height written, in pixels

// The PNG file's bytes for width x height pixels (both in [1, PngMaxSide]).
// False, with `out` empty, when the size is out of range or libpng fails.
bool encodePNG(int width, int height, const unsigned char* pixels, std::vector<unsigned char>& out);

// Writes the picture to `path` through AtomicFile: true only when the whole
// file is in place; otherwise (errno set) the file that was there is untouched.
bool writePNG(const char* path, int width, int height, const unsigned char* pixels);

// The same for pixels of `channels` bytes (3: RGB; 4: RGBA, straight alpha)
// with the rows top first, as a renderer makes them.
bool encodePNGRows(int width, int height, int channels, const unsigned char* pixels, std::vector<unsigned char>& out);
bool writePNGRows(const char* path, int width, int height, int channels, const unsigned char* pixels);

// Whether the file at `path` is a whole PNG file as far as its ends tell: it
// starts with the PNG signature and ends with the IEND chunk, which a PNG
// writer puts last. A file cut short anywhere (a disk fault, a copy stopped
// part way) fails, and so does one that is not a PNG at all. Reads 20 bytes,
// whatever the file's size, so that a long sequence is checked quickly; a
// bit flipped inside the file is not looked for.
bool isCompletePNG(const char* path);
