// Helpers for the image-file tests (see ImageTestSupport.h).
#include "ImageTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>      // for: opendir(), readdir()
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/mount.h>   // for: mount(), umount2()
#include <sys/wait.h>    // for: WIFEXITED(), WEXITSTATUS()

// Supplies known pictures and independent readings of image files, so that the BMP and PNG tests
// don't check our code against itself. Pixel buffers here hold the bottom row first, and the
// functions that meet a top-row-first format turn the rows over. Shell commands go through
// runShell, which passes its text to the shell unchanged, so a path has to go through shellQuote
// first. Failures come back as false or as a message, which the calling test must assert on.
void patternColour(int x, int y, unsigned char rgb[3]) {
    rgb[0] = static_cast<unsigned char>(7 * x + 3 * y + 11);
    rgb[1] = static_cast<unsigned char>(5 * x + 13 * y + 29);
    rgb[2] = static_cast<unsigned char>(17 * x + 19 * y + 23);
}

Bytes patternPixels(int width, int height) {
    // The cast makes the whole product size_t arithmetic instead of int; 16 x 9 pixels give 432
    // bytes.
    Bytes pixels(3 * static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) patternColour(x, y, &pixels[3 * (static_cast<size_t>(y) * width + x)]);
    return pixels;
}

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

uint32_t le32(const Bytes& bytes, size_t offset) {
    // at() throws on a file that is too short instead of reading past its end. Each byte is
    // widened before its shift, because a promoted int could not hold a byte of 0x80 or more moved
    // up by 24 bits.
    return static_cast<uint32_t>(bytes.at(offset)) | static_cast<uint32_t>(bytes.at(offset + 1)) << 8 |
           static_cast<uint32_t>(bytes.at(offset + 2)) << 16 | static_cast<uint32_t>(bytes.at(offset + 3)) << 24;
}

