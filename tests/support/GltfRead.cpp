// Test support: glTF read-back and node matrices.
#include "support/GltfRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Images stay encoded: the tests read them with ImageMagick when they look.
bool keepImageBytes(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                    void*) {
    // Returning true matters: a false from this callback would make the whole load fail.
    return true;
}

// Builds translation * rotation * scale from a quaternion stored x, y, z, w, which must have unit
// length for the 3x3 part to be a pure rotation. For q = (0, 0, 0.7071, 0.7071), r[1][0] = 2 * z *
// w = 1, so the x axis turns onto the y axis.
GltfMatrix fromTrs(const std::vector<double>& t, const std::vector<double>& q, const std::vector<double>& s) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    GltfMatrix m{};
    // Each column is multiplied by its own factor, so the scale acts along the node's own axes,
    // before the rotation.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) m[4 * c + row] = r[row][c] * s[c];
    for (int row = 0; row < 3; ++row) m[12 + row] = t[row];
    m[15] = 1;
    return m;
}

}  // namespace

// A warning fails the test too, but the result reflects only whether the load succeeded. The
// expectations do not stop the test, so callers must look at the result before using the model.
bool readGlbBytes(const std::string& bytes, tinygltf::Model& model) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(keepImageBytes, nullptr);
    std::string error, warning;
    const bool ok = loader.LoadBinaryFromMemory(&model, &error, &warning,
                                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<unsigned>(bytes.size()));
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(warning, "");
    return ok;
}

bool readGlb(const std::string& path, tinygltf::Model& model) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(keepImageBytes, nullptr);
    std::string error, warning;
    const bool ok = loader.LoadBinaryFromFile(&model, &error, &warning, path);
    EXPECT_TRUE(ok) << path << ": " << error;
    EXPECT_EQ(warning, "");
    return ok;
}

// Expects tightly packed floats, since the values are copied as one block: 10 elements of a
// three-component type give 30 floats. An index of -1 becomes a huge size_t, so at() throws.
std::vector<float> accessorFloats(const tinygltf::Model& model, int index) {
    const tinygltf::Accessor& accessor = model.accessors.at(static_cast<size_t>(index));
    const tinygltf::BufferView& view = model.bufferViews.at(static_cast<size_t>(accessor.bufferView));
    const std::vector<unsigned char>& data = model.buffers.at(static_cast<size_t>(view.buffer)).data;
    const size_t components = static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type)));
    std::vector<float> values(accessor.count * components);
    EXPECT_EQ(accessor.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
    // The accessor's offset counts from the start of its view, and the view's from the start of
    // the buffer, hence the sum.
    std::memcpy(values.data(), data.data() + view.byteOffset + accessor.byteOffset, values.size() * sizeof(float));
    return values;
}

// Inverts the child lists in one pass; a node that no list mentions keeps -1.
std::vector<int> nodeParents(const tinygltf::Model& model) {
    std::vector<int> parents(model.nodes.size(), -1);
    for (size_t i = 0; i < model.nodes.size(); ++i)
        for (int child : model.nodes[i].children) parents.at(static_cast<size_t>(child)) = static_cast<int>(i);
    return parents;
}

// With duplicate names the lowest index wins.
int findNode(const tinygltf::Model& model, const std::string& name) {
    for (size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Climbs from the node to its root, putting each ancestor's local matrix in front of the product
// so far. A node of -1, as findNode gives for a miss, yields the identity.
GltfMatrix nodeWorld(const tinygltf::Model& model, int node, int sample) {
    const std::vector<int> parents = nodeParents(model);
    GltfMatrix world{};
    for (int i = 0; i < 4; ++i) world[5 * static_cast<size_t>(i)] = 1;
    for (int n = node; n >= 0; n = parents[static_cast<size_t>(n)]) {
        const tinygltf::Node& x = model.nodes[static_cast<size_t>(n)];
        // An empty vector means the file omitted the property, so glTF's default stands in.
        std::vector<double> t = x.translation.empty() ? std::vector<double>{0, 0, 0} : x.translation;
        std::vector<double> q = x.rotation.empty() ? std::vector<double>{0, 0, 0, 1} : x.rotation;
        std::vector<double> s = x.scale.empty() ? std::vector<double>{1, 1, 1} : x.scale;
        if (sample >= 0 && !model.animations.empty()) {
            const tinygltf::Animation& animation = model.animations.front();
            for (const tinygltf::AnimationChannel& channel : animation.channels) {
                if (channel.target_node != n) continue;
                const tinygltf::AnimationSampler& sampler = animation.samplers.at(static_cast<size_t>(channel.sampler));
                const std::vector<float> out = accessorFloats(model, sampler.output);
                // A reference, so the sampled values overwrite t, q or s before the matrix is
                // built; parts without a channel keep their rest values.
                std::vector<double>& part =
                    channel.target_path == "translation" ? t : channel.target_path == "rotation" ? q : s;
                const size_t size = part.size();
                // Assumes one output value per key: sample 2 of a rotation starts at float 2 * 4 =
                // 8. A sample past the end throws.
                for (size_t k = 0; k < size; ++k) part[k] = out.at(static_cast<size_t>(sample) * size + k);
            }
        }
        world = multiply(fromTrs(t, q, s), world);
    }
    return world;
}

// Element (r, c) sits at 4 * c + r, and the product applies b first, then a.
GltfMatrix multiply(const GltfMatrix& a, const GltfMatrix& b) {
    GltfMatrix m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[static_cast<size_t>(4 * k + r)] * b[static_cast<size_t>(4 * c + k)];
            m[static_cast<size_t>(4 * c + r)] = sum;
        }
    return m;
}

// The transpose inverts the rotation only if the matrix has no scale.
GltfMatrix invertRigid(const GltfMatrix& m) {
    GltfMatrix x{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) x[static_cast<size_t>(4 * c + r)] = m[static_cast<size_t>(4 * r + c)];
    // Needs the transposed rotation already in x, as the new translation is minus that rotation
    // times the old one.
    for (int r = 0; r < 3; ++r)
        x[static_cast<size_t>(12 + r)] =
            -(x[static_cast<size_t>(r)] * m[12] + x[static_cast<size_t>(4 + r)] * m[13] + x[static_cast<size_t>(8 + r)] * m[14]);
    x[15] = 1;
    return x;
}

GltfMatrix toMatrix(const double* m) {
    GltfMatrix x{};
    for (size_t i = 0; i < 16; ++i) x[i] = m[i];
    return x;
}

// Compares element by element, so rotation entries and translation distances share one tolerance.
double maxDifference(const GltfMatrix& a, const GltfMatrix& b) {
    double d = 0;
    for (size_t i = 0; i < 16; ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}
