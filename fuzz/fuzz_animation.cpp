// libFuzzer target: the animation-file reader over arbitrary text. Beyond
// "no crash" (ASan/UBSan): a read either gives a whole animation, whose keys
// are in frame order within the frame bound, and which our writer turns into
// text that reads back into the same text (the writer's output is a fixed
// point after one round); or it gives no animation at all and one message
// "fuzz.anim:LINE:COLUMN: ..." with a line and column from 1.
#include "app/AnimationFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const AnimationRead read = readAnimation(in, "fuzz.anim");
    if (!read.ok) {
        const std::string prefix = "fuzz.anim:" + std::to_string(read.line) + ":" + std::to_string(read.column) + ": ";
        if (read.line < 1 || read.column < 1 || read.error.compare(0, prefix.size(), prefix) != 0) std::abort();
        if (!read.animation.empty() || read.animation.cameraKeyed()) std::abort();
        return 0;
    }
    const KeyedAnimation& animation = read.animation;
    if (animation.empty()) std::abort();
    int previous = -1;
    for (const Key& key : animation.keys()) {
        if (key.frame <= previous || key.frame > KeyedAnimation::MaxFrame) std::abort();
        previous = key.frame;
    }
    const std::string text = formatAnimation(animation);
    std::istringstream again(text);
    const AnimationRead reread = readAnimation(again, "fuzz.anim");
    if (!reread.ok || formatAnimation(reread.animation) != text) std::abort();
    // The pose between keys is computed for any frame without trouble.
    static volatile double sink;
    const Pose pose = animation.poseAt(animation.firstFrame() + 0.5, Pose::initial());
    sink = pose.controls[0] + pose.camera.elevation;
    return 0;
}
