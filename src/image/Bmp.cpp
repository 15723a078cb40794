// BMP reader and writer for uncompressed 24-bit images (packed RGB buffers,
// bottom row first). One parser serves files and bytes in memory.
#include "image/Bmp.h"

#include "image/AtomicFile.h"

#include <algorithm>    // for: std::swap_ranges()
#include <cstdint>
#include <cstdio>
#include <cstring>      // for: std::memcpy(), std::memmove()
#include <new>          // for: std::nothrow
#include <sys/stat.h>   // for: fstat()
#include <utility>      // for: std::swap()
#include <vector>

namespace {

constexpr uint16_t BmpType = 0x4D42;          // "BM" read as a little-endian 16-bit value
constexpr uint32_t FileHeaderSize = 14;       // bytes
constexpr uint32_t InfoHeaderSize = 40;       // bytes
constexpr uint32_t HeaderSize = FileHeaderSize + InfoHeaderSize;  // 54 bytes
constexpr uint16_t BitsPerPixel = 24;
constexpr int32_t PixelsPerMetre = 2834;      // 72 dots per inch
constexpr unsigned long long MaxFileSize = 0xFFFFFFFFull;  // the 32-bit file size field

// The 54 header bytes as fields: the file header (type to pixel offset) and
// the 40-byte info header. One record shared by the reader and the writer.
struct BmpHeader {
    uint16_t type;
    uint32_t fileSize;
    uint16_t reserved1;
    uint16_t reserved2;
    uint32_t pixelOffset;
    uint32_t infoSize;
    int32_t width;
    int32_t height;          // negative for a top-down file
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPixelsPerMetre;
    int32_t yPixelsPerMetre;
    uint32_t coloursUsed;
    uint32_t importantColours;
};

BmpHeader header;

// Little-endian field access, independent of the machine's byte order.
uint32_t getLE(const unsigned char* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

void putLE(unsigned char* at, int bytes, uint32_t value) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void decodeHeader(const unsigned char* bytes) {
    header.type = static_cast<uint16_t>(getLE(bytes + 0, 2));
    header.fileSize = getLE(bytes + 2, 4);
    header.reserved1 = static_cast<uint16_t>(getLE(bytes + 6, 2));
    header.reserved2 = static_cast<uint16_t>(getLE(bytes + 8, 2));
    header.pixelOffset = getLE(bytes + 10, 4);
    header.infoSize = getLE(bytes + 14, 4);
    header.width = static_cast<int32_t>(getLE(bytes + 18, 4));
    header.height = static_cast<int32_t>(getLE(bytes + 22, 4));
    header.planes = static_cast<uint16_t>(getLE(bytes + 26, 2));
    header.bitCount = static_cast<uint16_t>(getLE(bytes + 28, 2));
    header.compression = getLE(bytes + 30, 4);
    header.imageSize = getLE(bytes + 34, 4);
    header.xPixelsPerMetre = static_cast<int32_t>(getLE(bytes + 38, 4));
    header.yPixelsPerMetre = static_cast<int32_t>(getLE(bytes + 42, 4));
    header.coloursUsed = getLE(bytes + 46, 4);
    header.importantColours = getLE(bytes + 50, 4);
}

void encodeHeader(unsigned char* bytes) {
    putLE(bytes + 0, 2, header.type);
    putLE(bytes + 2, 4, header.fileSize);
    putLE(bytes + 6, 2, header.reserved1);
    putLE(bytes + 8, 2, header.reserved2);
    putLE(bytes + 10, 4, header.pixelOffset);
    putLE(bytes + 14, 4, header.infoSize);
    putLE(bytes + 18, 4, static_cast<uint32_t>(header.width));
    putLE(bytes + 22, 4, static_cast<uint32_t>(header.height));
    putLE(bytes + 26, 2, header.planes);
    putLE(bytes + 28, 2, header.bitCount);
    putLE(bytes + 30, 4, header.compression);
    putLE(bytes + 34, 4, header.imageSize);
    putLE(bytes + 38, 4, static_cast<uint32_t>(header.xPixelsPerMetre));
    putLE(bytes + 42, 4, static_cast<uint32_t>(header.yPixelsPerMetre));
    putLE(bytes + 46, 4, header.coloursUsed);
    putLE(bytes + 50, 4, header.importantColours);
}

// Where the reader's bytes come from: its whole size is known up front, so
// every size in the header can be checked before anything is allocated.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual bool isOpen() const = 0;
    virtual unsigned long long size() const = 0;
    // Reads exactly `count` bytes at `offset`; false if they are not all there.
    virtual bool read(unsigned long long offset, void* into, size_t count) = 0;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(const char* path) {
        if (path == nullptr) return;
        file = std::fopen(path, "rb");
        if (file == nullptr) return;
        struct stat info;
        // Only a regular file has a size to check the header against.
        if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
            std::fclose(file);
            file = nullptr;
            return;
        }
        bytes = static_cast<unsigned long long>(info.st_size);
    }
    ~FileSource() override {
        if (file != nullptr) std::fclose(file);
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool isOpen() const override { return file != nullptr; }
    unsigned long long size() const override { return bytes; }
    bool read(unsigned long long offset, void* into, size_t count) override {
        if (offset > bytes) return false;
        if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        return std::fread(into, 1, count, file) == count;
    }

private:
    FILE* file = nullptr;
    unsigned long long bytes = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const unsigned char* data, size_t size) : data(data), bytes(data ? size : 0) {}

