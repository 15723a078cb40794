// libFuzzer target: the position-file reader over arbitrary text, into a
// pose. Beyond "no crash" (ASan/UBSan): the count of controls it reports
// applied is at least the number of controls that changed, and the camera's
// derived view (eye and up) can still be computed from whatever it read.
#include "app/PositionFile.h"
#include "view/OrbitCamera.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const Pose before = Pose::initial();
    Pose pose = before;
    const PositionRead read = readPosition(in, pose);
    int changed = 0;
    for (int i = 0; i < ControlCount; ++i)
        if (std::memcmp(&pose.controls[i], &before.controls[i], sizeof(double)) != 0) ++changed;
    if (read.controlsApplied < changed || read.controlsApplied < 0) std::abort();
    if (read.cameraNumbers < 0 || read.cameraNumbers > 7) std::abort();
    if (read.cameraNumbers < 7 && read.controlsApplied != 0) std::abort();

    OrbitCamera camera;
    camera.setPose(pose.camera);
    camera.updateViewingParameters();
    static volatile float sink;
    const Vec3 eye = camera.getPosition();
    const Vec3 up = camera.getUp();
    sink = eye.x + eye.y + eye.z + up.x + up.y + up.z + camera.getTwist();
    return 0;
}
