// Test support: binary glTF files read back with tinygltf, and the world
// matrices their node trees give, at rest or at one sample of the animation.
#pragma once

#include "draw/TinyGltf.h"

#include <array>
#include <string>
#include <vector>

using GltfMatrix = std::array<double, 16>;  // column-major, as GL's

// Reads a .glb; fails the current test (and returns false) when it cannot.
bool readGlb(const std::string& path, tinygltf::Model& model);
bool readGlbBytes(const std::string& bytes, tinygltf::Model& model);

std::vector<float> accessorFloats(const tinygltf::Model& model, int accessor);

// Every node's parent (-1 for the scene's roots).
std::vector<int> nodeParents(const tinygltf::Model& model);
int findNode(const tinygltf::Model& model, const std::string& name);  // -1 when none

// The node's world matrix from its placement and its parents'. With
// `sample` >= 0, each animated part is the animation's sample of that index.
GltfMatrix nodeWorld(const tinygltf::Model& model, int node, int sample = -1);

GltfMatrix multiply(const GltfMatrix& a, const GltfMatrix& b);
GltfMatrix invertRigid(const GltfMatrix& m);  // a rotation and translation
GltfMatrix toMatrix(const double* columnMajor);
double maxDifference(const GltfMatrix& a, const GltfMatrix& b);
