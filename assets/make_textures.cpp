// make_textures: generates the scene's two texture images, bear.bmp (fur) and
// fish.bmp (scales), as 256 x 256 24-bit BMPs. The output is the same bytes on
// every run: fixed seeds, integer hashing, and only the arithmetic that IEEE
// doubles give exactly (+ - * / sqrt floor), no library trigonometry.
//
//   make_textures [output-folder]     (default: the current folder)
#include "image/Bmp.h"

#include <cmath>      // for: std::floor(), std::sqrt()
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int TextureSize = 256;  // pixels a side; a power of two, so GL needs no rescale
constexpr uint32_t BearSeed = 0xBEA2F002u;
constexpr uint32_t FishSeed = 0xF1575CA1u;

struct Colour {
    double r, g, b;  // each in [0, 255]
};

Colour mix(const Colour& a, const Colour& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scaled(const Colour& c, double factor) { return {c.r * factor, c.g * factor, c.b * factor}; }

double clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

double smoothstep(double t) { return t * t * (3 - 2 * t); }

int wrap(int value, int period) {
    int m = value % period;
    return m < 0 ? m + period : m;
}

// A well-mixed 32-bit hash (lowbias32).
uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

uint32_t hash2(int a, int b, uint32_t seed) {
    return hash32(static_cast<uint32_t>(a) * 0x9E3779B1u ^ hash32(static_cast<uint32_t>(b) + seed));
}

double unitOf(uint32_t h) { return (h >> 8) * (1.0 / 16777216.0); }  // in [0, 1)

struct Random {
    uint32_t state;
    double next() {  // in [0, 1)
        state = state * 1664525u + 1013904223u;
        return unitOf(hash32(state));
    }
};

// Value noise in [0, 1) on a lattice of cellWidth x cellHeight pixel cells,
// periodic over the texture (both cell sides divide TextureSize) so that the
// image wraps seamlessly around a sphere or cylinder.
double valueNoise(double x, double y, int cellWidth, int cellHeight, uint32_t seed) {
    const int periodX = TextureSize / cellWidth;
    const int periodY = TextureSize / cellHeight;
    const double gx = x / cellWidth, gy = y / cellHeight;
    const double fx = std::floor(gx), fy = std::floor(gy);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = smoothstep(gx - fx), ty = smoothstep(gy - fy);
    auto corner = [&](int cx, int cy) {
        return unitOf(hash2(wrap(cx, periodX), wrap(cy, periodY), seed));
    };
    const double top = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * tx;
    const double bottom = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Picks a colour along a gradient of evenly spaced stops, t in [0, 1].
Colour gradient(const std::vector<Colour>& stops, double t) {
    const double at = clamp01(t) * (stops.size() - 1);
    const size_t index = static_cast<size_t>(at);
    if (index + 1 >= stops.size()) return stops.back();
    return mix(stops[index], stops[index + 1], at - index);
}

// An RGB image in picture order (row 0 at the top), handed to writeBMP with
// the bottom row first as its buffers are laid out.
class Picture {
public:
    Picture() : rgb(3 * TextureSize * TextureSize) {}
    void set(int x, int y, const Colour& c) {
        unsigned char* at = &rgb[3 * ((TextureSize - 1 - y) * TextureSize + x)];
        at[0] = toByte(c.r);
        at[1] = toByte(c.g);
        at[2] = toByte(c.b);
    }
    bool save(const std::string& path) const {
        return writeBMP(path.c_str(), TextureSize, TextureSize, rgb.data());
    }

private:
    static unsigned char toByte(double v) {
        return static_cast<unsigned char>(v <= 0 ? 0 : (v >= 255 ? 255 : std::floor(v + 0.5)));
    }
    std::vector<unsigned char> rgb;
};

// ---- Bear fur ----------------------------------------------------------
// A coat of layered noise (patchy colour), vertical streaks (the grain of the
// fur) and a few thousand short hair strands that lean with a slowly varying
// flow, each lighter or darker than the coat and fading towards its tip.

constexpr int HairCount = 5200;
constexpr double HairMinLength = 7;     // pixels
constexpr double HairExtraLength = 13;  // pixels, the random part
constexpr double HairStep = 0.5;        // pixels between splats along a hair

// Adds `amount` to the four pixels around (x, y), weighted by nearness.
void splat(std::vector<double>& field, double x, double y, double amount) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = x - fx, ty = y - fy;
    auto add = [&](int px, int py, double weight) {
        field[wrap(py, TextureSize) * TextureSize + wrap(px, TextureSize)] += amount * weight;
    };
    add(ix, iy, (1 - tx) * (1 - ty));
    add(ix + 1, iy, tx * (1 - ty));
    add(ix, iy + 1, (1 - tx) * ty);
    add(ix + 1, iy + 1, tx * ty);
}

std::vector<double> hairStrands() {
    std::vector<double> field(TextureSize * TextureSize, 0.0);
    Random random{BearSeed};
    for (int n = 0; n < HairCount; ++n) {
        const double x0 = random.next() * TextureSize;
        const double y0 = random.next() * TextureSize;
        const double length = HairMinLength + HairExtraLength * random.next();
        const double tone = (random.next() - 0.5) * 0.9;  // darker (< 0) or lighter hair
        // Sideways lean per pixel down, shared by neighbouring hairs.
        const double lean = (valueNoise(x0, y0, 64, 64, BearSeed + 1) - 0.5) * 1.4
                          + (random.next() - 0.5) * 0.25;
        const double norm = std::sqrt(1 + lean * lean);
        const double dx = lean / norm, dy = 1 / norm;
        for (double t = 0; t < length; t += HairStep) {
            const double fade = 1 - t / length;
            splat(field, x0 + dx * t, y0 + dy * t, tone * fade * HairStep * 0.6);
        }
    }
    return field;
}

Picture makeBear() {
    const std::vector<Colour> coat = {
        {52, 30, 16}, {96, 60, 32}, {139, 92, 52}, {180, 132, 82}, {218, 180, 128}};
    const std::vector<double> strands = hairStrands();
    Picture picture;
    for (int y = 0; y < TextureSize; ++y) {
        for (int x = 0; x < TextureSize; ++x) {
            const double patches = 0.5 * valueNoise(x, y, 64, 64, BearSeed + 2)
                                 + 0.3 * valueNoise(x, y, 32, 32, BearSeed + 3)
                                 + 0.2 * valueNoise(x, y, 16, 16, BearSeed + 4);
            const double grain = 0.6 * valueNoise(x, y, 4, 32, BearSeed + 5)
                               + 0.4 * valueNoise(x, y, 2, 16, BearSeed + 6);
            const double value = 0.05 + 0.5 * patches + 0.3 * grain + strands[y * TextureSize + x];
            picture.set(x, y, gradient(coat, value));
        }
    }
    return picture;
}

// ---- Fish scales -------------------------------------------------------
// Rows of round scales, each row shifted by half a scale and overlapped by the
// row above, so that only the lower, rounded edge of each scale shows. Each
// scale is shaded from its covered root to its free edge, with a silver sheen,
// a dark rim and the shadow of the scales above it. The colour runs from a
// blue-green back (top) to a silver belly (bottom).

constexpr int ScaleSpacingX = 32;     // pixels between scale centres in a row
constexpr int ScaleSpacingY = 16;     // pixels between rows
constexpr double ScaleRadius = 17.4;  // pixels; a little over the row spacing
                                      // times sqrt(2), so scales leave no gaps
constexpr double ShadowWidth = 3;     // pixels below an overlapping edge

struct ScaleHit {
    int column = 0, row = 0;
    double u = 0, v = 0;   // position relative to the centre, in radii (v down)
    bool found = false;
};

double scaleCentreX(int column, int row) {
    return column * ScaleSpacingX + (wrap(row, 2) == 1 ? ScaleSpacingX / 2.0 : 0.0);
}

// The visible scale at (x, y): of the scales covering the point, the one in
// the topmost row (then the rightmost) lies over the others.
ScaleHit scaleAt(double x, double y) {
    ScaleHit hit;
    const int baseRow = static_cast<int>(std::floor(y / ScaleSpacingY));
    const int baseColumn = static_cast<int>(std::floor(x / ScaleSpacingX));
    for (int row = baseRow - 2; row <= baseRow + 2 && !hit.found; ++row) {
        for (int column = baseColumn + 2; column >= baseColumn - 2; --column) {
            const double u = (x - scaleCentreX(column, row)) / ScaleRadius;
            const double v = (y - row * ScaleSpacingY) / ScaleRadius;
            if (u * u + v * v < 1) {
                hit = {column, row, u, v, true};
                break;
            }
        }
    }
    return hit;
}

// Distance in pixels from (x, y) up to the nearest edge of a scale in a row
// above `row` (large when none is near).
double distanceBelowUpperEdge(double x, double y, int row) {
    double nearest = 1e9;
    const int baseColumn = static_cast<int>(std::floor(x / ScaleSpacingX));
    for (int above = row - 2; above < row; ++above) {
        for (int column = baseColumn - 2; column <= baseColumn + 2; ++column) {
            const double dx = x - scaleCentreX(column, above);
            const double dy = y - above * ScaleSpacingY;
            const double outside = std::sqrt(dx * dx + dy * dy) - ScaleRadius;
            if (outside >= 0 && outside < nearest) nearest = outside;
        }
    }
    return nearest;
}

Picture makeFish() {
    const std::vector<Colour> body = {
        {24, 70, 112}, {34, 112, 126}, {70, 150, 136}, {150, 178, 176}, {198, 206, 212}};
    const Colour silver = {236, 242, 246};
    const Colour rim = {14, 32, 48};
    const int columns = TextureSize / ScaleSpacingX, rows = TextureSize / ScaleSpacingY;
    Picture picture;
    for (int y = 0; y < TextureSize; ++y) {
        for (int x = 0; x < TextureSize; ++x) {
            const double px = x + 0.5, py = y + 0.5;  // pixel centre
            const ScaleHit scale = scaleAt(px, py);
            const uint32_t id = hash2(wrap(scale.column, columns), wrap(scale.row, rows), FishSeed);
            // Each scale's own tint: a little lighter or darker, a little
            // further along the back-to-belly gradient.
            const double shade = 0.9 + 0.2 * unitOf(id);
            const double drift = (unitOf(hash32(id)) - 0.5) * 0.12;
            const double height = static_cast<double>(y) / (TextureSize - 1);
            const double wobble = (valueNoise(x, y, 32, 32, FishSeed + 1) - 0.5) * 0.15;
            Colour colour = gradient(body, height + drift + wobble);

            const double r = std::sqrt(scale.u * scale.u + scale.v * scale.v);
            // Lighter towards the free (lower) edge where the scale lifts.
            colour = scaled(colour, shade * (0.78 + 0.3 * clamp01(scale.v)));
            // Silver sheen: a soft band part-way out on the lower half.
            const double band = clamp01(1 - (r - 0.58 > 0 ? r - 0.58 : 0.58 - r) / 0.2);
            colour = mix(colour, silver, 0.35 * band * smoothstep(clamp01(scale.v * 1.6)));
            // Dark rim along the scale's outline.
            colour = mix(colour, rim, 0.7 * smoothstep(clamp01((r - 0.8) / 0.2)));
            // Shadow cast by the overlapping scales above.
            const double below = distanceBelowUpperEdge(px, py, scale.row);
            colour = scaled(colour, 1 - 0.4 * (1 - clamp01(below / ShadowWidth)));
            // A faint fine texture so the scales do not look plastic.
            colour = scaled(colour, 0.96 + 0.08 * valueNoise(x, y, 2, 2, FishSeed + 2));
            picture.set(x, y, colour);
        }
    }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [output-folder]\n", argv[0]);
        return 2;
    }
    const std::string folder = argc == 2 ? argv[1] : ".";
    struct Output {
        const char* name;
        Picture (*make)();
    };
    const Output outputs[] = {{"bear.bmp", makeBear}, {"fish.bmp", makeFish}};
    int status = 0;
    for (const Output& output : outputs) {
        const std::string path = folder + "/" + output.name;
        if (!output.make().save(path)) {
            std::perror(("make_textures: could not write " + path).c_str());
            status = 1;
        }
    }
    return status;
}
