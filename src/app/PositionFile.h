// Position files (".pos"): the camera line ("%f" x 7: elevation, azimuth,
// dolly, twist, look-at x y z) and one "%d %f" line per control. Reading takes
// whitespace-separated numbers through float and applies control pairs one by
// one until the first unreadable or out-of-range pair.
#pragma once

#include "model/Pose.h"

#include <istream>
#include <string>

// The text of a position file for this pose.
std::string formatPosition(const Pose& pose);

// What a read took from the file.
struct PositionRead {
    enum class End {
        EndOfFile,        // everything up to the end was read
        Unreadable,       // text that is not a number of the expected kind, or a pair cut short
        IndexOutOfRange,  // a control index not below ControlCount
    };
    int cameraNumbers = 0;    // of the camera line's 7
    int controlsApplied = 0;  // control pairs applied
    End end = End::EndOfFile;

    bool nothingRead() const { return cameraNumbers == 0; }
    // The file stopped before its end, or in the middle of the camera line.
    bool stoppedEarly() const { return end != End::EndOfFile || (cameraNumbers > 0 && cameraNumbers < 7); }
};

// Reads a position from `in` into `pose`, which starts as the pose to change:
// the camera numbers go through the orbit camera's setters (so a negative
// elevation gets a turn added), then control pairs are applied one by one. A
// camera line that cannot be read in full keeps the pose's values for the
// missing numbers and sets no control.
PositionRead readPosition(std::istream& in, Pose& pose);
