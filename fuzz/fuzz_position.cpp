// libFuzzer target: the position-file reader over arbitrary text, into a fresh
// camera and a recorder of control values. Beyond "no crash" (ASan/UBSan):
// every control it sets has an index in range, the count it returns is the
// number of controls it set, and the camera's derived view (eye and up) can
// still be computed from whatever it read.
#include "app/PositionFile.h"
#include "view/OrbitCamera.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {
constexpr int NumControls = 51;  // the viewer's control count
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    OrbitCamera camera;
    double values[NumControls] = {};
    int calls = 0;
    const int applied = readPosition(in, camera, NumControls, [&](int index, double value) {
        if (index < 0 || index >= NumControls) std::abort();
        values[index] = value;
        ++calls;
    });
    if (applied != calls || applied < 0) std::abort();

    camera.updateViewingParameters();
    static volatile float sink;
    const Vec3 eye = camera.getPosition();
    const Vec3 up = camera.getUp();
    sink = eye.x + eye.y + eye.z + up.x + up.y + up.z + camera.getTwist() +
           static_cast<float>(applied > 0 ? values[0] : 0.0);
    return 0;
}
