// The glTF node tree planned from the recordings of a scene: a node for
// every joint of the figure, placed relative to its parent joint, and one for
// every piece, placed relative to its joint; each node's placement in every
// frame as a translation, rotation and scale. A piece whose sizes change
// between frames (a sphere that grows, a fin whose corners move) has one
// mesh, that of the frame where it is largest, and its placement in each
// frame carries the map onto that frame's sizes (draw/PieceMesh.h,
// reshapingMap). A node whose placement is not
// one in some frame (a scale that shears after a turn) is split in every
// frame into an outer node and an inner one, "<name> (turn)", that compose to
// it (math/Trs.h).
#pragma once

#include "draw/SceneRecording.h"
#include "math/Trs.h"

#include <string>
#include <vector>

struct NodePlan {
    std::string name;
    int parent = -1;            // index in the plan; -1: a root of the scene
    std::vector<Trs> trs;       // per frame: the node's placement (the outer one when split)
    std::vector<Trs> innerTrs;  // per frame, when split: the inner node's turn
    bool split = false;
    int meshFrame = 0;          // for a piece: the frame whose sizes its mesh has
};

// The plan of recordings that share one structure (SceneRecording::
// sameStructure): the joints first, in the order they opened, then the
// pieces in drawing order ("sphere 000", "cylinder 001", ...). Each turn is
// taken on the side of the frame before's, so the turn between samples is
// the short way round. False when a piece's sizes change in a way that no
// placement shows (a cylinder whose taper changes).
bool planNodes(const std::vector<SceneRecording>& frames, std::vector<NodePlan>& plan);

// A quaternion and its negation are the same turn: each frame's is taken on
// the side of the one before, so that the turn between samples is the short
// way round.
void keepTurnsContinuous(std::vector<Trs>& track);

// Every placement of the plan holds numbers that glTF can store (finite in
// single precision).
bool placementsFitGltf(const std::vector<NodePlan>& plan);
