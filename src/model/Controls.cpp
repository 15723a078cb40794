// The control table: labels (character for character, including the two
// repeated "lower leg lateral" labels), bounds, steps and initial values.
#include "model/Controls.h"


namespace {

// Holds the constant table that describes the controls and serves it in two ways. fillControlTable
// turns the rows into ControlSpec records for a caller's array, placing them by the id they carry,
// while initialControlValue reads a single starting value straight from the table by position.
// Both give the same answer for an index only while the rows stand in ControlId order, so a new
// control needs its enumerator and its row at the same place.
struct ControlRow {
    ControlId id;
    // Copied into the record's own buffer by ControlSpec, which cuts it after 127 characters.
    const char* label;
    // Same order as the ControlSpec constructor's parameters; all four are floats, so swapped
    // numbers in a row would still compile.
    float minimum, maximum, step, value;
};

// The array size is fixed by ControlCount: a surplus row does not compile, but a forgotten one
// leaves a zeroed last row with id 0, whose empty label and zero bounds would replace Fish X
// Position in fillControlTable.
const ControlRow controlRows[ControlCount] = {
    {FishXPosition, "Fish X Position", -10, 10, 0.1f, 0},
    {FishYPosition, "Fish Y Position", -10, 10, 0.1f, 0},
    {FishZPosition, "Fish Z Position", -10, 10, 0.1f, 0},
    {FishRotateX, "Fish rotation about x", -360, 360, 0.1f, 0},
    {FishRotateY, "Fish rotation about y", -360, 360, 0.1f, 0},
    {FishRotateZ, "Fish rotation about z", -360, 360, 0.1f, 0},
    {NeckFrontAngle, "Neck Front Angle", -40, 40, 0.1f, 1},
    {NeckLateralAngle, "Neck Lateral Angle", -40, 40, 0.1f, 1},
    {NeckTwistAngle, "Neck Twisting Angle", -40, 40, 0.1f, 1},
    {EarAngle, "Ear Agnle", 1, 5, 0.1f, 1},
    {EyePopping, "Eye Popping", 1, 3, 0.1f, 1},
    {BearLeftEyeAxis1, "Bear Left Eye Axis 1", 0, 360, 1, 0},
    {BearLeftEyeAxis2, "Bear Left Eye Axis 2", 0, 360, 1, 0},
    {BearRightEyeAxis1, "Bear Right Eye Axis 1", 0, 360, 1, 0},
    {BearRightEyeAxis2, "Bear Right Eye Axis 2", 0, 360, 1, 0},
    {LeftUpperArmLateral, "Left upper arm lateral angle", -100, 100, 0.1f, -68},
    {LeftLowerArmLateral, "Left lower arm lateral angle", -100, 100, 0.1f, 1},
    {LeftUpperArmFront, "Left upper arm front angle", -100, 100, 0.1f, 1},
    {LeftLowerArmFront, "Left lower arm front angle", -100, 100, 0.1f, -67},
    {RightUpperArmLateral, "Right upper arm lateral anlge", -100, 100, 0.1f, 68},
    {RightLowerArmLateral, "Right lower arm lateral angle", -100, 100, 0.1f, 1},
    {RightUpperArmFront, "Right upper arm front angle", -100, 100, 0.1f, 1},
    {RightLowerArmFront, "Right lower arm front angle", -100, 100, 0.1f, -67},
    {BodyFrontAngle, "Body front angle", -100, 100, 0.1f, 1},
    {BodyLateralAngle, "Body lateral angle", -100, 100, 0.1f, 1},
    {BodyTwistAngle, "Body twisting angle", -100, 100, 0.1f, 1},
    {LeftUpperLegLateral, "Left upper leg lateral angle", -100, 100, 0.1f, 1},
    {LeftUpperLegFront, "Left upper leg front angle", -100, 100, 0.1f, 1},
    {LeftLowerLegLateral, "Left lower leg lateral angle", -100, 100, 0.1f, 1},
    {RightUpperLegLateral, "Right upper leg lateral angle", -100, 100, 0.1f, 1},
    {RightUpperLegFront, "Right upper leg front angle", -100, 100, 0.1f, 1},
    {RightLowerLegLateral, "Right lower leg lateral angle", -100, 100, 0.1f, 1},
    // Indices 32 and 33 drive the knees' front bend although their labels say
    // "lateral"; the labels are kept as users know them.
    {RightLowerLegFront, "Right lower leg lateral angle", -100, 100, 0.1f, 1},
    {LeftLowerLegFront, "Left lower leg lateral angle", -100, 100, 0.1f, 1},
    {LeftFootFront, "Left foot front angle", -100, 100, 0.1f, 1},
    {LeftFootLateral, "Left foot lateral angle", -100, 100, 0.1f, 1},
    {RightFootFront, "Right foot front angle", -100, 100, 0.1f, 1},
    {RightFootLateral, "Right foot lateral angle", -100, 100, 0.1f, 1},
    {FishSegmentSize, "Fish Body Segment Size", 0.2f, 1, 0.1f, 0.2f},
    {FishBodyAngle, "Fish Body Angle", -4, 4, 0.1f, 0},
    {FishBackBodyAngle, "Fish Back Body Angle", -360, 360, 0.1f, 0},
    {FishRightFinAxis1, "Fish Right Fin Axis 1", -0.35f, 0.35f, 0.01f, 0},
    {FishRightFinAxis2, "Fish Right Fin Axis 2", -0.5f, 0.5f, 0.01f, 0},
    {FishLeftFinAxis1, "Fish Left Fin Axis 1", -0.35f, 0.35f, 0.01f, 0},
    {FishLeftFinAxis2, "Fish Left Fin Axis 2", -0.5f, 0.5f, 0.01f, 0},
    {FishScaleFactor, "Fish Scale Factor", 0.8f, 0.98f, 0.01f, 0.8f},
    {FishLeftEyeAxis1, "Fish Left Eye Axis 1", 0, 360, 1, 0},
    {FishLeftEyeAxis2, "Fish Left Eye Axis 2", 0, 360, 1, 0},
    {FishRightEyeAxis1, "Fish Right Eye Axis 1", 0, 360, 1, 0},
    {FishRightEyeAxis2, "Fish Right Eye Axis 2", 0, 360, 1, 0},
    {AnimateFrame, "ANIMATE", 0, 10000, 0.1f, 0},
};

}  // namespace

// The caller provides room for ControlCount records; what they held before is overwritten.
void fillControlTable(ControlSpec* controls) {
    // The row's id, not its position, picks the target: FishScaleFactor fills controls[45] with
    // 0.8 to 0.98, step 0.01, starting at 0.8.
    for (const ControlRow& row : controlRows)
        controls[row.id] = ControlSpec(row.label, row.minimum, row.maximum, row.step, row.value);
}

// The index is not checked. Widening keeps the float's rounding, so FishSegmentSize starts at the
// double nearest to nothing shorter than 0.2f itself, about 0.200000003, and does not compare
// equal to the double 0.2.
double initialControlValue(int index) { return controlRows[index].value; }
