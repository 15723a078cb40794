// Piece meshes built as GLU builds its quadrics: the same caches of single-
// precision sines and cosines, the same strips, split into triangles as GL
// splits quad strips.
#include "draw/PieceMesh.h"

#include <algorithm>  // for: max()
#include <cmath>
#include <map>
#include <tuple>

namespace {

const double Pi = 3.14159265358979323846;  // GLU's own constant

struct Vertex {
    float position[3];
    float normal[3];
    float texcoord[2];
};

// Collects vertices, merging those that are the same in every attribute, and
// triangles, leaving out those of zero area.
class MeshBuilder {
public:
    explicit MeshBuilder(bool textured) : textured(textured) {}

    // Returns the index of a vertex equal in all eight numbers, or stores a new one. The key holds
    // the normal as given, before it is scaled to unit length, and 0 and -0 compare equal, so they
    // merge. Vertices that share a position but differ in normal or texture coordinate stay
    // separate, which keeps a box's edges sharp and a sphere's texture seam open.
    uint32_t vertex(const Vertex& v) {
        const Key key{v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1],
                      v.normal[2], v.texcoord[0], v.texcoord[1]};
        auto found = index.find(key);
        if (found != index.end()) return found->second;
        // Taken before the pushes below, while the count is still the new vertex's index: 9 floats
        // stored means vertices 0 to 2 exist and this one is 3.
        const uint32_t n = static_cast<uint32_t>(mesh.positions.size() / 3);
        double length = std::sqrt(double(v.normal[0]) * v.normal[0] + double(v.normal[1]) * v.normal[1] +
                                  double(v.normal[2]) * v.normal[2]);
        // A zero normal would divide by 0; with length 1 it is stored as zeros.
        if (!(length > 0)) length = 1;
        for (int i = 0; i < 3; ++i) {
            mesh.positions.push_back(v.position[i]);
            mesh.normals.push_back(static_cast<float>(v.normal[i] / length));
        }
        if (textured) {
            mesh.texcoords.push_back(v.texcoord[0]);
            mesh.texcoords.push_back(v.texcoord[1]);
        }
        index.emplace(key, n);
        return n;
    }

    void triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
        // Tested before vertex() is called, so a corner used only by dropped triangles never
        // enters the mesh.
        if (zeroArea(a, b, c)) return;
        // Separate declarators run in order, so new vertices are numbered a, b, c.
        const uint32_t ia = vertex(a), ib = vertex(b), ic = vertex(c);
        mesh.indices.insert(mesh.indices.end(), {ia, ib, ic});
    }

    // GL_QUAD_STRIP: quad k is v[2k], v[2k+1], v[2k+3], v[2k+2]; GL (Mesa)
    // cuts it along the diagonal from v[2k] to v[2k+3].
    void quadStrip(const std::vector<Vertex>& v) {
        // Written as k + 3 < size because size - 3 would wrap round for a short strip. Ten
        // vertices (4 slices) give k = 0, 2, 4, 6: four quads, eight triangles.
        for (size_t k = 0; k + 3 < v.size(); k += 2) {
            triangle(v[k], v[k + 1], v[k + 3]);
            triangle(v[k], v[k + 3], v[k + 2]);
        }
    }

    // GL_TRIANGLE_FAN: v[0] is the centre.
    void fan(const std::vector<Vertex>& v) {
        for (size_t k = 1; k + 1 < v.size(); ++k) triangle(v[0], v[k], v[k + 1]);
    }

    // Moves the mesh out while `index` still describes it, so this must be the last call on a
    // builder.
    PieceMesh take() { return std::move(mesh); }

private:
    using Key = std::tuple<float, float, float, float, float, float, float, float>;

    // The cross product of two edges, in double, compared with exactly 0: a thin triangle is kept,
    // and one with two coinciding corners goes. The callers therefore have to make collapsed
    // points exactly equal, as sphereMesh() does at its poles.
    static bool zeroArea(const Vertex& a, const Vertex& b, const Vertex& c) {
        double u[3], w[3];
        for (int i = 0; i < 3; ++i) {
            u[i] = double(b.position[i]) - a.position[i];
            w[i] = double(c.position[i]) - a.position[i];
        }
        const double n0 = u[1] * w[2] - u[2] * w[1];
        const double n1 = u[2] * w[0] - u[0] * w[2];
        const double n2 = u[0] * w[1] - u[1] * w[0];
        return n0 == 0 && n1 == 0 && n2 == 0;
    }

    bool textured;
    PieceMesh mesh;
    std::map<Key, uint32_t> index;
};

