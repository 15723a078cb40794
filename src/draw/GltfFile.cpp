// The glTF writer: node tree from the joints, meshes and materials from the
// pieces, the animation from the frames, all gathered into one binary buffer
// and written as a .glb by tinygltf.
#include "draw/GltfFile.h"

#include "draw/PieceMesh.h"
#include "draw/Textures.h"
#include "draw/TinyGltf.h"
#include "image/AtomicFile.h"
#include "image/Png.h"


#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <tuple>

namespace {

// ---------------------------------------------------------------- placements

// An affine placement: the linear part (rows) and the translation.
struct Affine {
    double a[3][3];
    double t[3];

    static Affine identity() {
        Affine m{};
        for (int i = 0; i < 3; ++i) m.a[i][i] = 1;
        return m;
    }
    static Affine fromColumnMajor(const double* m) {
        Affine x;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) x.a[r][c] = m[4 * c + r];
            x.t[r] = m[12 + r];
        }
        return x;
    }
};

Affine operator*(const Affine& p, const Affine& q) {
    Affine m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m.a[r][c] = p.a[r][0] * q.a[0][c] + p.a[r][1] * q.a[1][c] + p.a[r][2] * q.a[2][c];
        m.t[r] = p.a[r][0] * q.t[0] + p.a[r][1] * q.t[1] + p.a[r][2] * q.t[2] + p.t[r];
    }
    return m;
}

double determinant(const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// The inverse placement; a singular one (a piece scaled to nothing) gives
// the identity, which leaves its children where their own matrices put them.
Affine inverse(const Affine& m) {
    const double det = determinant(m.a);
    if (!(std::fabs(det) > 1e-300)) return Affine::identity();
    Affine x;
    const auto& a = m.a;
    x.a[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    x.a[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    x.a[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    x.a[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    x.a[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    x.a[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    x.a[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    x.a[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    x.a[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    for (int r = 0; r < 3; ++r) x.t[r] = -(x.a[r][0] * m.t[0] + x.a[r][1] * m.t[1] + x.a[r][2] * m.t[2]);
    return x;
}

struct Trs {
    double t[3] = {0, 0, 0};
    double q[4] = {0, 0, 0, 1};  // x, y, z, w
    double s[3] = {1, 1, 1};
};

// The unit quaternion of a rotation matrix (rows).
void quaternionOf(const double r[3][3], double q[4]) {
    const double trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > 0) {
        const double k = 0.5 / std::sqrt(trace + 1.0);
        q[3] = 0.25 / k;
        q[0] = (r[2][1] - r[1][2]) * k;
        q[1] = (r[0][2] - r[2][0]) * k;
        q[2] = (r[1][0] - r[0][1]) * k;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double k = 2.0 * std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]);
        q[3] = (r[2][1] - r[1][2]) / k;
        q[0] = 0.25 * k;
        q[1] = (r[0][1] + r[1][0]) / k;
        q[2] = (r[0][2] + r[2][0]) / k;
    } else if (r[1][1] > r[2][2]) {
        const double k = 2.0 * std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]);
        q[3] = (r[0][2] - r[2][0]) / k;
        q[0] = (r[0][1] + r[1][0]) / k;
        q[1] = 0.25 * k;
        q[2] = (r[1][2] + r[2][1]) / k;
    } else {
        const double k = 2.0 * std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]);
        q[3] = (r[1][0] - r[0][1]) / k;
        q[0] = (r[0][2] + r[2][0]) / k;
        q[1] = (r[1][2] + r[2][1]) / k;
        q[2] = 0.25 * k;
    }
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; ++i) q[i] /= n;
}

// A placement as translation, rotation and scale: its columns' lengths are
// the scale (the first one negative for a mirror), and what remains must be
// a rotation. Relative tolerance 1e-6: the GL matrices hold doubles.
bool decompose(const Affine& m, Trs& out) {
    Trs trs;
    double r[3][3];
    for (int c = 0; c < 3; ++c) {
        const double length = std::sqrt(m.a[0][c] * m.a[0][c] + m.a[1][c] * m.a[1][c] + m.a[2][c] * m.a[2][c]);
        if (!(length > 1e-12) || !std::isfinite(length)) return false;
        trs.s[c] = length;
    }
    if (determinant(m.a) < 0) trs.s[0] = -trs.s[0];
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) r[row][c] = m.a[row][c] / trs.s[c];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double dot = r[0][i] * r[0][j] + r[1][i] * r[1][j] + r[2][i] * r[2][j];
            if (std::fabs(dot - (i == j ? 1.0 : 0.0)) > 1e-6) return false;
        }
    quaternionOf(r, trs.q);
    for (int i = 0; i < 3; ++i) trs.t[i] = m.t[i];
    out = trs;
    return true;
}

