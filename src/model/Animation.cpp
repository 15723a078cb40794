// The animation clock and the rule that picks an animated joint's angle.
#include "model/Animation.h"

#include "model/Controls.h"

#include <cmath>

bool animating = true;
int frameCounter = 0;

void advanceFrameCounter() {
    frameCounter = frameCounter >= FrameCounterWrap - 1 ? 0 : frameCounter + 1;
}

namespace {

// t of a frame number read from "ANIMATE": truncated toward zero, then the
// remainder of the division by the period with the sign of the frame (as the
// integer remainder gives). Computed in double so that any stored value,
// however large, gives a defined result; NaN counts as frame 0.
int animateFrameTime(double frame, int period) {
    const double truncated = std::trunc(frame);
    if (std::isnan(truncated) || std::isinf(truncated)) return 0;
    return static_cast<int>(std::fmod(truncated, period));
}

double triangleWave(const AnimatedJoint& joint, int t) {
    return t < joint.period / 2 ? joint.first(t) : joint.second(t);
}

}  // namespace

namespace {

bool animateTestPasses(const AnimatedJoint& joint, double frame) {
    return joint.test == AnimateTest::Exact ? frame != 0.0 : std::trunc(frame) != 0.0;
}

}  // namespace

bool jointIsAnimated(const AnimatedJoint& joint) {
    return animating || animateTestPasses(joint, control(AnimateFrame));
}

double animatedAngle(const AnimatedJoint& joint, double sliderValue) {
    if (animating) return triangleWave(joint, frameCounter % joint.period);
    const double frame = control(AnimateFrame);
    if (animateTestPasses(joint, frame)) return triangleWave(joint, animateFrameTime(frame, joint.period));
    return sliderValue;
}
