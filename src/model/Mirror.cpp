// Mirror Pose: the table of partner controls and signs, and the exact turn
// the other way round for the eye controls' [0, 360] range.
#include "model/Mirror.h"

namespace {

using M = MirrorValue;

// Reflecting the scene across x = 0 keeps a turn about x and reverses a turn
// about y or z. The arms turn sideways about y and forwards about x; the
// legs' frames make their sideways turns about x and their forward turns
// about y (the right leg's frame is the left's reflected); the eyes' first
// axis is z, their second x; the fins move in their own plane, already
// drawn mirrored for the two sides.
const MirrorRow table[ControlCount] = {
    {FishXPosition, FishXPosition, M::Negated},
    {FishYPosition, FishYPosition, M::Same},
    {FishZPosition, FishZPosition, M::Same},
    {FishRotateX, FishRotateX, M::Same},
    {FishRotateY, FishRotateY, M::Negated},
    {FishRotateZ, FishRotateZ, M::Negated},
    {NeckFrontAngle, NeckFrontAngle, M::Same},
    {NeckLateralAngle, NeckLateralAngle, M::Negated},
    {NeckTwistAngle, NeckTwistAngle, M::Negated},
    {EarAngle, EarAngle, M::Same},  // both ears turn by it, already mirrored
    {EyePopping, EyePopping, M::Same},
    {BearLeftEyeAxis1, BearRightEyeAxis1, M::OtherTurn},
    {BearLeftEyeAxis2, BearRightEyeAxis2, M::Same},
    {BearRightEyeAxis1, BearLeftEyeAxis1, M::OtherTurn},
    {BearRightEyeAxis2, BearLeftEyeAxis2, M::Same},
    {LeftUpperArmLateral, RightUpperArmLateral, M::Negated},
    {LeftLowerArmLateral, RightLowerArmLateral, M::Negated},
    {LeftUpperArmFront, RightUpperArmFront, M::Same},
    {LeftLowerArmFront, RightLowerArmFront, M::Same},
    {RightUpperArmLateral, LeftUpperArmLateral, M::Negated},
    {RightLowerArmLateral, LeftLowerArmLateral, M::Negated},
    {RightUpperArmFront, LeftUpperArmFront, M::Same},
    {RightLowerArmFront, LeftLowerArmFront, M::Same},
    {BodyFrontAngle, BodyFrontAngle, M::Same},
    {BodyLateralAngle, BodyLateralAngle, M::Negated},
    {BodyTwistAngle, BodyTwistAngle, M::Negated},
    {LeftUpperLegLateral, RightUpperLegLateral, M::Same},
    {LeftUpperLegFront, RightUpperLegFront, M::Negated},
    {LeftLowerLegLateral, RightLowerLegLateral, M::Same},
    {RightUpperLegLateral, LeftUpperLegLateral, M::Same},
    {RightUpperLegFront, LeftUpperLegFront, M::Negated},
    {RightLowerLegLateral, LeftLowerLegLateral, M::Same},
    {RightLowerLegFront, LeftLowerLegFront, M::Negated},
    {LeftLowerLegFront, RightLowerLegFront, M::Negated},
    {LeftFootFront, RightFootFront, M::Negated},
    {LeftFootLateral, RightFootLateral, M::Same},
    {RightFootFront, LeftFootFront, M::Negated},
    {RightFootLateral, LeftFootLateral, M::Same},
    {FishSegmentSize, FishSegmentSize, M::Same},
    {FishBodyAngle, FishBodyAngle, M::Same},  // drives nothing
    {FishBackBodyAngle, FishBackBodyAngle, M::Negated},  // every segment's bend about y
    {FishRightFinAxis1, FishLeftFinAxis1, M::Same},
    {FishRightFinAxis2, FishLeftFinAxis2, M::Same},
    {FishLeftFinAxis1, FishRightFinAxis1, M::Same},
    {FishLeftFinAxis2, FishRightFinAxis2, M::Same},
    {FishScaleFactor, FishScaleFactor, M::Same},
    {FishLeftEyeAxis1, FishRightEyeAxis1, M::OtherTurn},
    {FishLeftEyeAxis2, FishRightEyeAxis2, M::Same},
    {FishRightEyeAxis1, FishLeftEyeAxis1, M::OtherTurn},
    {FishRightEyeAxis2, FishLeftEyeAxis2, M::Same},
    {AnimateFrame, AnimateFrame, M::Same},  // the built-in motion is not mirrored (docs/animation.md)
};

}  // namespace

const MirrorRow* mirrorTable() { return table; }

double mirroredTurn(double v) {
    if (v == 0 || v == 360 || v == -360) return v;
    // Where the subtraction is exact it undoes itself; checking that it gives
    // v back is checking that it was exact.
    if (v > 0 && v < 360) {
        const double other = 360 - v;
        if (360 - other == v) return other;
    } else if (v < 0 && v > -360) {
        const double other = -360 - v;
        if (-360 - other == v) return other;
    }
    return -v;
}

double mirroredValue(MirrorValue rule, double value) {
    switch (rule) {
    case MirrorValue::Same: return value;
    case MirrorValue::Negated: return value == 0 ? value : -value;  // a zero keeps its sign
    case MirrorValue::OtherTurn: return mirroredTurn(value);
    }
    return value;
}

Pose mirrorPose(const Pose& pose) {
    Pose mirrored = pose;
    for (const MirrorRow& row : table)
        mirrored.controls[row.partner] = mirroredValue(row.value, pose.controls[row.control]);
    return mirrored;
}