// Eigenvectors (columns of v) and eigenvalues of a symmetric 3x3 matrix, by
// Jacobi rotations.
void symmetricEigen(double s[3][3], double v[3][3], double values[3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) v[i][j] = i == j ? 1 : 0;
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = std::fabs(s[0][1]) + std::fabs(s[0][2]) + std::fabs(s[1][2]);
        if (off < 1e-30) break;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q) {
                if (std::fabs(s[p][q]) < 1e-300) continue;
                const double theta = (s[q][q] - s[p][p]) / (2 * s[p][q]);
                const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), sn = t * c;
                for (int k = 0; k < 3; ++k) {  // s = J^T s J
                    const double skp = s[k][p], skq = s[k][q];
                    s[k][p] = c * skp - sn * skq;
                    s[k][q] = sn * skp + c * skq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double spk = s[p][k], sqk = s[q][k];
                    s[p][k] = c * spk - sn * sqk;
                    s[q][k] = sn * spk + c * sqk;
                }
                for (int k = 0; k < 3; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - sn * vkq;
                    v[k][q] = sn * vkp + c * vkq;
                }
            }
    }
    for (int i = 0; i < 3; ++i) values[i] = s[i][i];
}

// A placement that is not a translation, rotation and scale, as two that
// are: m = outer * inner, with outer = T * U * S and inner = V^T from the
// singular value decomposition of m's linear part, U S V^T.
bool splitPlacement(const Affine& m, Trs& outer, Trs& inner) {
    double ata[3][3], v[3][3], values[3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ata[i][j] = m.a[0][i] * m.a[0][j] + m.a[1][i] * m.a[1][j] + m.a[2][i] * m.a[2][j];
    symmetricEigen(ata, v, values);
    if (determinant(v) < 0)
        for (int k = 0; k < 3; ++k) v[k][2] = -v[k][2];
    Affine u = Affine::identity(), vt = Affine::identity();
    double sigma[3];
    for (int c = 0; c < 3; ++c) {
        sigma[c] = std::sqrt(std::max(values[c], 0.0));
        if (!(sigma[c] > 1e-12)) return false;
        for (int r = 0; r < 3; ++r) {
            u.a[r][c] = (m.a[r][0] * v[0][c] + m.a[r][1] * v[1][c] + m.a[r][2] * v[2][c]) / sigma[c];
            vt.a[c][r] = v[r][c];
        }
    }
    if (determinant(u.a) < 0) {  // a mirror: into the scale
        sigma[2] = -sigma[2];
        for (int r = 0; r < 3; ++r) u.a[r][2] = -u.a[r][2];
    }
    Affine outerMatrix = u;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) outerMatrix.a[r][c] *= std::fabs(sigma[c]);
        outerMatrix.t[r] = m.t[r];
    }
    if (sigma[2] < 0)
        for (int r = 0; r < 3; ++r) outerMatrix.a[r][2] = -outerMatrix.a[r][2];
    Trs o, i;
    if (!decompose(outerMatrix, o) || !decompose(vt, i)) return false;
    outer = o;
    inner = i;
    return true;
}

// ---------------------------------------------------------------- the binary buffer

