// Position file text: writing the camera line and control lines, and reading
// them back pair by pair.
#include "app/PositionFile.h"

#include "view/OrbitCamera.h"

#include <cstdio>

std::string formatPosition(const OrbitCamera& camera, int numControls,
                           const std::function<double(int)>& getControl) {
    const Vec3 lookAt = camera.getLookAt();
    char line[512];  // "%f" of any float fits: at most 39 digits before the point
    std::string text;
    std::snprintf(line, sizeof line, "%f %f %f %f %f %f %f\n",
                  static_cast<double>(camera.getElevation()), static_cast<double>(camera.getAzimuth()),
                  static_cast<double>(camera.getDolly()), static_cast<double>(camera.getTwist()),
                  static_cast<double>(lookAt.x), static_cast<double>(lookAt.y),
                  static_cast<double>(lookAt.z));
    text += line;
    for (int i = 0; i < numControls; ++i) {
        // A control value is a double and may be far outside float range;
        // print it whole rather than cut it.
        const int needed = std::snprintf(line, sizeof line, "%d %f\n", i, getControl(i));
        if (needed < static_cast<int>(sizeof line)) {
            text += line;
        } else {
            std::string wide(static_cast<size_t>(needed) + 1, '\0');
            std::snprintf(wide.data(), wide.size(), "%d %f\n", i, getControl(i));
            wide.resize(static_cast<size_t>(needed));
            text += wide;
        }
    }
    return text;
}

int readPosition(std::istream& in, OrbitCamera& camera, int numControls,
                 const std::function<void(int, double)>& setControl) {
    // The camera: elevation, azimuth, dolly, twist, look-at x, y, z. Numbers
    // that cannot be read keep the camera's current values.
    const Vec3 lookAt = camera.getLookAt();
    float values[7] = {camera.getElevation(), camera.getAzimuth(), camera.getDolly(),
                       camera.getTwist(), lookAt.x, lookAt.y, lookAt.z};
    int read = 0;
    for (float& value : values) {
        float number;
        if (!(in >> number)) break;
        value = number;
        ++read;
    }
    if (read > 0) camera.setElevation(values[0]);
    if (read > 1) camera.setAzimuth(values[1]);
    if (read > 2) camera.setDolly(values[2]);
    if (read > 3) camera.setTwist(values[3]);
    if (read > 4) camera.setLookAt(Vec3(values[4], values[5], values[6]));
    if (read < 7) return 0;  // an incomplete camera line changes no control

    // Control pairs, applied one by one until the first unreadable pair or
    // out-of-range index. The index is read unsigned: a negative one reads as
    // a huge value and ends the loop too.
    int applied = 0;
    unsigned int controlNum;
    float value;
    while (in >> controlNum >> value) {
        if (controlNum >= static_cast<unsigned int>(numControls)) break;
        setControl(static_cast<int>(controlNum), value);
        ++applied;
    }
    return applied;
}
