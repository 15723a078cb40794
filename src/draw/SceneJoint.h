// Scene joints: the figure's hierarchy as the model draws it. The model opens
// a joint where a part of the figure turns about a point of its own (a
// shoulder, a knee, a fish segment), at the placement of that point, and
// closes it where that part ends; every piece and joint drawn in between
// moves with it. Sinks that keep the hierarchy (the glTF recorder) take the
// marks; drawing and ray files ignore them, so the marks change no picture
// and no file.
#pragma once

#include "math/Matrix4.h"

// One joint as the model opens it. Valid only during the sink call.
class SceneJoint {
public:
    SceneJoint(const char* name, const Matrix4& placement) : name(name), placement(placement) {}

    const char* name;   // unique in the scene, e.g. "LeftElbow"; not owned
    Matrix4 placement;  // where it opens, in the draw's frame

    const double* modelview() const { return placement.m; }  // column-major
};
