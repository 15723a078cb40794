// Every animated rotation of the scene, in one table: the bear's upper body,
// shoulders, hips and knees, and the bend of every fish chain joint. Each is a
// triangle wave in whole degrees over its period in frames.
#pragma once

#include "model/Animation.h"

extern const AnimatedJoint upperBodyJoint;      // x, 60 frames, 0 to 30
extern const AnimatedJoint leftShoulderJoint;   // x, 400 frames, -110 to 90
extern const AnimatedJoint rightShoulderJoint;  // x, 400 frames, -90 to 110
extern const AnimatedJoint hipJoint;            // y, 400 frames, -90 to 110 (both hips)
extern const AnimatedJoint leftKneeJoint;       // y, 200 frames, 0 to 100
extern const AnimatedJoint rightKneeJoint;      // y, 200 frames, -100 to 0
extern const AnimatedJoint headBendJoint;       // y, 40 frames, -10 to 10
extern const AnimatedJoint tailBendJoint;       // y, 40 frames, -10 to 10

// Frames after which every animated joint is back where it started: the
// least common multiple of their periods (1200).
int wholeAnimationCycle();

// The "ANIMATE" value that shows animation frame `frame` (>= 0). "ANIMATE" 0
// means no animation, so frame 0 is shown as one whole cycle later, which is
// the same picture.
double animateValueForFrame(int frame);