class BinaryBuffer {
public:
    explicit BinaryBuffer(tinygltf::Model& model) : model(model) {}

    int view(const void* data, size_t size, int target) {
        while (bytes.size() % 4) bytes.push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = bytes.size();
        v.byteLength = size;
        v.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + size);
        model.bufferViews.push_back(v);
        return static_cast<int>(model.bufferViews.size()) - 1;
    }

    // A float accessor of `components` numbers an element; with min and max.
    int floats(const std::vector<float>& data, int type, int components, int target, bool bounds) {
        for (float x : data)
            if (!std::isfinite(x)) nonFinite = true;
        tinygltf::Accessor a;
        a.bufferView = view(data.data(), data.size() * sizeof(float), target);
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.type = type;
        a.count = data.size() / static_cast<size_t>(components);
        if (bounds) {
            a.minValues.assign(static_cast<size_t>(components), 0);
            a.maxValues.assign(static_cast<size_t>(components), 0);
            for (size_t i = 0; i < a.count; ++i)
                for (int c = 0; c < components; ++c) {
                    const double x = data[i * static_cast<size_t>(components) + static_cast<size_t>(c)];
                    if (i == 0 || x < a.minValues[c]) a.minValues[c] = x;
                    if (i == 0 || x > a.maxValues[c]) a.maxValues[c] = x;
                }
        }
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size()) - 1;
    }

    int indices(const std::vector<uint32_t>& data, size_t vertexCount) {
        tinygltf::Accessor a;
        if (vertexCount <= 0xFFFF) {
            std::vector<uint16_t> shorts(data.begin(), data.end());
            a.bufferView = view(shorts.data(), shorts.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        } else {
            a.bufferView = view(data.data(), data.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        }
        a.type = TINYGLTF_TYPE_SCALAR;
        a.count = data.size();
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size()) - 1;
    }

    bool nonFinite = false;  // a number that glTF cannot hold was stored

    void finish() {
        while (bytes.size() % 4) bytes.push_back(0);
        tinygltf::Buffer buffer;
        buffer.data = std::move(bytes);
        model.buffers.push_back(std::move(buffer));
    }

private:
    tinygltf::Model& model;
    std::vector<unsigned char> bytes;
};

// ---------------------------------------------------------------- the scene's parts

const char* shapeName(PieceShape shape) {
    switch (shape) {
    case PieceShape::Sphere: return "sphere";
    case PieceShape::Box: return "box";
    case PieceShape::Cylinder: return "cylinder";
    case PieceShape::Triangle: break;
    }
    return "triangle";
}

int sizeCount(PieceShape shape) {
    switch (shape) {
    case PieceShape::Sphere: return 1;
    case PieceShape::Triangle: return 9;
    default: return 3;
    }
}

std::vector<double> doubles(std::initializer_list<double> list) { return std::vector<double>(list); }

// A node of the file before it becomes one: its placement in each frame.
struct NodePlan {
    std::string name;
    int parent = -1;          // index in the plan; -1: a root of the scene
    std::vector<Affine> local;  // per frame
    int mesh = -1;
    // Filled when placed: the placement's parts per frame and, for a node
    // split in two, the inner node's.
    std::vector<Trs> trs, innerTrs;
    bool split = false;
};

class GlbBuilder {
public:
    GlbBuilder(const GltfScene& scene, std::string& problem, int& error)
        : scene(scene), problem(problem), error(error), buffer(model) {}