    bool isOpen() const override { return data != nullptr; }
    unsigned long long size() const override { return bytes; }
    bool read(unsigned long long offset, void* into, size_t count) override {
        if (offset > bytes || count > bytes - offset) return false;
        std::memcpy(into, data + offset, count);
        return true;
    }

private:
    const unsigned char* data;
    unsigned long long bytes;
};

// Swaps the first and third byte of each of `count` 3-byte pixels (BGR to
// RGB and back). A plain loop; where the processor has byte shuffles (SSSE3,
// AVX2) GCC also builds vectorised copies of it, one of which is picked when
// the program loads: several times faster on a large image.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((target_clones("default", "ssse3", "avx2"), optimize("vect-cost-model=dynamic")))
#endif
void swapRedAndBlue(unsigned char* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) std::swap(pixels[3 * i], pixels[3 * i + 2]);
}

// Turns the stored rows (blue, green, red, then padding) into packed RGB rows
// from the start of the same buffer. Each packed row lies at or before its
// stored row, so moving the rows in order never overwrites one not yet moved.
void packRowsAsRgb(unsigned char* buffer, long long width, long long height, long long rowLength) {
    const long long packedRow = 3 * width;
    if (rowLength == packedRow) {  // no padding: the rows are packed already
        swapRedAndBlue(buffer, static_cast<size_t>(width * height));
        return;
    }
    for (long long row = 0; row < height; ++row) {
        unsigned char* out = buffer + row * packedRow;
        std::memmove(out, buffer + row * rowLength, static_cast<size_t>(packedRow));
        swapRedAndBlue(out, static_cast<size_t>(width));
    }
}

