// The animation clock and the rule that picks an animated joint's angle.
#include "model/Animation.h"

#include <cmath>

AnimationState AnimationClock::advance() {
    frame = frame >= FrameCounterWrap - 1 ? 0 : frame + 1;
    return state();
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

bool animateTestPasses(const AnimatedJoint& joint, double frame) {
    return joint.test == AnimateTest::Exact ? frame != 0.0 : std::trunc(frame) != 0.0;
}

}  // namespace

bool jointIsAnimated(const AnimatedJoint& joint, const AnimationState& state, double animateValue) {
    return state.running || animateTestPasses(joint, animateValue);
}

double animatedAngle(const AnimatedJoint& joint, const AnimationState& state, double animateValue, double ownValue) {
    if (state.running) return triangleWave(joint, state.frame % joint.period);
    if (animateTestPasses(joint, animateValue)) return triangleWave(joint, animateFrameTime(animateValue, joint.period));
    return ownValue;
}
