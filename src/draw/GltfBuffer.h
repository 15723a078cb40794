// The glTF file's one binary buffer: every array of the file (vertices,
// indices, animation samples, embedded images) packed into it as a buffer
// view, with the accessors that describe the numbers. It notes any number
// that glTF cannot hold (not finite, or beyond single precision).
#pragma once

#include "draw/TinyGltf.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GltfBuffer {
public:
    explicit GltfBuffer(tinygltf::Model& model) : model(model) {}  // the model outlives the buffer

    // The bytes as a new buffer view (4-byte aligned); its index.
    int view(const void* data, size_t size, int target);

    // A float accessor of `components` numbers an element (its index), with
    // the elements' bounds when `bounds` (glTF wants them for positions and
    // animation times).
    int floats(const std::vector<float>& data, int type, int components, int target, bool bounds);
    // An accessor of doubles stored as floats: a number beyond single
    // precision is noted as not finite (glTF readers read floats).
    int floats(const std::vector<double>& data, int type, int components, int target, bool bounds);

    // Triangle indices: 16-bit when the vertices fit, else 32-bit.
    int indices(const std::vector<uint32_t>& data, size_t vertexCount);

    bool nonFinite() const { return sawNonFinite; }  // a number that glTF cannot hold was stored

    void finish();  // hands the bytes to the model as its one buffer

private:
    tinygltf::Model& model;
    std::vector<unsigned char> bytes;
    bool sawNonFinite = false;
};

// Whether a number fits glTF: finite, and finite in single precision.
bool fitsGltf(double x);
