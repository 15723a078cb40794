// Pose: the initial pose and exact comparison.
#include "model/Pose.h"

#include <cstring>  // for: memcmp()

Pose Pose::initial() {
    Pose pose;
    // A new Pose leaves its controls uninitialised, so every slot is filled here; the camera has
    // its own defaults.
    for (int i = 0; i < ControlCount; ++i) pose.controls[i] = initialControlValue(i);
    return pose;
}

bool operator==(const CameraPose& a, const CameraPose& b) {
    // A field added to CameraPose must join both arrays, or poses differing only there compare
    // equal.
    const float av[7] = {a.elevation, a.azimuth, a.dolly, a.twist, a.lookAt[0], a.lookAt[1], a.lookAt[2]};
    const float bv[7] = {b.elevation, b.azimuth, b.dolly, b.twist, b.lookAt[0], b.lookAt[1], b.lookAt[2]};
    return std::memcmp(av, bv, sizeof av) == 0;
}

bool operator!=(const CameraPose& a, const CameraPose& b) { return !(a == b); }

bool operator==(const Pose& a, const Pose& b) {
    // Compared member by member, because a memcmp of whole Poses could read indeterminate padding
    // bytes.
    return std::memcmp(a.controls, b.controls, sizeof a.controls) == 0 && a.camera == b.camera;
}

bool operator!=(const Pose& a, const Pose& b) { return !(a == b); }
