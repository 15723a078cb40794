// Node planning: joints and pieces placed relative to their parents, frame by
// frame, decomposed or split.
#include "draw/GltfNodes.h"

#include "draw/GltfBuffer.h"  // for: fitsGltf()

#include <cstdio>

namespace {

// The placement relative to the parent's: parent^-1 * world. A parent
// scaled to nothing has no inverse; its children are then left where their
// own placements put them.
Matrix4 relativeTo(const Matrix4* parentInverse, const Matrix4& world) {
    return parentInverse ? *parentInverse * world : world;
}

// Every frame's placement as one translation, rotation and scale, or, when
// one frame's is not, every frame's split in two.
void place(NodePlan& node, const std::vector<Matrix4>& local) {
    node.trs.resize(local.size());
    bool plain = true;
    for (size_t f = 0; f < local.size() && plain; ++f) plain = decomposeTrs(local[f], node.trs[f]);
    if (plain) return;
    node.split = true;
    node.innerTrs.resize(local.size());
    for (size_t f = 0; f < local.size(); ++f)
        if (!splitTrs(local[f], node.trs[f], node.innerTrs[f])) {
            node.trs[f] = Trs();  // a placement scaled to nothing: left where its parent is
            node.innerTrs[f] = Trs();
        }
}

// A quaternion and its negation are the same turn: each frame's is taken on
// the side of the one before, so that the turn between samples is the short
// way round.
void keepTurnsContinuous(std::vector<Trs>& track) {
    for (size_t f = 1; f < track.size(); ++f)
        if (dot(track[f].rotation, track[f - 1].rotation) < 0) track[f].rotation = track[f].rotation.negated();
}

}  // namespace

std::vector<NodePlan> planNodes(const std::vector<SceneRecording>& frames) {
    std::vector<NodePlan> plan;
    if (frames.empty()) return plan;
    const SceneRecording& first = frames.front();
    const size_t jointCount = first.joints.size();
    for (const RecordedJoint& joint : first.joints) {
        NodePlan node;
        node.name = joint.name;
        node.parent = joint.parent;
        plan.push_back(node);
    }
    for (size_t p = 0; p < first.pieces.size(); ++p) {
        NodePlan node;
        char name[64];
        std::snprintf(name, sizeof name, "%s %03zu", pieceShapeName(first.pieces[p].shape), p);
        node.name = name;
        node.parent = first.pieces[p].joint;
        plan.push_back(node);
    }

    std::vector<std::vector<Matrix4>> local(plan.size());
    for (const SceneRecording& frame : frames) {
        std::vector<Matrix4> inverse(jointCount);
        std::vector<bool> invertible(jointCount);
        for (size_t j = 0; j < jointCount; ++j) invertible[j] = frame.joints[j].matrix.invertAffine(inverse[j]);
        auto parentInverse = [&](int parent) -> const Matrix4* {
            if (parent < 0 || !invertible[static_cast<size_t>(parent)]) return nullptr;
            return &inverse[static_cast<size_t>(parent)];
        };
        for (size_t j = 0; j < jointCount; ++j)
            local[j].push_back(relativeTo(parentInverse(frame.joints[j].parent), frame.joints[j].matrix));
        for (size_t p = 0; p < frame.pieces.size(); ++p)
            local[jointCount + p].push_back(relativeTo(parentInverse(frame.pieces[p].joint), frame.pieces[p].matrix));
    }
    for (size_t i = 0; i < plan.size(); ++i) {
        place(plan[i], local[i]);
        keepTurnsContinuous(plan[i].trs);
        keepTurnsContinuous(plan[i].innerTrs);
    }
    return plan;
}

bool placementsFitGltf(const std::vector<NodePlan>& plan) {
    auto fits = [](const Trs& trs) {
        const double numbers[10] = {trs.translation.x, trs.translation.y, trs.translation.z, trs.rotation.x,
                                    trs.rotation.y,    trs.rotation.z,    trs.rotation.w,    trs.scale.x,
                                    trs.scale.y,       trs.scale.z};
        for (double x : numbers)
            if (!fitsGltf(x)) return false;
        return true;
    };
    for (const NodePlan& node : plan)
        for (const std::vector<Trs>* track : {&node.trs, &node.innerTrs})
            for (const Trs& trs : *track)
                if (!fits(trs)) return false;
    return true;
}
