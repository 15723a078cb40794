// The parts a saved pose can be applied to: every control but "ANIMATE" in
// exactly one part, and applying a part takes only its controls.
#include "KeyframeTestSupport.h"

#include "model/PoseParts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Tests control indices against partHolds, then uses the same predicate to work out what withPart
// must return, so the copying test leans on the partition test. The array omits PosePart::Whole,
// which overlaps the other parts and would raise every count by one.
const PosePart figureParts[] = {PosePart::Head, PosePart::Arms, PosePart::Body, PosePart::Legs, PosePart::Fish};

TEST(PoseParts, EveryControlButAnimateIsInExactlyOnePart) {
    for (int c = 0; c < ControlCount; ++c) {
        int parts = 0;
        // Each part adds 0 or 1, so the sum exposes both a control left out (0) and one claimed
        // twice (2).
        for (PosePart part : figureParts) parts += partHolds(part, c);
        EXPECT_EQ(parts, c == AnimateFrame ? 0 : 1) << c;
        // This includes AnimateFrame, which belongs to Whole although no single part holds it.
        EXPECT_TRUE(partHolds(PosePart::Whole, c)) << c;
    }
}

TEST(PoseParts, ThePartsHoldWhatTheirNamesSay) {
    struct Row {
        PosePart part;
        const char* name;
        // Only these two are looked up, not the controls between them.
        ControlId first, last;  // some controls it holds
        ControlId not1, not2;   // some it does not
    };
    const Row rows[] = {
        {PosePart::Head, "Head", NeckFrontAngle, BearRightEyeAxis2, LeftUpperArmLateral, FishLeftEyeAxis1},
        {PosePart::Arms, "Arms", LeftUpperArmLateral, RightLowerArmFront, BodyFrontAngle, LeftUpperLegLateral},
        {PosePart::Body, "Body", BodyFrontAngle, BodyTwistAngle, NeckTwistAngle, FishBodyAngle},
        {PosePart::Legs, "Legs and Feet", LeftLowerLegFront, RightFootLateral, RightLowerArmFront, FishSegmentSize},
        {PosePart::Fish, "Fish", FishXPosition, FishRightEyeAxis2, AnimateFrame, EyePopping},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(std::string(posePartName(row.part)), row.name);
        EXPECT_TRUE(partHolds(row.part, row.first)) << row.name;
        EXPECT_TRUE(partHolds(row.part, row.last)) << row.name;
        EXPECT_FALSE(partHolds(row.part, row.not1)) << row.name;
        EXPECT_FALSE(partHolds(row.part, row.not2)) << row.name;
    }
    EXPECT_EQ(std::string(posePartName(PosePart::Whole)), "Whole Pose");
}

TEST(PoseParts, ApplyingAPartTakesItsControlsAndKeepsTheRestAndTheCamera) {
    std::mt19937_64 random(47);
    Pose current = randomPose(random), saved = randomPose(random);
    // The cameras must differ, or the checks below could not tell whose camera was kept.
    current.camera.azimuth = 1.5f;
    saved.camera.azimuth = -2.0f;
    for (PosePart part : figureParts) {
        // Each part is applied to the unchanged current pose, so results do not build up from one
        // part to the next.
        const Pose result = withPart(current, saved, part);
        for (int c = 0; c < ControlCount; ++c)
            EXPECT_EQ(result.controls[c], partHolds(part, c) ? saved.controls[c] : current.controls[c]) << c;
        EXPECT_TRUE(result.camera == current.camera);
    }
    const Pose whole = withPart(current, saved, PosePart::Whole);
    // No control is exempt here: even AnimateFrame comes from the saved pose.
    for (int c = 0; c < ControlCount; ++c) EXPECT_EQ(whole.controls[c], saved.controls[c]);
    EXPECT_TRUE(whole.camera == current.camera);
}

}  // namespace
