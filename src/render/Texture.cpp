// Texture images decoded from sRGB to linear light, and their bilinear lookup.
#include "render/Texture.h"

#include <cmath>  // for: floor()

namespace render {

// Pixels are tightly packed, three bytes each. Dividing `bytes` avoids a product that could
// overflow: a 2 by 2 image given 11 bytes yields 11 / 3 / 2 = 1, less than 2, and the texture
// stays empty.
Texture::Texture(int width, int height, const unsigned char* pixels, size_t bytes) {
    if (width <= 0 || height <= 0 || !pixels || bytes / 3 / static_cast<size_t>(width) < static_cast<size_t>(height)) return;
    float linear[256];
    for (int code = 0; code < 256; ++code) linear[code] = static_cast<float>(srgbToLinear(code / 255.0));
    w = width;
    h = height;
    const size_t n = 3 * static_cast<size_t>(w) * h;
    texels.resize(n);
    for (size_t i = 0; i < n; ++i) texels[i] = linear[pixels[i]];
}

Colour Texture::lookup(double s, double t) const {
    if (texels.empty()) return {1, 1, 1};
    // GL_LINEAR with GL_REPEAT: texel centres at (i + 0.5) / w.
    const double x = (s - std::floor(s)) * w - 0.5, y = (t - std::floor(t)) * h - 0.5;
    const double fx = std::floor(x), fy = std::floor(y);
    const double ax = x - fx, ay = y - fy;
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    // The half-texel shift can put x0 at -1. With w = 4 and s = 0, x is -0.5, so x0 wraps to 3, x1
    // is 0 and ax is 0.5: the last and first columns blend equally across the seam.
    if (x0 < 0) x0 += w;
    if (y0 < 0) y0 += h;
    if (x0 >= w) x0 -= w;
    if (y0 >= h) y0 -= h;
    const int x1 = x0 + 1 == w ? 0 : x0 + 1, y1 = y0 + 1 == h ? 0 : y0 + 1;
    const Colour bottom = texel(x0, y0) * (1 - ax) + texel(x1, y0) * ax;
    const Colour top = texel(x0, y1) * (1 - ax) + texel(x1, y1) * ax;
    return bottom * (1 - ay) + top * ay;
}

}  // namespace render
