// Pose: one pose of the scene as a value: the value of every control and
// the camera, which is all that a position file holds. It can be copied,
// compared, kept, and drawn without any widget: PoseControls makes it the
// model's control source. The viewer takes one from its sliders and camera
// and applies one to them, each in one call.
#pragma once

#include "model/ControlSource.h"
#include "model/Controls.h"

// The orbit camera's stored values. Angles in radians, distances in scene
// units; the defaults are the camera a new view starts with.
struct CameraPose {
    float elevation = 0.2f;
    float azimuth = 3.1415927f;  // pi rounded to single precision
    float dolly = -20.0f;
    float twist = 0.0f;
    float lookAt[3] = {0.0f, 0.0f, 0.0f};
};

struct Pose {
    double controls[ControlCount];  // by ControlId
    CameraPose camera;

    // Every control at its initial value, the default camera.
    static Pose initial();
};

// Exact equality: every value the same to the bit (so 0 and -0 differ, and a
// NaN equals the same NaN), as a saved file would tell them apart.
bool operator==(const CameraPose& a, const CameraPose& b);
bool operator!=(const CameraPose& a, const CameraPose& b);
bool operator==(const Pose& a, const Pose& b);
bool operator!=(const Pose& a, const Pose& b);

// A pose as the model's control source.
class PoseControls : public ControlSource {
public:
    explicit PoseControls(const Pose& pose) : pose(pose) {}  // `pose` outlives this
    double controlValue(int index) const override { return pose.controls[index]; }

private:
    const Pose& pose;
};
