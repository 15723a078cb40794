// The user's keyed motion as one binary glTF, for the viewer's Export menu
// and the batch exporter alike: each frame's scene is the keys' pose at that
// frame (KeyedAnimation::poseAt over the pose the keys leave unkeyed), drawn
// with the built-in clock stopped, and the file samples the frames at 40 a
// second. What moves becomes node channels; "Fish Scale Factor", which
// changes the number of the fish's pieces, is held at the first frame's value.
#pragma once

#include "app/ExportOptions.h"  // for: FrameRange
#include "app/FileCommands.h"
#include "model/KeyedAnimation.h"

#include <functional>
#include <string>

// The frames an export of the animation covers unless told: every frame
// from its first key to its last, step 1.
FrameRange keyedFrames(const KeyedAnimation& animation);

struct KeyedGltfResult {
    CommandResult result;  // NotWritten (EINVAL) for an animation without a key
    HeldControl held;      // "Fish Scale Factor" as the file holds it; held.changed: the keys change it
};

// Writes the glTF of `animation` over `frames` (keyedFrames() when null):
// frame F is the scene of animation.poseAt(F, unkeyed) (`unkeyed` gives the
// camera when the animation does not key it), the file's time 0 at the
// first frame. `frameDone`, when given, is called after each frame is
// recorded (for a progress bar). Through AtomicFile: a failure leaves the
// file that was there. No window, no OpenGL.
KeyedGltfResult writeKeyedAnimationGltf(const KeyedAnimation& animation, const Pose& unkeyed, double aspect,
                                        int quality, const char* path, const FrameRange* frames = nullptr,
                                        const std::function<void()>& frameDone = {});

// What a file holds of a control that changed over its frames, as a warning
// says it: "Fish Scale Factor changes the number of the fish's pieces, which
// a glTF animation cannot; the file holds its value at frame 0, 0.800000,
// in every frame". Empty when the control did not change.
std::string heldControlWarning(const HeldControl& held);
