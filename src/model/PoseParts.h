// The parts of the figure a saved pose can be applied to alone: which
// controls each part holds, as one table. The "ANIMATE" control belongs to
// no part (it is the built-in motion's frame, not a part of the figure); the
// whole pose holds every control.
#pragma once

#include "model/Controls.h"
#include "model/Pose.h"

enum class PosePart {
    Whole,  // every control, "ANIMATE" included
    Head,   // neck, ears, eyes
    Arms,
    Body,
    Legs,   // legs and feet
    Fish,   // its place, turns, body, fins and eyes
};
constexpr int PosePartCount = 6;

const char* posePartName(PosePart part);  // "Whole Pose", "Head", "Arms", "Body", "Legs and Feet", "Fish"
bool partHolds(PosePart part, int control);  // control in [0, ControlCount)

// `current` with the controls of `part` taken from `source`; the camera and
// every other control stay as in `current`.
Pose withPart(const Pose& current, const Pose& source, PosePart part);
