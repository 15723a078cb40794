// Position files (".pos"): the camera line ("%f" x 7: elevation, azimuth,
// dolly, twist, look-at x y z) and one "%d %f" line per control. Reading takes
// whitespace-separated numbers through float and applies control pairs one by
// one until the first unreadable or out-of-range pair.
#pragma once

#include <functional>
#include <istream>
#include <string>

class OrbitCamera;

// The text of a position file for this camera and these control values.
std::string formatPosition(const OrbitCamera& camera, int numControls,
                           const std::function<double(int)>& getControl);

// Reads a position from `in` into `camera` and, pair by pair, through
// setControl (index < numControls). A camera line that cannot be read in full
// keeps the camera's values for the missing numbers and sets no control.
// Returns the number of control pairs applied.
int readPosition(std::istream& in, OrbitCamera& camera, int numControls,
                 const std::function<void(int, double)>& setControl);