uint16_t le16(const Bytes& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

void putLe32(Bytes& bytes, size_t offset, uint32_t value) {
    // Lowest byte first: 54 is stored as 36 00 00 00 in hex. The vector never grows here, so it
    // must already reach offset + 3.
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<unsigned char>(value >> (8 * i));
}

void putLe16(Bytes& bytes, size_t offset, uint16_t value) {
    for (int i = 0; i < 2; ++i) bytes.at(offset + i) = static_cast<unsigned char>(value >> (8 * i));
}

Bytes handMadeBmp(int width, int height, const Bytes& pixels, uint32_t gap) {
    const int rows = height < 0 ? -height : height;
    // Rounds the row up to a multiple of four bytes: width 3 needs 9 bytes and takes 12, width 4
    // needs 12 and stays at 12.
    const size_t rowLength = (3 * static_cast<size_t>(width) + 3) / 4 * 4;
    // The zero fill provides the row padding and the header fields not set below, among them
    // compression, where 0 means uncompressed.
    Bytes file(54 + gap + rowLength * rows, 0);
    file[0] = 'B';
    file[1] = 'M';
    putLe32(file, 2, static_cast<uint32_t>(file.size()));
    // Where the pixels start. With a gap, a reader that assumes 54 would pick up the filler.
    putLe32(file, 10, 54 + gap);
    putLe32(file, 14, 40);
    putLe32(file, 18, static_cast<uint32_t>(width));
    // A negative height is stored in two's complement, so -2 becomes 0xFFFFFFFE, the mark of a
    // top-down file.
    putLe32(file, 22, static_cast<uint32_t>(height));
    putLe16(file, 26, 1);
    putLe16(file, 28, 24);
    for (size_t i = 0; i < gap; ++i) file[54 + i] = 0xA5;  // must never show up as pixels
    for (int stored = 0; stored < rows; ++stored) {
        // With height -3, stored row 0 takes picture row 2, the top one.
        const int y = height < 0 ? rows - 1 - stored : stored;  // picture row, bottom = 0
        for (int x = 0; x < width; ++x) {
            const unsigned char* rgb = &pixels[3 * (static_cast<size_t>(y) * width + x)];
            unsigned char* bgr = &file[54 + gap + stored * rowLength + 3 * x];
            bgr[0] = rgb[2];
            bgr[1] = rgb[1];
            bgr[2] = rgb[0];
        }
    }
    return file;
}


ScratchMount::ScratchMount(const std::string& folder, const std::string& options) : folder(folder) {
    isMounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

ScratchMount::~ScratchMount() {
    // MNT_DETACH takes the mount off the folder even while a file on it is still open. Declare the
    // mount after the TempDir that owns the folder, so that it is destroyed first.
    if (isMounted) umount2(folder.c_str(), MNT_DETACH);
}

bool ScratchMount::remountReadOnly() {
    // A remount changes the flags and keeps the contents, so files written earlier can still be
    // read.
    return isMounted && mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and reopens it: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

namespace {

// Runs a shell command, collecting its standard output; true on exit status 0.
bool runShell(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::string text;
    // Text is appended by length, not as a C string, because raw pixels may contain zero bytes.
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    int status = pclose(pipe);
    // Filled in on failure too, so that a test can print what the command said.
    if (output != nullptr) *output = text;
    // A command ended by a signal counts as failed. For a pipeline the shell reports only the last
    // command's status.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string imageMagickProblem() {
    // The static makes the probe run once per process; later calls reuse its answer.
    static std::string problem = [] {
        std::string version;
        const std::string install =
            " Install ImageMagick (Debian package imagemagick; scripts/test installs it).";
        if (!runShell("convert -version 2>&1", &version) || version.find("ImageMagick") == std::string::npos)
            return "ImageMagick's `convert` is missing or does not run." + install;
        // Some machines carry a stand-in named convert that only handles a few
        // formats: check that it really writes and reads a BMP.
        std::string pixels;
        // Sends one pixel through two converts and compares the bytes, since the exit status alone
        // would not show a wrong colour.
        if (!runShell("convert -size 1x1 xc:'#102030' -type TrueColor BMP3:- 2>/dev/null"
                      " | convert BMP:- -depth 8 rgb:- 2>/dev/null",
                      &pixels) ||
            pixels != std::string("\x10\x20\x30", 3))
            return "`convert` on this machine cannot round-trip a BMP file: it is not ImageMagick." + install;
        return std::string();
    }();
    return problem;
}

bool runConvert(const std::string& arguments, std::string* output) {
    return runShell("convert " + arguments + " 2>&1", output);
}

bool pixelsByImageMagick(const std::string& path, int& width, int& height, Bytes& pixels) {
    std::string size;
    if (!runShell("identify -format '%w %h' " + shellQuote(path) + " 2>/dev/null", &size)) return false;
    std::istringstream in(size);
    if (!(in >> width >> height) || width <= 0 || height <= 0) return false;
    std::string raw;
    if (!runShell("convert " + shellQuote(path) + " -depth 8 rgb:- 2>/dev/null", &raw)) return false;
    const size_t row = 3 * static_cast<size_t>(width);
    // An exact size match keeps the row copies below inside raw.
    if (raw.size() != row * height) return false;
    // ImageMagick gives the top row first; our buffers start at the bottom row.
    pixels.assign(raw.size(), 0);
    // For height 3, buffer row 0 comes from raw row 2.
    for (int y = 0; y < height; ++y)
        std::copy(raw.begin() + (height - 1 - y) * row, raw.begin() + (height - y) * row, pixels.begin() + y * row);
    return true;
}

bool writePpm(const std::string& path, int width, int height, const Bytes& pixels) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A maximum of 255 means one byte per sample, and the single newline after it ends the header.
    out << "P6\n" << width << " " << height << "\n255\n";
    const size_t row = 3 * static_cast<size_t>(width);
    for (int y = height - 1; y >= 0; --y)
        out.write(reinterpret_cast<const char*>(&pixels[y * row]), static_cast<std::streamsize>(row));
    return static_cast<bool>(out);
}