    bool build(std::string& glb) {
        error = EINVAL;
        if (scene.frames.empty()) return fail("nothing was recorded");
        const SceneRecording& first = scene.frames.front();
        for (const SceneRecording& frame : scene.frames)
            if (!frame.sameStructure(first))
                return fail("the scene's joints or pieces differ between frames of the animation");
        if (scene.frames.size() > 1) {
            if (scene.times.size() != scene.frames.size()) return fail("one time per frame is needed");
            for (size_t i = 1; i < scene.times.size(); ++i)
                if (!(scene.times[i] > scene.times[i - 1])) return fail("the frames' times do not increase");
        }

        model.asset.version = "2.0";
        model.asset.generator = scene.generator;
        planNodes();
        placeNodes();
        tinygltf::Scene root;
        root.name = "Armaton";
        emitNodes(root);
        addCamera(root);
        addLights(root);
        if (scene.frames.size() > 1) addAnimation();
        if (buffer.nonFinite || !finitePlacements()) {
            error = EDOM;
            return fail("the pose is too extreme: some placements or vertices are not finite numbers");
        }
        buffer.finish();
        model.scenes.push_back(root);
        model.defaultScene = 0;

        std::ostringstream out;
        tinygltf::TinyGLTF writer;
        if (!writer.WriteGltfSceneToStream(&model, out, false, true)) return fail("the glTF writer failed");
        glb = out.str();
        return true;
    }

private:
    bool fail(const std::string& why) {
        problem = why;
        return false;
    }

    bool finitePlacements() const {
        auto finite = [](const Trs& trs) {
            for (int i = 0; i < 3; ++i)
                if (!std::isfinite(trs.t[i]) || !std::isfinite(trs.s[i])) return false;
            for (int i = 0; i < 4; ++i)
                if (!std::isfinite(trs.q[i])) return false;
            return true;
        };
        for (const NodePlan& node : plan)
            for (const std::vector<Trs>* track : {&node.trs, &node.innerTrs})
                for (const Trs& trs : *track)
                    if (!finite(trs)) return false;
        for (double x : scene.camera.world)
            if (!std::isfinite(x)) return false;
        return true;
    }

    // Joints become nodes placed relative to their parent joint, pieces
    // nodes placed relative to their joint, in every frame.
    void planNodes() {
        const SceneRecording& first = scene.frames.front();
        const size_t jointCount = first.joints.size();
        for (size_t j = 0; j < jointCount; ++j) {
            NodePlan node;
            node.name = first.joints[j].name;
            node.parent = first.joints[j].parent;
            plan.push_back(node);
        }
        for (size_t p = 0; p < first.pieces.size(); ++p) {
            const RecordedPiece& piece = first.pieces[p];
            NodePlan node;
            char name[64];
            std::snprintf(name, sizeof name, "%s %03zu", shapeName(piece.shape), p);
            node.name = name;
            node.parent = piece.joint;
            node.mesh = meshFor(piece);
            plan.push_back(node);
        }
        for (const SceneRecording& frame : scene.frames) {
            std::vector<Affine> jointWorld;
            std::vector<Affine> jointInverse;
            for (size_t j = 0; j < jointCount; ++j) {
                jointWorld.push_back(Affine::fromColumnMajor(frame.joints[j].matrix.m));
                jointInverse.push_back(inverse(jointWorld.back()));
            }
            for (size_t j = 0; j < jointCount; ++j) {
                const int parent = frame.joints[j].parent;
                plan[j].local.push_back(parent < 0 ? jointWorld[j] : jointInverse[static_cast<size_t>(parent)] * jointWorld[j]);
            }
            for (size_t p = 0; p < frame.pieces.size(); ++p) {
                const Affine world = Affine::fromColumnMajor(frame.pieces[p].matrix.m);
                const int joint = frame.pieces[p].joint;
                plan[jointCount + p].local.push_back(joint < 0 ? world : jointInverse[static_cast<size_t>(joint)] * world);
            }
        }
    }

