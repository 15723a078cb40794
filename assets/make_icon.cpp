// make_icon: draws the program's icon, a bear's head, and writes it as PNG
// pictures of 48 x 48 and 128 x 128 pixels (armaton-48.png, armaton-128.png)
// for the desktop's menus and launchers. The head is made of circles and
// ellipses, each pixel the mean of 8 x 8 samples for smooth edges, on a
// transparent background. The output is the same bytes on every run: only
// + - * / and comparisons, and libpng's encoder.
//
//   make_icon [output-folder]     (default: the current folder)
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Samples = 8;  // per pixel side

struct Rgba {
    double r, g, b, a;  // colour in [0, 255], coverage in [0, 1]
};

// Shapes in the unit square, y growing downwards.
bool inEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1;
}

bool inCircle(double x, double y, double cx, double cy, double r) { return inEllipse(x, y, cx, cy, r, r); }

// The colour of the head at one sample point, from the top layer down.
Rgba headAt(double x, double y) {
    const Rgba outline = {62, 38, 22, 1}, innerEar = {206, 150, 118, 1}, muzzle = {226, 194, 152, 1},
               dark = {34, 22, 16, 1}, shine = {255, 255, 255, 1};
    const double earX[2] = {0.24, 0.76}, eyeX[2] = {0.37, 0.63};

    for (double ex : eyeX) {
        if (inCircle(x, y, ex - 0.012, 0.465, 0.013)) return shine;
        if (inCircle(x, y, ex, 0.48, 0.042)) return dark;
    }
    if (inEllipse(x, y, 0.5, 0.615, 0.075, 0.052)) return dark;  // nose
    // The mouth: a short line down from the nose, inside the muzzle.
    if (x > 0.492 && x < 0.508 && y > 0.64 && y < 0.72) return dark;
    if (inEllipse(x, y, 0.5, 0.68, 0.175, 0.135)) return muzzle;
    // The fur: lighter towards the top left, where the light comes from.
    const double light = 1.15 - 0.45 * ((x - 0.2) * (x - 0.2) + (y - 0.2) * (y - 0.2));
    const Rgba fur = {150 * light, 96 * light, 56 * light, 1};
    if (inCircle(x, y, 0.5, 0.56, 0.34)) return fur;
    for (double ex : earX) {
        if (inCircle(x, y, ex, 0.25, 0.075)) return innerEar;
        if (inCircle(x, y, ex, 0.25, 0.135)) return fur;
    }
    // A dark rim around the head and the ears.
    if (inCircle(x, y, 0.5, 0.56, 0.365)) return outline;
    for (double ex : earX)
        if (inCircle(x, y, ex, 0.25, 0.16)) return outline;
    return {0, 0, 0, 0};
}

// RGBA bytes, top row first.
std::vector<uint8_t> drawIcon(int side) {
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
    for (int py = 0; py < side; ++py) {
        for (int px = 0; px < side; ++px) {
            double r = 0, g = 0, b = 0, a = 0;  // colour weighted by coverage
            for (int sy = 0; sy < Samples; ++sy) {
                for (int sx = 0; sx < Samples; ++sx) {
                    const Rgba c = headAt((px + (sx + 0.5) / Samples) / side, (py + (sy + 0.5) / Samples) / side);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            uint8_t* out = &pixels[(static_cast<size_t>(py) * side + px) * 4];
            const auto byte = [](double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
            if (a > 0) {
                out[0] = byte(r / a);
                out[1] = byte(g / a);
                out[2] = byte(b / a);
            }
            out[3] = byte(255 * a / (Samples * Samples));
        }
    }
    return pixels;
}

// The PNG file's bytes (8-bit RGBA) through libpng; empty when it fails.
std::vector<uint8_t> encodePng(int side, const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
    std::vector<uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    png.resize(size);
    return png;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [output-folder]\n", argv[0]);
        return 2;
    }
    const std::string folder = argc == 2 ? argv[1] : ".";
    int status = 0;
    for (int side : {48, 128}) {
        const std::string path = folder + "/armaton-" + std::to_string(side) + ".png";
        const std::vector<uint8_t> png = encodePng(side, drawIcon(side));
        if (png.empty()) {
            std::fprintf(stderr, "make_icon: libpng could not encode %s\n", path.c_str());
            status = 1;
            continue;
        }
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const bool written = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
        if (file && std::fclose(file) != 0) status = 1;
        if (!written) {
            std::perror(("make_icon: could not write " + path).c_str());
            status = 1;
        }
    }
    return status;
}
