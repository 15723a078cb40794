// The keyed motion's glTF: the keys' pose at each frame into one GltfSceneFile.
#include "app/KeyedAnimationGltf.h"

#include "model/ControlSpec.h"
#include "model/Controls.h"

#include <cerrno>
#include <cstdio>

// Samples the keyed poses frame by frame into one GltfSceneFile, which is opened first, fed in
// frame order and committed last. By default the range runs from the first key to the last, so
// keys at 10 and 14 give frames 10, 11, 12, 13 and 14. The outcome carries both the file's result
// and the control held constant, from which the warning's text is made.
FrameRange keyedFrames(const KeyedAnimation& animation) {
    FrameRange frames;
    frames.first = animation.firstFrame();
    frames.last = animation.lastFrame();
    frames.step = 1;
    return frames;
}

KeyedGltfResult writeKeyedAnimationGltf(const KeyedAnimation& animation, const Pose& unkeyed, double aspect,
                                        int quality, const char* path, const FrameRange* frames,
                                        const std::function<void()>& frameDone) {
    KeyedGltfResult outcome;
    // Refused before the file is opened, so nothing at `path` is touched.
    if (animation.empty()) {
        outcome.result.status = CommandResult::Status::NotWritten;
        outcome.result.error = EINVAL;
        return outcome;
    }
    const FrameRange range = frames ? *frames : keyedFrames(animation);
    GltfSceneFile file(aspect, quality, true);
    outcome.result = file.open(path);
    if (!outcome.result.written()) return outcome;
    for (long long i = 0; i < range.count(); ++i) {
        const int frame = range.frame(i);
        file.addFrame(animation.poseAt(frame, unkeyed), AnimationState{}, frame);
        if (frameDone) frameDone();
    }
    // Filled in even when commit() then fails, so a caller checks the result before it warns.
    outcome.held = file.heldControl();
    outcome.result = file.commit();
    return outcome;
}

std::string heldControlWarning(const HeldControl& held) {
    if (!held.changed) return "";
    ControlSpec table[ControlCount];
    fillControlTable(table);
    char value[64];
    std::snprintf(value, sizeof value, "%f", held.value);
    return std::string(table[held.control].label) +
           " changes the number of the fish's pieces, which a glTF animation cannot; the file holds its value at frame " +
           std::to_string(held.frame) + ", " + value + ", in every frame";
}