// A top-down file stores the top row first; callers get the bottom row first.
void reverseRows(unsigned char* buffer, long long width, long long height) {
    const long long packedRow = 3 * width;
    for (long long top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(buffer + top * packedRow, buffer + (top + 1) * packedRow,
                         buffer + bottom * packedRow);
}

unsigned char* parseBMP(ByteSource& source, int& width, int& height) {
    if (!source.isOpen() || source.size() < HeaderSize) return nullptr;
    unsigned char bytes[HeaderSize];
    if (!source.read(0, bytes, HeaderSize)) return nullptr;
    decodeHeader(bytes);

    // A larger info header (a newer version of the format) is read through its
    // first 40 bytes; the pixels are found through the offset either way.
    if (header.type != BmpType || header.bitCount != BitsPerPixel) return nullptr;
    const long long fileWidth = header.width;
    const long long fileHeight = header.height;  // 64-bit: -INT32_MIN must not overflow
    const bool topDown = fileHeight < 0;
    const long long rows = topDown ? -fileHeight : fileHeight;
    if (fileWidth < 0 || fileWidth > BmpMaxSide || rows > BmpMaxSide) return nullptr;

    width = static_cast<int>(fileWidth);
    height = static_cast<int>(rows);
    if (width == 0 || height == 0) return nullptr;

    // Both sides are at most BmpMaxSide, so these products cannot overflow.
    const long long rowLength = bmpPaddedRowLength(width);
    const unsigned long long imageBytes = static_cast<unsigned long long>(rowLength * rows);
    const unsigned long long offset = header.pixelOffset;
    if (offset < HeaderSize || offset > source.size() || imageBytes > source.size() - offset)
        return nullptr;
    if (imageBytes > static_cast<unsigned long long>(SIZE_MAX)) return nullptr;

    unsigned char* pixels = new (std::nothrow) unsigned char[static_cast<size_t>(imageBytes)];
    if (pixels == nullptr) return nullptr;
    if (!source.read(offset, pixels, static_cast<size_t>(imageBytes))) {
        delete[] pixels;
        return nullptr;
    }
    packRowsAsRgb(pixels, width, rows, rowLength);
    if (topDown) reverseRows(pixels, width, rows);
    return pixels;
}

// Fills the shared header record for a width x height image.
void fillHeader(int width, int height, unsigned long long imageBytes) {
    header = BmpHeader{};
    header.type = BmpType;
    header.fileSize = static_cast<uint32_t>(HeaderSize + imageBytes);
    header.pixelOffset = HeaderSize;
    header.infoSize = InfoHeaderSize;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitCount = BitsPerPixel;
    header.compression = 0;  // uncompressed
    header.imageSize = 0;    // allowed for uncompressed images
    header.xPixelsPerMetre = PixelsPerMetre;
    header.yPixelsPerMetre = PixelsPerMetre;
}

}  // namespace

long long bmpPaddedRowLength(long long width) {
    return (3 * width + 3) / 4 * 4;
}

unsigned char* readBMP(const char* path, int& width, int& height) {
    FileSource source(path);
    return parseBMP(source, width, height);
}

unsigned char* readBMPFromMemory(const unsigned char* data, size_t size, int& width, int& height) {
    MemorySource source(data, size);
    return parseBMP(source, width, height);
}

bool writeBMP(const char* path, int width, int height, const unsigned char* pixels) {
    if (path == nullptr || pixels == nullptr) return false;
    if (width < 1 || height < 1 || width > BmpMaxSide || height > BmpMaxSide) return false;
    const long long rowLength = bmpPaddedRowLength(width);
    const unsigned long long imageBytes = static_cast<unsigned long long>(rowLength) * height;
    if (HeaderSize + imageBytes > MaxFileSize) return false;
    fillHeader(width, height, imageBytes);

    AtomicFile out;
    if (!out.open(path)) return false;
    unsigned char bytes[HeaderSize];
    encodeHeader(bytes);
    if (std::fwrite(bytes, 1, HeaderSize, out.stream()) != HeaderSize) return false;

    // One row buffer for all rows; its padding bytes stay zero.
    std::vector<unsigned char> row(static_cast<size_t>(rowLength), 0);
    const size_t packedRow = 3 * static_cast<size_t>(width);
    for (int r = 0; r < height; ++r) {
        std::memcpy(row.data(), pixels + r * packedRow, packedRow);
        swapRedAndBlue(row.data(), static_cast<size_t>(width));
        if (std::fwrite(row.data(), 1, row.size(), out.stream()) != row.size()) return false;
    }
    return out.commit();
}
