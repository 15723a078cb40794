// Helpers of the keyframe tests: poses that differ in chosen controls,
// random poses within the controls' ranges, and one frame of the scene as
// a recording; the small disks of the shared support.
#pragma once

#include "draw/SceneRecording.h"
#include "model/Controls.h"
#include "model/KeyedAnimation.h"
#include "model/Pose.h"
#include "support/SmallDisk.h"  // for: SmallDisk, fillDisk()

#include <initializer_list>
#include <random>
#include <string>
#include <utility>

// The initial pose with the given controls changed.
Pose poseWith(std::initializer_list<std::pair<ControlId, double>> values);

// Every control uniform in its range [minimum, maximum] (as doubles, with all
// their binary digits); the camera as it is at start.
Pose randomPose(std::mt19937_64& random);

// The range and slider step of a control, from the control table.
double controlMinimum(int control);
double controlMaximum(int control);
double controlStep(int control);

// One frame of the scene for `pose` with the built-in motion's clock stopped,
// drawn onto the identity: world placements.
SceneRecording recordScene(const Pose& pose);
