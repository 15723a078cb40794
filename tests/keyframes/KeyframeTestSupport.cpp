// Helpers of the keyframe tests.
#include "KeyframeTestSupport.h"

#include "model/ControlSpec.h"
#include "model/Scene.h"

#include <sys/mount.h>  // for: mount(), umount2()

namespace {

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

double controlMinimum(int control) { return controlTable()[control].minimum; }
double controlMaximum(int control) { return controlTable()[control].maximum; }
double controlStep(int control) { return controlTable()[control].step; }

Pose randomPose(std::mt19937_64& random) {
    Pose pose = Pose::initial();
    for (int c = 0; c < ControlCount; ++c) {
        std::uniform_real_distribution<double> value(controlMinimum(c), controlMaximum(c));
        pose.controls[c] = value(random);
    }
    return pose;
}

SceneRecording recordScene(const Pose& pose) {
    SceneRecorder recorder;
    drawBearFishScene(pose, AnimationState{}, Matrix4::identity(), SceneSinks{&recorder});
    return recorder.take();
}

SmallDisk::SmallDisk(const std::string& folder_, int kilobytes) : folder(folder_) {
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    isMounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (isMounted) umount2(folder.c_str(), MNT_DETACH);
}

bool SmallDisk::remountReadOnly() {
    return isMounted && mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}