Vertex makeVertex(float x, float y, float z, float nx, float ny, float nz, float s, float t) {
    return Vertex{{x, y, z}, {nx, ny, nz}, {s, t}};
}

// The slice angles' sines and cosines, as GLU caches them: the angle rounded
// to single precision, its sine and cosine too, and the last slice the first.
void sliceCache(int slices, std::vector<float>& sines, std::vector<float>& cosines) {
    sines.assign(static_cast<size_t>(slices) + 1, 0.0f);
    cosines.assign(static_cast<size_t>(slices) + 1, 0.0f);
    for (int i = 0; i < slices; ++i) {
        const float angle = static_cast<float>(2 * Pi * i / slices);
        sines[i] = static_cast<float>(std::sin(angle));
        cosines[i] = static_cast<float>(std::cos(angle));
    }
    // Copied rather than computed, since the sine of a rounded full turn is not exactly 0 and the
    // surface would not close.
    sines[slices] = sines[0];
    cosines[slices] = cosines[0];
}

// Adds a full disk at height z: a fan about the centre, then loops - 1 rings around it. With outer
// = 2 and loops = 4 the fan reaches radius 0.5 and the strips run 2 to 1.5, 1.5 to 1 and 1 to 0.5.
// With one loop the fan is the whole disk.
void addDisk(MeshBuilder& builder, float outer, int slices, int loops, bool outside, float z) {
    std::vector<float> sines(static_cast<size_t>(slices) + 1), cosines(static_cast<size_t>(slices) + 1);
    for (int i = 0; i <= slices; ++i) {
        // Not taken from sliceCache(): the product is formed in another order here and may round
        // to a different float.
        const float angle = static_cast<float>((Pi * 360.0 / 180.0) * i / slices);
        sines[i] = static_cast<float>(std::sin(angle));
        cosines[i] = static_cast<float>(std::cos(angle));
    }
    sines[slices] = sines[0];
    cosines[slices] = cosines[0];
    const float nz = outside ? 1.0f : -1.0f;
    const float delta = outer;  // the inner radius is 0
    // The angle starts at +y and turns towards +x, which is clockwise seen from +z. Texture
    // coordinates are centred on 0.5, and `tex` is at most 0.5, so the image's inscribed circle
    // covers the disk. Slice 0 and the last slice agree in every attribute and merge.
    auto ringVertex = [&](float radius, float tex, int i) {
        return makeVertex(radius * sines[i], radius * cosines[i], z, 0, 0, nz, tex * sines[i] + 0.5f,
                          tex * cosines[i] + 0.5f);
    };

    // The innermost loop is a fan about the centre.
    std::vector<Vertex> fan{makeVertex(0, 0, z, 0, 0, nz, 0.5f, 0.5f)};
    {
        // The same expression as `high` in the last strip below, so the fan's rim and that strip's
        // inner ring are equal to the bit and share vertices.
        const float radius = outer - delta * (static_cast<float>(loops - 1) / loops);
        const float tex = radius / outer / 2;
        // Slices run clockwise from above, so a disk facing +z takes them backwards to come out
        // counter-clockwise; one facing -z takes them forwards.
        if (outside)
            for (int i = slices; i >= 0; --i) fan.push_back(ringVertex(radius, tex, i));
        else
            for (int i = 0; i <= slices; ++i) fan.push_back(ringVertex(radius, tex, i));
    }
    builder.fan(fan);
    for (int j = 0; j < loops - 1; ++j) {
        const float low = outer - delta * (static_cast<float>(j) / loops);
        const float high = outer - delta * (static_cast<float>(j + 1) / loops);
        const float texLow = low / outer / 2, texHigh = high / outer / 2;
        std::vector<Vertex> strip;
        for (int i = 0; i <= slices; ++i) {
            const Vertex a = ringVertex(low, texLow, i), b = ringVertex(high, texHigh, i);
            // The order within each pair sets the winding: outer first faces +z, inner first faces
            // -z.
            if (outside) {
                strip.push_back(a);
                strip.push_back(b);
            } else {
                strip.push_back(b);
                strip.push_back(a);
            }
        }
        builder.quadStrip(strip);
    }
}

}  // namespace

