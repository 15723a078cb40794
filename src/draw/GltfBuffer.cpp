// The glTF buffer: views, float and index accessors, and the check that
// every number stored can be read back as a finite single-precision float.
#include "draw/GltfBuffer.h"

#include <cmath>
#include <limits>

// Packs arrays into one growing byte vector and appends the view and accessor describing each to
// the model, giving back the index the caller stores. The accessor methods all go through view(),
// which keeps the alignment. Numbers are checked on the way in: a bad one is still stored, but
// sets a flag that stays set. finish() moves the bytes out, so it comes after the last array.
bool fitsGltf(double x) { return std::isfinite(x) && std::fabs(x) <= std::numeric_limits<float>::max(); }

int GltfBuffer::view(const void* data, size_t size, int target) {
    while (bytes.size() % 4) bytes.push_back(0);
    tinygltf::BufferView v;
    // Index 0 is right only because finish() later adds these bytes as the model's first buffer.
    v.buffer = 0;
    // Taken after the padding, which belongs to no view: after three 16-bit indices (6 bytes) two
    // zeros follow and the next view starts at 8.
    v.byteOffset = bytes.size();
    v.byteLength = size;
    v.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + size);
    model.bufferViews.push_back(v);
    return static_cast<int>(model.bufferViews.size()) - 1;
}

int GltfBuffer::floats(const std::vector<float>& data, int type, int components, int target, bool bounds) {
    for (float x : data)
        if (!std::isfinite(x)) sawNonFinite = true;
    tinygltf::Accessor a;
    a.bufferView = view(data.data(), data.size() * sizeof(float), target);
    a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    a.type = type;
    a.count = data.size() / static_cast<size_t>(components);
    if (bounds) {
        a.minValues.assign(static_cast<size_t>(components), 0);
        a.maxValues.assign(static_cast<size_t>(components), 0);
        // Bounds come from the stored floats, not from the caller's doubles; the first element
        // seeds them, and with no elements they stay 0.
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

int GltfBuffer::floats(const std::vector<double>& data, int type, int components, int target, bool bounds) {
    std::vector<float> narrow;
    narrow.reserve(data.size());
    for (double x : data) {
        // Checked before narrowing: 1e39 is finite as a double but above the largest float, about
        // 3.4e38.
        if (!fitsGltf(x)) sawNonFinite = true;
        narrow.push_back(static_cast<float>(x));
    }
    return floats(narrow, type, components, target, bounds);
}

int GltfBuffer::indices(const std::vector<uint32_t>& data, size_t vertexCount) {
    tinygltf::Accessor a;
    // With 65535 vertices the highest index is 65534, so 0xFFFF, which glTF reserves for primitive
    // restart, does not occur.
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

void GltfBuffer::finish() {
    while (bytes.size() % 4) bytes.push_back(0);
    tinygltf::Buffer buffer;
    buffer.data = std::move(bytes);
    model.buffers.push_back(std::move(buffer));
}
