// PNG encoding with libpng into a memory buffer; errors come back through
// libpng's longjmp and are turned into a false return.
#include "image/Png.h"

#include "image/AtomicFile.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>   // for: fopen(), fseek(), fread()
#include <cstring>  // for: memcmp()
#include <png.h>

namespace {

// Called by libpng with each piece of output. The io pointer is the vector that runEncoder
// registers through png_set_write_fn, so the pieces join up in call order.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, yet the function has to exist: given a null flush callback, libpng
// uses its default, which treats the io pointer as a FILE*.
void noFlush(png_structp) {}

// The rows top first, as PNG stores them, from a bottom-first buffer.
std::vector<png_bytep> rowsTopFirst(int width, int height, const unsigned char* pixels) {
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    // Only pointers are reversed, no pixels are copied, so `pixels` must outlive the encoding.
    // With height 3, row 0 points at 2 * rowBytes, row 2 at 0.
    for (int r = 0; r < height; ++r)
        rows[static_cast<size_t>(r)] = const_cast<png_bytep>(pixels + (height - 1 - r) * rowBytes);
    return rows;
}

// Runs libpng over `rows`; false when it reports an error. Kept apart from
// any object with a destructor, since libpng leaves through longjmp.
bool runEncoder(png_structp png, png_infop info, int width, int height, int colourType, png_bytep* rows,
                std::vector<unsigned char>* out) {
    // Must come before the libpng calls below: an error in one of them jumps back here, where
    // setjmp then returns nonzero. Bytes already appended stay in `out`, so the callers clear it
    // on false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool encodePNG(int width, int height, const unsigned char* pixels, std::vector<unsigned char>& out) {
    out.clear();
    if (!pixels || width < 1 || height < 1 || width > PngMaxSide || height > PngMaxSide) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows = rowsTopFirst(width, height, pixels);
    // A null info skips the encoder. `rows` lives in this frame, not in the one the jump leaves,
    // so its destructor still runs after a libpng error.
    const bool ok = info && runEncoder(png, info, width, height, PNG_COLOR_TYPE_RGB, rows.data(), &out);
    // Reached on success and failure alike, so the write struct is released either way; info is
    // passed only if it was created.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) out.clear();
    return ok;
}

bool writePNG(const char* path, int width, int height, const unsigned char* pixels) {
    std::vector<unsigned char> bytes;
    if (!encodePNG(width, height, pixels, bytes)) {
        // A refused size or a libpng error need not set errno, so it is set here for the caller.
        errno = EINVAL;
        return false;
    }
    // The whole picture is encoded before the target path is touched, so an encoding error leaves
    // no trace on disk.
    return AtomicFile::writeWhole(path, bytes.data(), bytes.size());
}

// Differs from encodePNG in taking 3 or 4 channels and in keeping the row order: row r starts at r
// * rowBytes, so a 10-pixel RGBA row 2 starts at byte 80.
bool encodePNGRows(int width, int height, int channels, const unsigned char* pixels, std::vector<unsigned char>& out) {
    out.clear();
    if (!pixels || (channels != 3 && channels != 4) || width < 1 || height < 1 || width > PngMaxSide ||
        height > PngMaxSide)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const size_t rowBytes = static_cast<size_t>(channels) * static_cast<size_t>(width);
    for (int r = 0; r < height; ++r) rows[static_cast<size_t>(r)] = const_cast<png_bytep>(pixels + r * rowBytes);
    const int colourType = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    const bool ok = info && runEncoder(png, info, width, height, colourType, rows.data(), &out);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) out.clear();
    return ok;
}

bool writePNGRows(const char* path, int width, int height, int channels, const unsigned char* pixels) {
    std::vector<unsigned char> bytes;
    if (!encodePNGRows(width, height, channels, pixels, bytes)) {
        errno = EINVAL;
        return false;
    }
    return AtomicFile::writeWhole(path, bytes.data(), bytes.size());
}

bool isCompletePNG(const char* path) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // IEND: length 0, the type, and the CRC of the type (which is fixed).
    static const unsigned char end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    unsigned char head[sizeof signature], tail[sizeof end];
    // The order of the tests matters, as each read depends on the position before it. The seek
    // fails for files under 12 bytes, and the position after it must be at least 8, so that head
    // and tail don't overlap: a 19-byte file lands on 7 and is refused.
    const bool whole = std::fread(head, 1, sizeof head, file) == sizeof head &&
                       std::fseek(file, -static_cast<long>(sizeof tail), SEEK_END) == 0 &&
                       std::ftell(file) >= static_cast<long>(sizeof head) &&
                       std::fread(tail, 1, sizeof tail, file) == sizeof tail &&
                       std::memcmp(head, signature, sizeof head) == 0 && std::memcmp(tail, end, sizeof tail) == 0;
    std::fclose(file);
    return whole;
}
