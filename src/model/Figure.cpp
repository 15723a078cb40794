// Figure: the controls and the animation rule of one draw.
#include "model/Figure.h"

// Answers joint questions by passing the held animation state and the pose's AnimateFrame value to
// the free functions.
Figure::Figure(const Pose& pose_, AnimationState animation, const SceneSinks& sinks, const Matrix4& base)
    : SceneBuilder(sinks, base), pose(pose_), animationState(animation) {}

double Figure::animatedAngle(const AnimatedJoint& joint, double ownValue) const {
    // The leading :: is needed: the plain name would find this two-argument member instead.
    return ::animatedAngle(joint, animationState, control(AnimateFrame), ownValue);
}

bool Figure::jointIsAnimated(const AnimatedJoint& joint) const {
    return ::jointIsAnimated(joint, animationState, control(AnimateFrame));
}