// Builds the sphere from +z (j = 0) down to -z in one strip per stack. Each pole stack keeps one
// triangle per slice and the others two, so 4 divisions give 4 + 8 + 8 + 4 = 24 triangles.
PieceMesh sphereMesh(double r, int divisions) {
    const int slices = divisions, stacks = divisions;
    const float radius = static_cast<float>(r);
    std::vector<float> sines, cosines;
    sliceCache(slices, sines, cosines);
    // Per stack: the ring's radius and height, and its normal's parts.
    std::vector<float> ringSin(static_cast<size_t>(stacks) + 1), ringCos(ringSin.size());
    std::vector<float> normalSin(ringSin.size()), normalCos(ringSin.size());
    for (int j = 0; j <= stacks; ++j) {
        const float angle = static_cast<float>(Pi * j / stacks);
        normalSin[j] = static_cast<float>(std::sin(angle));
        normalCos[j] = static_cast<float>(std::cos(angle));
        ringSin[j] = static_cast<float>(radius * std::sin(angle));
        ringCos[j] = static_cast<float>(radius * std::cos(angle));
    }
    ringSin[0] = 0;  // the poles are points
    // The sine of pi rounded to a float is not 0. Without this the south pole would be a tiny
    // ring, and its slivers would pass the zero-area test.
    ringSin[stacks] = 0;

    // Vertex of slice i on ring j. Neighbouring strips call it with the same arguments for their
    // common ring, so those vertices merge. At the seam s is 1 for i = 0 and 0 for the last slice,
    // so the two stay apart.
    auto at = [&](int i, int j) {
        return makeVertex(ringSin[j] * sines[i], ringSin[j] * cosines[i], ringCos[j],
                          sines[i] * normalSin[j], cosines[i] * normalSin[j], normalCos[j],
                          1 - static_cast<float>(i) / slices, 1 - static_cast<float>(j) / stacks);
    };
    MeshBuilder builder(true);
    for (int j = 0; j < stacks; ++j) {
        std::vector<Vertex> strip;
        for (int i = 0; i <= slices; ++i) {
            // The lower ring goes first, so that the triangles face outwards.
            strip.push_back(at(i, j + 1));
            strip.push_back(at(i, j));
        }
        builder.quadStrip(strip);
    }
    return builder.take();
}

PieceMesh cylinderMesh(double h, double r1, double r2, int divisions) {
    const int slices = divisions, stacks = divisions;
    const float base = static_cast<float>(r1), top = static_cast<float>(r2), height = static_cast<float>(h);
    MeshBuilder builder(true);
    const float deltaRadius = base - top;
    // The wall's length along its slope, which makes the normal a unit vector. For h = 4, r1 = 3,
    // r2 = 0 it is 5: the normal has 3 / 5 = 0.6 along z and 4 / 5 = 0.8 across, tilted up because
    // the cone narrows upwards.
    const float length = static_cast<float>(std::sqrt(deltaRadius * deltaRadius + height * height));
    // Zero only when the height is 0 and the radii are equal: the wall has no surface and its
    // normal would be 0 / 0. The caps are still added.
    if (length != 0) {
        const float zNormal = deltaRadius / length;
        const float xyRatio = height / length;
        std::vector<float> sines, cosines;
        sliceCache(slices, sines, cosines);
        for (int j = 0; j < stacks; ++j) {
            const float zLow = j * height / stacks;
            const float zHigh = (j + 1) * height / stacks;
            const float low = base - deltaRadius * (static_cast<float>(j) / stacks);
            // The next stack's `low` is this same expression, so the rings merge. When r2 is 0 the
            // last one comes out as exactly 0, and the triangles collapsed at the tip are dropped.
            const float high = base - deltaRadius * (static_cast<float>(j + 1) / stacks);
            std::vector<Vertex> strip;
            for (int i = 0; i <= slices; ++i) {
                const float nx = xyRatio * sines[i], ny = xyRatio * cosines[i];
                const float s = 1 - static_cast<float>(i) / slices;
                strip.push_back(makeVertex(low * sines[i], low * cosines[i], zLow, nx, ny, zNormal, s,
                                           static_cast<float>(j) / stacks));
                strip.push_back(makeVertex(high * sines[i], high * cosines[i], zHigh, nx, ny, zNormal, s,
                                           static_cast<float>(j + 1) / stacks));
            }
            builder.quadStrip(strip);
        }
    }
    // For h > 0 the wall's normals point partly sideways and the cap's straight along z, so rim
    // vertices are stored once for each.
    if (r1 > 0) addDisk(builder, base, slices, divisions, false, 0.0f);
    if (r2 > 0) addDisk(builder, top, slices, divisions, true, height);
    return builder.take();
}

