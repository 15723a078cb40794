// The glTF animation of a planned node tree: one channel for each part of a
// node's placement that moves (translation, rotation or scale), sampled at
// every frame's time, linear between samples.
#pragma once

#include "draw/GltfBuffer.h"
#include "draw/GltfNodes.h"

#include <vector>

enum class TrsPart { Translation, Rotation, Scale };

// A node outside the plan (the camera) and its placement in every frame.
struct NodeTrack {
    int node;             // in the model
    std::vector<Trs> trs;  // one per frame
};

// Adds the animation "Armaton animation" to the model when anything moves.
// `nodeIndex[i]` is plan[i]'s node in the model, `innerIndex[i]` its inner
// node when split (else -1); `others`' channels come after the plan's;
// `times` in seconds, one per frame.
void addGltfAnimation(tinygltf::Model& model, GltfBuffer& buffer, const std::vector<NodePlan>& plan,
                      const std::vector<int>& nodeIndex, const std::vector<int>& innerIndex,
                      const std::vector<NodeTrack>& others, const std::vector<double>& times);
