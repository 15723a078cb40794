// Animation channels: the parts of each node's placement that move, sampled.
#include "draw/GltfAnimation.h"

#include <cmath>

namespace {

// The strings are the target path names that glTF defines. Scale leaves the switch for the last
// return, so every path returns a name.
const char* pathOf(TrsPart part) {
    switch (part) {
    case TrsPart::Translation: return "translation";
    case TrsPart::Rotation: return "rotation";
    case TrsPart::Scale: break;
    }
    return "scale";
}

int componentsOf(TrsPart part) { return part == TrsPart::Rotation ? 4 : 3; }

// A rotation's components come in the order x, y, z, w, as glTF stores quaternions.
double component(const Trs& trs, TrsPart part, int i) {
    switch (part) {
    case TrsPart::Translation: return trs.translation[i];
    case TrsPart::Scale: return trs.scale[i];
    case TrsPart::Rotation: break;
    }
    const Quaternion& q = trs.rotation;
    return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w;
}

// Placements computed in double from the same controls stand still to the
// last bit, but a part that stands still may still wander by rounding (a
// turn recomposed from a matrix); what moves moves by a degree or more a
// frame. Below 1e-5 it counts as standing still.
constexpr double StandingStill = 1e-5;

// Each sample is compared with the first, not with the one before, so a slow drift adds up: at
// 4e-6 a frame, the fourth sample is 1.2e-5 off and counts as moving. An empty track never moves,
// and front() is then not reached.
bool moves(const std::vector<Trs>& track, TrsPart part) {
    for (const Trs& trs : track)
        for (int i = 0; i < componentsOf(part); ++i)
            if (std::fabs(component(trs, part, i) - component(track.front(), part, i)) > StandingStill) return true;
    return false;
}

}  // namespace

// plan, nodeIndex and innerIndex run in parallel, and innerIndex is read only for split nodes.
// Each track needs one sample per entry of times, since glTF pairs a sampler's outputs with its
// inputs by position.
void addGltfAnimation(tinygltf::Model& model, GltfBuffer& buffer, const std::vector<NodePlan>& plan,
                      const std::vector<int>& nodeIndex, const std::vector<int>& innerIndex,
                      const std::vector<NodeTrack>& others, const std::vector<double>& times) {
    tinygltf::Animation animation;
    animation.name = "Armaton animation";
    // The times are stored once and shared by every sampler below.
    const int input = buffer.floats(times, TINYGLTF_TYPE_SCALAR, 1, 0, true);

    auto addChannel = [&](int node, const std::vector<Trs>& track, TrsPart part) {
        // A part without a channel keeps the value in the node itself, so a still part costs no
        // data.
        if (!moves(track, part)) return;
        const int n = componentsOf(part);
        std::vector<double> output;
        output.reserve(track.size() * static_cast<size_t>(n));
        for (const Trs& trs : track) {
            if (part == TrsPart::Rotation) {
                // glTF wants unit quaternions for rotations.
                const Quaternion q = trs.rotation.normalized();
                output.insert(output.end(), {q.x, q.y, q.z, q.w});
            } else {
                for (int i = 0; i < n; ++i) output.push_back(component(trs, part, i));
            }
        }
        tinygltf::AnimationSampler sampler;
        sampler.input = input;
        sampler.output = buffer.floats(output, part == TrsPart::Rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, n,
                                       0, false);
        sampler.interpolation = "LINEAR";
        animation.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        // The sampler was just pushed, so its index is the size less one: 0 for the first.
        channel.sampler = static_cast<int>(animation.samplers.size()) - 1;
        channel.target_node = node;
        channel.target_path = pathOf(part);
        animation.channels.push_back(channel);
    };

    for (size_t i = 0; i < plan.size(); ++i)
        for (TrsPart part : {TrsPart::Translation, TrsPart::Rotation, TrsPart::Scale}) {
            addChannel(nodeIndex[i], plan[i].trs, part);
            // A split node has a second, inner node with a track of its own, which needs its own
            // channels.
            if (plan[i].split) addChannel(innerIndex[i], plan[i].innerTrs, part);
        }
    for (const NodeTrack& track : others)
        for (TrsPart part : {TrsPart::Translation, TrsPart::Rotation, TrsPart::Scale}) addChannel(track.node, track.trs, part);
    // glTF requires at least one channel in an animation, so a scene where nothing moves gets
    // none.
    if (!animation.channels.empty()) model.animations.push_back(animation);
}
