// The scene recorder: joints and pieces kept as they are handed on.
#include "draw/SceneRecording.h"

#include "draw/SceneJoint.h"

#include <algorithm>  // for: copy()

// Flattens the nested calls of a draw into two lists linked by index. beginJoint() appends a joint
// and pushes its index on a stack, piece() tags its record with the index on top, and endJoint()
// pops it, so a parent stands before its children. Two recordings match here even when sizes,
// matrices or colours differ.
bool SceneRecording::sameStructure(const SceneRecording& other) const {
    if (joints.size() != other.joints.size() || pieces.size() != other.pieces.size()) return false;
    for (size_t i = 0; i < joints.size(); ++i)
        if (joints[i].name != other.joints[i].name || joints[i].parent != other.joints[i].parent) return false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const RecordedPiece &a = pieces[i], &b = other.pieces[i];
        if (a.shape != b.shape || a.joint != b.joint || a.texture != b.texture) return false;
    }
    return true;
}

void SceneRecorder::piece(const ScenePiece& piece) {
    RecordedPiece recorded;
    recorded.shape = piece.shape;
    std::copy(piece.size, piece.size + 9, recorded.size);
    recorded.joint = open.empty() ? -1 : open.back();
    recorded.matrix = piece.placement;
    std::copy(piece.diffuse(), piece.diffuse() + 4, recorded.diffuse);
    std::copy(piece.ambient(), piece.ambient() + 4, recorded.ambient);
    recorded.texture = piece.texture;
    current.pieces.push_back(recorded);
}

void SceneRecorder::beginJoint(const SceneJoint& joint) {
    RecordedJoint recorded;
    recorded.name = joint.name ? joint.name : "";
    // Read before the push below; afterwards the joint would be its own parent.
    recorded.parent = open.empty() ? -1 : open.back();
    recorded.matrix = joint.placement;
    // The index the joint is about to get: 2 when two are already recorded.
    open.push_back(static_cast<int>(current.joints.size()));
    current.joints.push_back(recorded);
}

void SceneRecorder::endJoint() {
    if (!open.empty()) open.pop_back();
}

SceneRecording SceneRecorder::take() {
    SceneRecording taken = std::move(current);
    current = SceneRecording();
    // These indices refer to the recording just taken and would point at nothing in the new one.
    open.clear();
    return taken;
}
