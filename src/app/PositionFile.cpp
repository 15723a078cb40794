// Position file text: writing the camera line and control lines, and reading
// them back pair by pair.
#include "app/PositionFile.h"

#include "view/OrbitCamera.h"

#include <cstdio>

std::string formatPosition(const Pose& pose) {
    const CameraPose& c = pose.camera;
    char line[512];  // "%f" of any float fits: at most 39 digits before the point
    std::string text;
    std::snprintf(line, sizeof line, "%f %f %f %f %f %f %f\n",
                  static_cast<double>(c.elevation), static_cast<double>(c.azimuth),
                  static_cast<double>(c.dolly), static_cast<double>(c.twist),
                  static_cast<double>(c.lookAt[0]), static_cast<double>(c.lookAt[1]),
                  static_cast<double>(c.lookAt[2]));
    text += line;
    for (int i = 0; i < ControlCount; ++i) {
        // A control value is a double and may be far outside float range;
        // print it whole rather than cut it.
        const int needed = std::snprintf(line, sizeof line, "%d %f\n", i, pose.controls[i]);
        if (needed < static_cast<int>(sizeof line)) {
            text += line;
        } else {
            std::string wide(static_cast<size_t>(needed) + 1, '\0');
            std::snprintf(wide.data(), wide.size(), "%d %f\n", i, pose.controls[i]);
            wide.resize(static_cast<size_t>(needed));
            text += wide;
        }
    }
    return text;
}

namespace {

// Why a read failed: the end of the input, or text that is not a number.
PositionRead::End failure(const std::istream& in) {
    return in.eof() ? PositionRead::End::EndOfFile : PositionRead::End::Unreadable;
}

}  // namespace

PositionRead readPosition(std::istream& in, Pose& pose) {
    PositionRead result;

    // The camera: elevation, azimuth, dolly, twist, look-at x, y, z. Numbers
    // that cannot be read keep the pose's values; those read are set through
    // the camera's own setters, as on the camera itself.
    OrbitCamera camera;
    camera.setPose(pose.camera);
    const Vec3 lookAt = camera.getLookAt();
    float values[7] = {camera.getElevation(), camera.getAzimuth(), camera.getDolly(),
                       camera.getTwist(), lookAt.x, lookAt.y, lookAt.z};
    for (float& value : values) {
        float number;
        if (!(in >> number)) {
            result.end = failure(in);
            break;
        }
        value = number;
        ++result.cameraNumbers;
    }
    const int read = result.cameraNumbers;
    if (read > 0) camera.setElevation(values[0]);
    if (read > 1) camera.setAzimuth(values[1]);
    if (read > 2) camera.setDolly(values[2]);
    if (read > 3) camera.setTwist(values[3]);
    if (read > 4) camera.setLookAt(Vec3(values[4], values[5], values[6]));
    pose.camera = camera.pose();
    if (read < 7) return result;  // an incomplete camera line changes no control

    // Control pairs, applied one by one until the first unreadable pair or
    // out-of-range index. The index is read unsigned: a negative one reads as
    // a huge value and ends the loop too.
    unsigned int controlNum;
    float value;
    while (true) {
        if (!(in >> controlNum)) {
            result.end = failure(in);
            break;
        }
        if (!(in >> value)) {
            // An index without its value: the file is cut short or damaged.
            result.end = PositionRead::End::Unreadable;
            break;
        }
        if (controlNum >= static_cast<unsigned int>(ControlCount)) {
            result.end = PositionRead::End::IndexOutOfRange;
            break;
        }
        pose.controls[controlNum] = value;
        ++result.controlsApplied;
    }
    return result;
}
