// libFuzzer target: the BMP reader over arbitrary bytes. readBMPFromMemory and
// readBMP share one parser, so this covers the texture loader's reads too.
// Beyond "no crash" (ASan/UBSan), every accepted image must keep the reader's
// promises: sides in [1, BmpMaxSide], pixel data that lay inside the input,
// and a buffer holding all width*height*3 bytes (touched here, so ASan sees
// any short buffer).
#include "image/Bmp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int width = -1, height = -1;
    unsigned char* pixels = readBMPFromMemory(data, size, width, height);
    if (pixels == nullptr) return 0;

    if (width < 1 || height < 1 || width > BmpMaxSide || height > BmpMaxSide) std::abort();
    const unsigned long long stored =
        static_cast<unsigned long long>(bmpPaddedRowLength(width)) * static_cast<unsigned long long>(height);
    // An accepted image's stored rows come from the input, after the 54-byte header.
    if (stored + 54 > size) std::abort();

    // Every byte the callers use: a short buffer is an ASan report here.
    static volatile unsigned sink;
    unsigned sum = 0;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    for (size_t i = 0; i < bytes; ++i) sum += pixels[i];
    sink = sum;
    delete[] pixels;
    return 0;
}