    // Every node's placement as translation, rotation and scale in every
    // frame; a node that is not one in some frame is split in all of them.
    void placeNodes() {
        for (NodePlan& node : plan) {
            node.trs.resize(node.local.size());
            bool plain = true;
            for (size_t f = 0; f < node.local.size() && plain; ++f) plain = decompose(node.local[f], node.trs[f]);
            if (plain) continue;
            node.split = true;
            node.innerTrs.resize(node.local.size());
            for (size_t f = 0; f < node.local.size(); ++f)
                if (!splitPlacement(node.local[f], node.trs[f], node.innerTrs[f])) {
                    node.trs[f] = Trs();  // a placement scaled to nothing: left where its parent is
                    node.innerTrs[f] = Trs();
                }
        }
        // A quaternion and its negation are the same turn: each frame's is
        // taken on the side of the one before, so the turn between samples
        // is the short way round.
        for (NodePlan& node : plan)
            for (std::vector<Trs>* track : {&node.trs, &node.innerTrs})
                for (size_t f = 1; f < track->size(); ++f) {
                    double* q = (*track)[f].q;
                    const double* p = (*track)[f - 1].q;
                    if (q[0] * p[0] + q[1] * p[1] + q[2] * p[2] + q[3] * p[3] < 0)
                        for (int i = 0; i < 4; ++i) q[i] = -q[i];
                }
    }

    // A node's placement, its parts left out where they are the identity to
    // within rounding (1e-12 of a unit, 1e-9 of a scale or a quaternion part).
    static void setPlacement(tinygltf::Node& node, Trs trs) {
        for (double& t : trs.t)
            if (std::fabs(t) < 1e-12) t = 0;
        for (double& s : trs.s)
            if (std::fabs(s - 1) < 1e-9) s = 1;
        if (std::fabs(trs.q[0]) < 1e-9 && std::fabs(trs.q[1]) < 1e-9 && std::fabs(trs.q[2]) < 1e-9) {
            trs.q[0] = trs.q[1] = trs.q[2] = 0;
            trs.q[3] = 1;
        }
        const bool moved = trs.t[0] != 0 || trs.t[1] != 0 || trs.t[2] != 0;
        const bool turned = trs.q[0] != 0 || trs.q[1] != 0 || trs.q[2] != 0 || trs.q[3] != 1;
        const bool scaled = trs.s[0] != 1 || trs.s[1] != 1 || trs.s[2] != 1;
        if (moved) node.translation = doubles({trs.t[0], trs.t[1], trs.t[2]});
        if (turned) node.rotation = doubles({trs.q[0], trs.q[1], trs.q[2], trs.q[3]});
        if (scaled) node.scale = doubles({trs.s[0], trs.s[1], trs.s[2]});
    }

    void emitNodes(tinygltf::Scene& root) {
        // Nodes in plan order; a split node's inner node right after it.
        nodeIndex.assign(plan.size(), -1);
        innerIndex.assign(plan.size(), -1);
        for (size_t i = 0; i < plan.size(); ++i) {
            const NodePlan& p = plan[i];
            tinygltf::Node node;
            node.name = p.name;
            setPlacement(node, p.trs.front());
            nodeIndex[i] = static_cast<int>(model.nodes.size());
            model.nodes.push_back(node);
            if (p.split) {
                tinygltf::Node inner;
                inner.name = p.name + " (turn)";
                setPlacement(inner, p.innerTrs.front());
                innerIndex[i] = static_cast<int>(model.nodes.size());
                model.nodes[static_cast<size_t>(nodeIndex[i])].children.push_back(innerIndex[i]);
                model.nodes.push_back(inner);
            }
            const int carrier = p.split ? innerIndex[i] : nodeIndex[i];
            if (p.mesh >= 0) model.nodes[static_cast<size_t>(carrier)].mesh = p.mesh;
            if (p.parent < 0) {
                root.nodes.push_back(nodeIndex[i]);
            } else {
                const size_t parent = static_cast<size_t>(p.parent);
                const int holder = plan[parent].split ? innerIndex[parent] : nodeIndex[parent];
                model.nodes[static_cast<size_t>(holder)].children.push_back(nodeIndex[i]);
            }
        }
    }

    // ---- meshes and materials

