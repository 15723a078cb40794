// The control set: the 51 posable quantities, addressed everywhere by their
// zero-based index. The indices are part of the position-file format and must
// never change.
#pragma once

#include "model/ControlSpec.h"

enum ControlId {
    FishXPosition, FishYPosition, FishZPosition,
    FishRotateX, FishRotateY, FishRotateZ,
    NeckFrontAngle, NeckLateralAngle, NeckTwistAngle,
    EarAngle, EyePopping,
    BearLeftEyeAxis1, BearLeftEyeAxis2, BearRightEyeAxis1, BearRightEyeAxis2,
    LeftUpperArmLateral, LeftLowerArmLateral, LeftUpperArmFront, LeftLowerArmFront,
    RightUpperArmLateral, RightLowerArmLateral, RightUpperArmFront, RightLowerArmFront,
    BodyFrontAngle, BodyLateralAngle, BodyTwistAngle,
    LeftUpperLegLateral, LeftUpperLegFront, LeftLowerLegLateral,
    RightUpperLegLateral, RightUpperLegFront, RightLowerLegLateral,
    RightLowerLegFront, LeftLowerLegFront,
    LeftFootFront, LeftFootLateral, RightFootFront, RightFootLateral,
    FishSegmentSize, FishBodyAngle, FishBackBodyAngle,
    FishRightFinAxis1, FishRightFinAxis2, FishLeftFinAxis1, FishLeftFinAxis2,
    FishScaleFactor,
    FishLeftEyeAxis1, FishLeftEyeAxis2, FishRightEyeAxis1, FishRightEyeAxis2,
    AnimateFrame,
    ControlCount  // 51
};

// Fills controls[0 .. ControlCount) with the table of labels, bounds, steps
// and initial values.
void fillControlTable(ControlSpec* controls);

// A control's initial value, widened from the table's single precision.
double initialControlValue(int index);  // index in [0, ControlCount)
