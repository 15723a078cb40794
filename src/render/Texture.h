// A texture image in linear light, looked up as the view looks it up:
// bilinear between texel centres, repeating in s and t, t = 0 at the image's
// bottom row. Images are 8-bit sRGB; each code becomes linear light once.
#pragma once

#include "render/RenderMath.h"

#include <vector>

namespace render {

class Texture {
public:
    Texture() = default;
    // `pixels`: width x height RGB triples, bottom row first, packed (as
    // readBMP gives them). An empty or short buffer makes an empty texture.
    Texture(int width, int height, const unsigned char* pixels, size_t bytes);

    bool empty() const { return texels.empty(); }
    int width() const { return w; }
    int height() const { return h; }
    Colour lookup(double s, double t) const;  // any s, t: repeats

private:
    Colour texel(int x, int y) const { const float* p = &texels[3 * (static_cast<size_t>(y) * w + x)]; return {p[0], p[1], p[2]}; }
    int w = 0, h = 0;
    std::vector<float> texels;  // linear RGB
};

}  // namespace render