    int materialFor(const RecordedPiece& piece) {
        const char* file = textureFileName(piece.texture);
        const int texture = textureFor(file ? file : "");
        const auto key = std::make_tuple(piece.diffuse[0], piece.diffuse[1], piece.diffuse[2], texture);
        auto found = materials.find(key);
        if (found != materials.end()) return found->second;
        tinygltf::Material m;
        char name[96];
        std::snprintf(name, sizeof name, "diffuse %g %g %g%s%s", static_cast<double>(piece.diffuse[0]),
                      static_cast<double>(piece.diffuse[1]), static_cast<double>(piece.diffuse[2]),
                      texture >= 0 ? " " : "", texture >= 0 ? file : "");
        m.name = name;
        m.pbrMetallicRoughness.baseColorFactor =
            doubles({piece.diffuse[0], piece.diffuse[1], piece.diffuse[2], 1.0});
        m.pbrMetallicRoughness.metallicFactor = 0.0;
        m.pbrMetallicRoughness.roughnessFactor = 1.0;
        if (texture >= 0) m.pbrMetallicRoughness.baseColorTexture.index = texture;
        // The view draws both sides of every surface: the fins are single triangles.
        m.doubleSided = true;
        model.materials.push_back(m);
        const int index = static_cast<int>(model.materials.size()) - 1;
        materials.emplace(key, index);
        return index;
    }

    // The texture of an image file: read once, embedded as PNG; -1 when the
    // piece has none or the image cannot be read now.
    int textureFor(const std::string& file) {
        if (file.empty()) return -1;
        auto found = textures.find(file);
        if (found != textures.end()) return found->second;
        int width = 0, height = 0;
        unsigned char* pixels = readTextureImage(file.c_str(), width, height);
        std::vector<unsigned char> png;
        const bool encoded = pixels && encodePNG(width, height, pixels, png);
        delete[] pixels;
        int index = -1;
        if (encoded) {
            if (model.samplers.empty()) {
                // The view's: linear magnification, nearest mipmap, repeating.
                tinygltf::Sampler sampler;
                sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
                sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST;
                sampler.wrapS = TINYGLTF_TEXTURE_WRAP_REPEAT;
                sampler.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
                model.samplers.push_back(sampler);
            }
            tinygltf::Image image;
            image.name = file;
            image.mimeType = "image/png";
            image.bufferView = buffer.view(png.data(), png.size(), 0);
            model.images.push_back(image);
            tinygltf::Texture texture;
            texture.name = file;
            texture.sampler = 0;
            texture.source = static_cast<int>(model.images.size()) - 1;
            model.textures.push_back(texture);
            index = static_cast<int>(model.textures.size()) - 1;
        }
        textures.emplace(file, index);
        return index;
    }

    // The geometry's accessors, shared by every mesh of that shape and size.
    struct Geometry {
        int position = -1, normal = -1, texcoord = -1, indices = -1;
        bool empty = true;
        std::vector<float> uv;  // until a textured mesh needs the accessor
    };

