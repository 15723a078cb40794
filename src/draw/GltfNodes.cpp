// Node planning: joints and pieces placed relative to their parents, frame by
// frame, decomposed or split.
#include "draw/GltfNodes.h"

#include "draw/GltfBuffer.h"  // for: fitsGltf()
#include "draw/PieceMesh.h"   // for: reshapingMap(), triangleNormal()

#include <algorithm>  // for: equal()
#include <cmath>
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
            // A placement scaled to nothing (a piece keyed to no size):
            // nothing shows, at the point it shrinks to.
            node.trs[f] = Trs();
            if (f > 0) node.trs[f].rotation = node.trs[f - 1].rotation;
            node.trs[f].translation = local[f].translationPart();
            node.trs[f].scale = Vector3(0, 0, 0);
            node.innerTrs[f] = Trs();
        }
}

// How large a piece is, to choose the frame whose sizes its mesh takes: a
// triangle by its area, the other shapes by the sum of their sizes.
double pieceExtent(const RecordedPiece& piece) {
    if (piece.shape == PieceShape::Triangle) return length(triangleNormal(piece.size));
    double sum = 0;
    for (int i = 0; i < pieceSizeCount(piece.shape); ++i) sum += std::fabs(piece.size[i]);
    return sum;
}

bool sameSizes(const RecordedPiece& a, const RecordedPiece& b) { return std::equal(a.size, a.size + 9, b.size); }

// The frame whose sizes the piece's mesh has: the first, unless its sizes
// change, then the first frame where it is largest.
int meshFrameOf(const std::vector<SceneRecording>& frames, size_t piece) {
    const RecordedPiece& first = frames.front().pieces[piece];
    int chosen = 0;
    bool changes = false;
    for (size_t f = 1; f < frames.size(); ++f) {
        const RecordedPiece& p = frames[f].pieces[piece];
        if (sameSizes(p, first)) continue;
        changes = true;
        if (pieceExtent(p) > pieceExtent(frames[static_cast<size_t>(chosen)].pieces[piece])) chosen = static_cast<int>(f);
    }
    return changes ? chosen : 0;
}

}  // namespace

void keepTurnsContinuous(std::vector<Trs>& track) {
    for (size_t f = 1; f < track.size(); ++f)
        if (dot(track[f].rotation, track[f - 1].rotation) < 0) track[f].rotation = track[f].rotation.negated();
}

bool planNodes(const std::vector<SceneRecording>& frames, std::vector<NodePlan>& plan) {
    plan.clear();
    if (frames.empty()) return true;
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
        node.meshFrame = meshFrameOf(frames, p);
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
        for (size_t p = 0; p < frame.pieces.size(); ++p) {
            const RecordedPiece& piece = frame.pieces[p];
            const RecordedPiece& meshPiece = frames[static_cast<size_t>(plan[jointCount + p].meshFrame)].pieces[p];
            Matrix4 placement = piece.matrix;
            if (!sameSizes(piece, meshPiece)) {
                Matrix4 reshape;
                if (!reshapingMap(piece.shape, meshPiece.size, piece.size, reshape)) return false;
                placement = placement * reshape;
            }
            local[jointCount + p].push_back(relativeTo(parentInverse(piece.joint), placement));
        }
    }
    for (size_t i = 0; i < plan.size(); ++i) {
        place(plan[i], local[i]);
        keepTurnsContinuous(plan[i].trs);
        keepTurnsContinuous(plan[i].innerTrs);
    }
    return true;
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