PieceMesh diskMesh(double r, int divisions, bool facingUp) {
    MeshBuilder builder(true);
    addDisk(builder, static_cast<float>(r), divisions, divisions, facingUp, 0.0f);
    return builder.take();
}

// Each corner entry is 0 or 1 and selects the near or far end of that side. The header's extern
// declaration gives this const table external linkage; a const array is otherwise private to its
// file.
const BoxFace boxFaces[6] = {
    {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
    {{0, -1, 0}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}},
    {{-1, 0, 0}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},
    {{0, 0, 1}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
    {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
    {{1, 0, 0}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
};

// Scales the unit corners: for sides 2, 3, 4 corner (1,0,1) becomes (2,0,4). Faces do not share
// vertices because their normals differ, so a full box has 24 vertices and 12 triangles. A side of
// 0 drops the four faces it flattens.
PieceMesh boxMesh(double x, double y, double z) {
    const float scale[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    MeshBuilder builder(false);
    for (const BoxFace& face : boxFaces) {
        Vertex v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = makeVertex(face.corners[k][0] * scale[0], face.corners[k][1] * scale[1],
                              face.corners[k][2] * scale[2], static_cast<float>(face.normal[0]),
                              static_cast<float>(face.normal[1]), static_cast<float>(face.normal[2]), 0, 0);
        // GL_QUADS: GL (Mesa) cuts along the diagonal from v[1] to v[3].
        builder.triangle(v[0], v[1], v[3]);
        builder.triangle(v[1], v[2], v[3]);
    }
    return builder.take();
}

// For (0,0,0), (2,0,0), (0,3,0) this is (2,0,0) x (0,3,0) = (0,0,6), twice the area of 3.
Vector3 triangleNormal(const double* p) {
    return cross(Vector3(p[3], p[4], p[5]) - Vector3(p[0], p[1], p[2]),
                 Vector3(p[6], p[7], p[8]) - Vector3(p[0], p[1], p[2]));
}

// The builder scales the normal to unit length. Points that are collinear once rounded to floats
// give an empty mesh.
PieceMesh triangleMesh(const double* p) {
    // The normal u x v, as the drawer gives it (left unnormalised there).
    const Vector3 n = triangleNormal(p);
    const float nf[3] = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
    MeshBuilder builder(false);
    Vertex v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = makeVertex(static_cast<float>(p[3 * k]), static_cast<float>(p[3 * k + 1]),
                          static_cast<float>(p[3 * k + 2]), nf[0], nf[1], nf[2], 0, 0);
    builder.triangle(v[0], v[1], v[2]);
    return builder.take();
}

// `size` holds the radius for a sphere, three sides for a box, height then r1 then r2 for a
// cylinder, and nine coordinates for a triangle. Boxes and triangles ignore `divisions`.
PieceMesh pieceMesh(PieceShape shape, const double* size, int divisions) {
    switch (shape) {
    case PieceShape::Sphere: return sphereMesh(size[0], divisions);
    case PieceShape::Box: return boxMesh(size[0], size[1], size[2]);
    case PieceShape::Cylinder: return cylinderMesh(size[0], size[1], size[2], divisions);
    case PieceShape::Triangle: break;
    }
    return triangleMesh(size);
}

namespace {

// The factor that takes `from` to `to` along one axis: 1 when both are 0;
// none when only `from` is.
bool axisFactor(double from, double to, double& factor) {
    if (from == 0) {
        factor = 1;
        return to == 0;
    }
    factor = to / from;
    // Rejects a quotient that overflows because `from` is tiny. A `to` of 0 passes with factor 0,
    // which flattens the piece.
    return std::isfinite(factor);
}

// The radii (r1, r2) -> (t1, t2) as one factor, when the taper stays: the
// second radius within 1e-9 of the first's factor times its old value.
bool radialFactor(double r1, double r2, double t1, double t2, double& factor) {
    // A cone may have r1 = 0, so the factor comes from whichever radius is not 0 and the other is
    // checked against it. (2,1) to (4,2) gives 2 and passes; (2,1) to (4,3) fails, as 3 is not 2 *
    // 1.
    const bool fromFirst = r1 != 0;
    if (!axisFactor(fromFirst ? r1 : r2, fromFirst ? t1 : t2, factor)) return false;
    const double other = fromFirst ? r2 : r1, otherTo = fromFirst ? t2 : t1;
    // Must be <= and not <, so that radii which are all 0 pass.
    return std::fabs(otherTo - factor * other) <= 1e-9 * std::max(std::fabs(t1), std::fabs(t2));
}

// The affine map taking triangle p onto triangle q: edges onto edges, the
// unit normal onto the unit normal.
bool triangleMap(const double* p, const double* q, Matrix4& map) {
    const Vector3 p0(p[0], p[1], p[2]), q0(q[0], q[1], q[2]);
    const Vector3 n = triangleNormal(p), m = triangleNormal(q);
    // A flat source has dependent edges and no normal, so there is nothing to invert.
    if (!(length(n) > 0)) return false;
    // A flat target gets a zero third column, so the map is singular instead of undefined.
    const Vector3 unitM = length(m) > 0 ? normalized(m) : Vector3();
    Matrix4 source, target;  // columns: the two edges and the unit normal
    const Vector3 sourceColumns[3] = {Vector3(p[3], p[4], p[5]) - p0, Vector3(p[6], p[7], p[8]) - p0, normalized(n)};
    const Vector3 targetColumns[3] = {Vector3(q[3], q[4], q[5]) - q0, Vector3(q[6], q[7], q[8]) - q0, unitM};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            source(r, c) = sourceColumns[c][r];
            target(r, c) = targetColumns[c][r];
        }
    Matrix4 inverse;
    if (!source.invertAffine(inverse)) return false;
    // Undoing `source` turns each source column into an axis, and `target` turns that axis into
    // the matching target column.
    Matrix4 linear = target * inverse;
    // Chosen so that p0 lands on q0; the edges then carry the other two points. Along one axis
    // with linear factor 2, p0 = 1 and q0 = 5, the offset is 5 - 2 = 3, and 2 * 1 + 3 = 5.
    const Vector3 moved = q0 - linear.transformDirection(p0);
    for (int r = 0; r < 3; ++r) linear(r, 3) = moved[r];
    map = linear;
    return map.isFinite();
}

}  // namespace

// Callers may use `map` only when this returns true.
bool reshapingMap(PieceShape shape, const double* from, const double* to, Matrix4& map) {
    double x = 1, y = 1, z = 1;
    switch (shape) {
    case PieceShape::Sphere:
        if (!axisFactor(from[0], to[0], x)) return false;
        y = z = x;
        break;
    case PieceShape::Box:
        if (!axisFactor(from[0], to[0], x) || !axisFactor(from[1], to[1], y) || !axisFactor(from[2], to[2], z))
            return false;
        break;
    case PieceShape::Cylinder:  // along z from 0 to h; radii across
        // Size 0 is the height, so it scales z, and the radii share one factor for x and y:
        // {4,2,1} to {6,4,2} gives z = 1.5 and x = y = 2.
        if (!axisFactor(from[0], to[0], z) || !radialFactor(from[1], from[2], to[1], to[2], x)) return false;
        y = x;
        break;
    case PieceShape::Triangle: return triangleMap(from, to, map);
    }
    // No translation is needed: a sphere's centre, a box's corner and a cylinder's base centre all
    // sit at the origin, which a scale leaves in place.
    map = Matrix4::scaling(x, y, z);
    return true;
}

void appendMesh(PieceMesh& mesh, const PieceMesh& other) {
    // Counted before the positions grow. Appended to 24 vertices, the other mesh's index 0 becomes
    // 24. `mesh` and `other` must be different objects, since the inserts read one while growing
    // the other.
    const uint32_t base = static_cast<uint32_t>(mesh.vertexCount());
    mesh.positions.insert(mesh.positions.end(), other.positions.begin(), other.positions.end());
    mesh.normals.insert(mesh.normals.end(), other.normals.begin(), other.normals.end());
    mesh.texcoords.insert(mesh.texcoords.end(), other.texcoords.begin(), other.texcoords.end());
    for (uint32_t i : other.indices) mesh.indices.push_back(base + i);
}