    Geometry& geometryFor(const RecordedPiece& piece, const std::string& key) {
        auto found = geometries.find(key);
        if (found != geometries.end()) return found->second;
        const PieceMesh mesh = pieceMesh(piece.shape, piece.size, scene.divisions);
        Geometry g;
        if (mesh.triangleCount() > 0) {
            g.empty = false;
            g.position = buffer.floats(mesh.positions, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
            g.normal = buffer.floats(mesh.normals, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
            if (!mesh.texcoords.empty()) {
                // glTF's v runs down the image from its top row; GL's t up from its bottom row.
                g.uv = mesh.texcoords;
                for (size_t i = 1; i < g.uv.size(); i += 2) g.uv[i] = 1.0f - g.uv[i];
            }
            g.indices = buffer.indices(mesh.indices, mesh.vertexCount());
        }
        return geometries.emplace(key, g).first->second;
    }

    int meshFor(const RecordedPiece& piece) {
        std::string key = shapeName(piece.shape);
        char number[40];
        for (int i = 0; i < sizeCount(piece.shape); ++i) {
            std::snprintf(number, sizeof number, " %.17g", piece.size[i]);
            key += number;
        }
        Geometry& geometry = geometryFor(piece, key);
        if (geometry.empty) return -1;  // nothing to see: a radius of 0, a flat triangle
        const int material = materialFor(piece);
        const auto meshKey = std::make_pair(key, material);
        auto found = meshes.find(meshKey);
        if (found != meshes.end()) return found->second;
        tinygltf::Mesh mesh;
        mesh.name = key;
        for (char& c : mesh.name)
            if (c == ' ') c = '_';
        tinygltf::Primitive primitive;
        primitive.attributes["POSITION"] = geometry.position;
        primitive.attributes["NORMAL"] = geometry.normal;
        // Texture coordinates only where a texture uses them.
        const bool textured = model.materials[static_cast<size_t>(material)].pbrMetallicRoughness.baseColorTexture.index >= 0;
        if (textured && !geometry.uv.empty()) {
            if (geometry.texcoord < 0)
                geometry.texcoord = buffer.floats(geometry.uv, TINYGLTF_TYPE_VEC2, 2, TINYGLTF_TARGET_ARRAY_BUFFER, false);
            primitive.attributes["TEXCOORD_0"] = geometry.texcoord;
        }
        primitive.indices = geometry.indices;
        primitive.material = material;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        mesh.primitives.push_back(primitive);
        model.meshes.push_back(mesh);
        const int index = static_cast<int>(model.meshes.size()) - 1;
        meshes.emplace(meshKey, index);
        return index;
    }

    // ---- camera, lights, animation

    void addCamera(tinygltf::Scene& root) {
        tinygltf::Camera camera;
        camera.name = "Camera";
        camera.type = "perspective";
        camera.perspective.yfov = scene.camera.yfov;
        camera.perspective.aspectRatio = scene.camera.aspect;
        camera.perspective.znear = scene.camera.znear;
        camera.perspective.zfar = scene.camera.zfar;
        model.cameras.push_back(camera);
        tinygltf::Node node;
        node.name = "Camera";
        node.camera = 0;
        Trs trs;
        if (decompose(Affine::fromColumnMajor(scene.camera.world), trs)) trs.s[0] = trs.s[1] = trs.s[2] = 1;
        setPlacement(node, trs);
        root.nodes.push_back(static_cast<int>(model.nodes.size()));
        model.nodes.push_back(node);
    }

    // A directional light shines down its node's -z: the node turns +z onto
    // the direction towards the light.
    void addLights(tinygltf::Scene& root) {
        for (const GltfLight& light : scene.lights) {
            tinygltf::Light l;
            l.name = light.name;
            l.type = "directional";
            l.color = doubles({light.color[0], light.color[1], light.color[2]});
            l.intensity = light.intensity;
            model.lights.push_back(l);

            double z[3] = {light.toward[0], light.toward[1], light.toward[2]};
            const double n = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
            for (double& c : z) c /= n;
            // Any x across z, then y = z x x.
            double helper[3] = {0, 1, 0};
            if (std::fabs(z[1]) > 0.9) helper[1] = 0, helper[0] = 1;
            double x[3] = {helper[1] * z[2] - helper[2] * z[1], helper[2] * z[0] - helper[0] * z[2],
                           helper[0] * z[1] - helper[1] * z[0]};
            const double xn = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
            for (double& c : x) c /= xn;
            const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
            const double r[3][3] = {{x[0], y[0], z[0]}, {x[1], y[1], z[1]}, {x[2], y[2], z[2]}};
            Trs trs;
            quaternionOf(r, trs.q);

            tinygltf::Node node;
            node.name = light.name;
            setPlacement(node, trs);
            tinygltf::Value::Object lightRef;
            lightRef["light"] = tinygltf::Value(static_cast<int>(model.lights.size()) - 1);
            node.extensions["KHR_lights_punctual"] = tinygltf::Value(lightRef);
            root.nodes.push_back(static_cast<int>(model.nodes.size()));
            model.nodes.push_back(node);
        }
    }

    // One channel per part of a node's placement that moves: translation,
    // rotation or scale, sampled at every frame, linear between them.
    void addAnimation() {
        tinygltf::Animation animation;
        animation.name = "Armaton animation";
        std::vector<float> times(scene.times.begin(), scene.times.end());
        const int input = buffer.floats(times, TINYGLTF_TYPE_SCALAR, 1, 0, true);
        auto channel = [&](int node, const std::vector<Trs>& track, const char* path) {
            const bool rotation = std::strcmp(path, "rotation") == 0;
            const int n = rotation ? 4 : 3;
            const auto value = [&](const Trs& trs, int i) {
                return rotation ? trs.q[i] : (path[0] == 't' ? trs.t[i] : trs.s[i]);
            };
            // GL keeps its matrices in single precision, so a part that stands
            // still wanders by about 1e-6 between frames; what moves moves by a
            // degree or more a frame. Below 1e-5 it counts as standing still.
            const double tolerance = 1e-5;
            bool moves = false;
            for (const Trs& trs : track)
                for (int i = 0; i < n && !moves; ++i)
                    moves = std::fabs(value(trs, i) - value(track.front(), i)) > tolerance;
            if (!moves) return;
            std::vector<float> output;
            output.reserve(track.size() * static_cast<size_t>(n));
            for (const Trs& trs : track) {
                if (rotation) {
                    float q[4];
                    double length = 0;
                    for (int i = 0; i < 4; ++i) length += trs.q[i] * trs.q[i];
                    for (int i = 0; i < 4; ++i) q[i] = static_cast<float>(trs.q[i] / std::sqrt(length));
                    output.insert(output.end(), q, q + 4);
                } else {
                    for (int i = 0; i < 3; ++i) output.push_back(static_cast<float>(value(trs, i)));
                }
            }
            tinygltf::AnimationSampler sampler;
            sampler.input = input;
            sampler.output = buffer.floats(output, rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, n, 0, false);
            sampler.interpolation = "LINEAR";
            animation.samplers.push_back(sampler);
            tinygltf::AnimationChannel c;
            c.sampler = static_cast<int>(animation.samplers.size()) - 1;
            c.target_node = node;
            c.target_path = path;
            animation.channels.push_back(c);
        };
        for (size_t i = 0; i < plan.size(); ++i) {
            for (const char* path : {"translation", "rotation", "scale"}) {
                channel(nodeIndex[i], plan[i].trs, path);
                if (plan[i].split) channel(innerIndex[i], plan[i].innerTrs, path);
            }
        }
        if (!animation.channels.empty()) model.animations.push_back(animation);
    }

    const GltfScene& scene;
    std::string& problem;
    int& error;
    tinygltf::Model model;
    BinaryBuffer buffer;
    std::vector<NodePlan> plan;
    std::vector<int> nodeIndex, innerIndex;
    std::map<std::tuple<float, float, float, int>, int> materials;
    std::map<std::string, int> textures;
    std::map<std::string, Geometry> geometries;
    std::map<std::pair<std::string, int>, int> meshes;
};

}  // namespace

bool buildGlb(const GltfScene& scene, std::string& glb, std::string& problem, int* error) {
    glb.clear();
    problem.clear();
    int code = 0;
    const bool built = GlbBuilder(scene, problem, code).build(glb);
    if (error) *error = built ? 0 : code;
    if (!built) glb.clear();
    return built;
}

bool writeGlb(const GltfScene& scene, const char* path) {
    std::string glb, problem;
    int error = 0;
    if (!buildGlb(scene, glb, problem, &error)) {
        errno = error;
        return false;
    }
    return AtomicFile::writeWhole(path, glb.data(), glb.size());
}

bool decomposePlacement(const double* m, double translation[3], double rotation[4], double scale[3]) {
    Trs trs;
    if (!decompose(Affine::fromColumnMajor(m), trs)) return false;
    std::copy(trs.t, trs.t + 3, translation);
    std::copy(trs.q, trs.q + 4, rotation);
    std::copy(trs.s, trs.s + 3, scale);
    return true;
}
