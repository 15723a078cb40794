// Helpers of the keyframe tests.
#include "KeyframeTestSupport.h"

#include "model/ControlSpec.h"
#include "model/Scene.h"

namespace {

// Builds test poses from the initial one, looks up control limits and records a drawn scene. The
// control table is filled once, through a static initialiser on first use, and then shared by the
// three limit functions, two of which randomPose calls for each control.
const ControlSpec* controlTable() {
    static ControlSpec table[ControlCount];
    static bool filled = (fillControlTable(table), true);
    (void)filled;
    return table;
}

}  // namespace

Pose poseWith(std::initializer_list<std::pair<ControlId, double>> values) {
    Pose pose = Pose::initial();
    for (const auto& [control, value] : values) pose.controls[control] = value;
    return pose;
}

// The index must lie in 0 to ControlCount - 1.
double controlMinimum(int control) { return controlTable()[control].minimum; }
double controlMaximum(int control) { return controlTable()[control].maximum; }
double controlStep(int control) { return controlTable()[control].step; }

Pose randomPose(std::mt19937_64& random) {
    Pose pose = Pose::initial();
    for (int c = 0; c < ControlCount; ++c) {
        std::uniform_real_distribution<double> value(controlMinimum(c), controlMaximum(c));
        // Drawn in index order, one value per control.
        pose.controls[c] = value(random);
    }
    return pose;
}

SceneRecording recordScene(const Pose& pose) {
    SceneRecorder recorder;
    drawBearFishScene(pose, AnimationState{}, Matrix4::identity(), SceneSinks{&recorder});
    return recorder.take();
}
