// The scene: the bear, then the fish placed by its six controls, starting
// from ambient (1, 1, 1) and diffuse (0.5, 0.5, 0). One call draws one frame
// for a pose and an animation state onto `base` (a view's viewing transform,
// or the identity for world coordinates) and hands every piece and joint to
// `sinks`, in drawing order. It reads and writes nothing else: the caller
// advances the viewer's animation clock, if it keeps one.
#pragma once

#include "draw/SceneSink.h"
#include "model/Animation.h"
#include "model/Pose.h"

void drawBearFishScene(const Pose& pose, AnimationState animation, const Matrix4& base, const SceneSinks& sinks);

class Figure;
// The same onto a figure made by the caller (for one that watches its
// placements, for instance).
void drawBearFishScene(Figure& f);
