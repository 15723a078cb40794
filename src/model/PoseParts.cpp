// The parts of the figure as a table of control ranges.
#include "model/PoseParts.h"

namespace {

struct ControlRange {
    ControlId first, last;  // both included
};

// The part's enum value is the index of its row in the table, so the rows must stay in the order
// of PosePart.
struct PartRow {
    PosePart part;
    const char* name;
    ControlRange ranges[2];  // an unused range is {ControlCount, ControlCount}
};

// Starts past the last valid control, so partHolds never matches it.
constexpr ControlRange none = {ControlCount, ControlCount};

// The ranges rely on the numeric order of ControlId: a control inserted between two ends joins
// that part. Fish needs two ranges because its placement controls come before the neck's and its
// other controls after the feet's.
const PartRow parts[PosePartCount] = {
    {PosePart::Whole, "Whole Pose", {{FishXPosition, AnimateFrame}, none}},
    {PosePart::Head, "Head", {{NeckFrontAngle, BearRightEyeAxis2}, none}},
    {PosePart::Arms, "Arms", {{LeftUpperArmLateral, RightLowerArmFront}, none}},
    {PosePart::Body, "Body", {{BodyFrontAngle, BodyTwistAngle}, none}},
    {PosePart::Legs, "Legs and Feet", {{LeftUpperLegLateral, RightFootLateral}, none}},
    {PosePart::Fish, "Fish", {{FishXPosition, FishRotateZ}, {FishSegmentSize, FishRightEyeAxis2}}},
};

}  // namespace

const char* posePartName(PosePart part) { return parts[static_cast<int>(part)].name; }

bool partHolds(PosePart part, int control) {
    for (const ControlRange& range : parts[static_cast<int>(part)].ranges)
        if (control >= range.first && control <= range.last) return true;
    return false;
}

// Starting from a copy of `current` is what keeps its camera, even for the whole pose.
Pose withPart(const Pose& current, const Pose& source, PosePart part) {
    Pose result = current;
    for (int c = 0; c < ControlCount; ++c)
        if (partHolds(part, c)) result.controls[c] = source.controls[c];
    return result;
}
