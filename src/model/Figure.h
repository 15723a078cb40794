// Figure: one draw of the bear and the fish for one pose and one animation
// state. It is the scene builder the figure code draws with (placements,
// materials, primitives, joints) together with what the figures read: the
// pose's controls and the animated joints' rule. Nothing global is read or
// written: the same pose and state give the same pieces every time.
#pragma once

#include "draw/SceneBuilder.h"
#include "model/Animation.h"
#include "model/Controls.h"
#include "model/Pose.h"

class Figure : public SceneBuilder {
public:
    // `pose` and `sinks` outlive the figure; `base` places the scene (a
    // view's viewing transform, or the identity for world coordinates).
    Figure(const Pose& pose, AnimationState animation, const SceneSinks& sinks, const Matrix4& base);

    double control(ControlId id) const { return pose.controls[id]; }
    const AnimationState& animation() const { return animationState; }

    // An animated joint's angle in this frame, or its own control's value
    // when it does not follow the animation (model/Animation.h).
    double animatedAngle(const AnimatedJoint& joint, double ownValue) const;
    bool jointIsAnimated(const AnimatedJoint& joint) const;

private:
    const Pose& pose;
    AnimationState animationState;
};
