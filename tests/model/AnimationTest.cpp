// The animation: every animated joint's angle by frame and by "ANIMATE", the
// viewer's clock advancing once per drawing of the bear and wrapping without
// a jump, and the animated angle showing up in the exported scene.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "model/AnimatedJoints.h"
#include "model/Animation.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"

#include <FL/Fl.H>
#include <FL/Fl_Value_Slider.H>
#include <gtest/gtest.h>
#include <climits>
#include <cmath>

namespace {

// One row of the joint table: a joint, the control that serves as its slider, and the exact angles
// the tests expect from animatedAngle. Both hips share hipJoint and differ only in their slider.
struct JointCase {
    const char* name;
    const AnimatedJoint* joint;
    ControlId slider;
    // Angles at frames 0, 100, 200 while animating, then with the animation off
    // and "ANIMATE" at 0, 0.5, 25, 45, 250 (derived by hand from each wave).
    double byFrame[3];
    // The first two entries tell 0 from 0.5: at exactly 0 the angle is the slider's value, while
    // 0.5 already selects the wave, truncated to frame 0. The upper body therefore gives its
    // slider's 1, then the wave's 0.
    double byAnimate[5];
};

// Angles come from the frame's remainder by the joint's period. For example, the upper body
// repeats every 60 frames, so frame 100 is 40 into the wave, on the way down at 60 - 40 = 20, and
// 250 is 10 into it, giving 10.
const JointCase jointCases[] = {
    {"upper body", &upperBodyJoint, BodyFrontAngle, {0, 20, 20}, {1, 0, 25, 15, 10}},
    {"left shoulder", &leftShoulderJoint, LeftUpperArmFront, {90, -10, -110}, {1, 1, 65, 45, -60}},
    {"right shoulder", &rightShoulderJoint, RightUpperArmFront, {-90, 10, 110}, {1, 1, -65, -45, 60}},
    {"left hip", &hipJoint, LeftUpperLegFront, {-90, 10, 110}, {1, 1, -65, -45, 60}},
    {"right hip", &hipJoint, RightUpperLegFront, {-90, 10, 110}, {1, 1, -65, -45, 60}},
    {"left knee", &leftKneeJoint, LeftLowerLegFront, {0, 100, 0}, {1, 1, 25, 45, 50}},
    {"right knee", &rightKneeJoint, RightLowerLegFront, {0, -100, 0}, {1, 1, -25, -45, -50}},
    {"fish head bend", &headBendJoint, FishBackBodyAngle, {10, -10, 10}, {0, 10, -5, 5, 0}},
    {"fish tail bend", &tailBendJoint, FishBackBodyAngle, {-10, 10, -10}, {0, -10, 5, -5, 0}},
};

const double animateValues[5] = {0, 0.5, 25, 45, 250};

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override { initApplication(); }
    void TearDown() override { setAnimate(0); }
    void setAnimate(double v) { ArmatonApplication::instance().setControlValue(AnimateFrame, v); }
    double slider(ControlId id) { return ArmatonApplication::instance().getControlValue(id); }
    // The angle the joint gets in a frame drawn in `state`, with the sliders' "ANIMATE".
    double angle(const AnimatedJoint& joint, AnimationState state, double own) {
        return animatedAngle(joint, state, slider(AnimateFrame), own);
    }
    ArmatonView& view() { return *ArmatonApplication::instance().getWindows()->view; }
};

const AnimationState Still{false, 0};

}  // namespace

TEST_F(AnimationTest, WhileAnimatingEachJointFollowsTheFrameCounter) {
    for (const JointCase& c : jointCases) {
        for (int i = 0; i < 3; ++i) {
            const AnimationState running{true, 100 * i};
            EXPECT_EQ(angle(*c.joint, running, slider(c.slider)), c.byFrame[i]) << c.name << " frame " << 100 * i;
            EXPECT_TRUE(jointIsAnimated(*c.joint, running, slider(AnimateFrame))) << c.name;
        }
    }
}

TEST_F(AnimationTest, WithTheAnimationOffEachJointFollowsAnimateOrItsSlider) {
    const AnimationState off{false, 12345};  // the frame is ignored
    for (const JointCase& c : jointCases) {
        for (int i = 0; i < 5; ++i) {
            setAnimate(animateValues[i]);
            EXPECT_EQ(angle(*c.joint, off, slider(c.slider)), c.byAnimate[i])
                << c.name << " ANIMATE " << animateValues[i];
        }
    }
}

TEST_F(AnimationTest, TheUpperBodyWaveAtTheEdgesOfItsHalves) {
    const struct { double frame; double angle; } cases[] = {{29, 29}, {30, 30}, {45, 15}, {59, 1}, {60, 0}};
    for (const auto& c : cases) {
        setAnimate(c.frame);
        EXPECT_EQ(angle(upperBodyJoint, Still, 1), c.angle) << c.frame;
    }
}

TEST_F(AnimationTest, AnimateValuesThatAreNoOrdinaryFrameStillGiveADefinedAngle) {
    const double values[] = {1e30, -1e30, std::nan(""), INFINITY, -7.9};
    for (double v : values) {
        setAnimate(v);
        for (const JointCase& c : jointCases) {
            const double a = angle(*c.joint, Still, slider(c.slider));
            EXPECT_TRUE(std::isfinite(a)) << c.name << " ANIMATE " << v;
            EXPECT_LE(std::fabs(a), 400) << c.name << " ANIMATE " << v;
        }
    }
    setAnimate(-7.9);  // truncated to -7, remainder -7: the first half of every wave
    EXPECT_EQ(angle(upperBodyJoint, Still, 1), -7);
}

TEST_F(AnimationTest, TheCounterWrapsAtAMultipleOfEveryPeriodSoNoJointJumps) {
    for (const JointCase& c : jointCases) {
        EXPECT_EQ(FrameCounterWrap % c.joint->period, 0) << c.name;
        AnimationClock clock;
        clock.frame = FrameCounterWrap - 1;
        const double last = angle(*c.joint, clock.state(), 0);
        const AnimationState wrapped = clock.advance();
        ASSERT_EQ(clock.frame, 0);
        ASSERT_EQ(wrapped.frame, 0);
        EXPECT_TRUE(wrapped.running);
        const double first = angle(*c.joint, wrapped, 0);
        const double periodEnd = angle(*c.joint, {true, c.joint->period - 1}, 0);
        EXPECT_EQ(last, periodEnd) << c.name;
        EXPECT_LE(std::fabs(first - last), 1) << c.name;
    }
    EXPECT_LE(FrameCounterWrap, INT_MAX);
}

TEST_F(AnimationTest, EveryModelDrawAdvancesTheCounterByOne) {
    ArmatonWindows& windows = showApplication();
    TempDir dir;
    const int before = view().animation.frame;
    exportRayText(dir.file("one.ray"));
    exportRayText(dir.file("two.ray"));
    EXPECT_EQ(view().animation.frame, before + 2);
    windows.view->make_current();
    windows.view->draw();
    EXPECT_EQ(view().animation.frame, before + 3);
    ASSERT_TRUE(windows.saveGltfScene(dir.file("one.glb").c_str()));
    EXPECT_EQ(view().animation.frame, before + 4);
}

// Draws of any cause advance the clock: with the animation on, moving a
// slider draws the next frame at once, so the animation speeds up while it moves.
TEST_F(AnimationTest, ASliderMoveDrawsTheNextFrame) {
    ArmatonWindows& windows = showApplication();
    ArmatonApplication& app = ArmatonApplication::instance();
    app.animationEnabled = true;
    view().animation.running = true;
    Fl::flush();
    for (int move = 1; move <= 3; ++move) {
        const int before = view().animation.frame;
        app.getSlider(NeckFrontAngle)->value(10 * move);
        app.getSlider(NeckFrontAngle)->do_callback();
        Fl::flush();  // the toolkit draws the damaged view
        EXPECT_EQ(view().animation.frame, before + 1) << "move " << move;
    }
    EXPECT_TRUE(windows.view->animation.running);
    app.animationEnabled = false;
}

TEST_F(AnimationTest, TheExportedLimbsFollowAnimate) {
    // "ANIMATE" 250 puts the left hip at 60; 0.5 leaves it on its slider (1).
    // The thigh hangs from the whole figure, which "ANIMATE" does not turn.
    showApplication();
    view().animation.running = false;
    TempDir dir;
    auto leftThigh = [&](double animate) {
        setAnimate(animate);
        const std::vector<RayRecord> records = parseRayRecords(exportRayText(dir.file("limbs.ray")));
        EXPECT_EQ(records.size(), 67u);
        return records.size() > 27 ? records[27] : RayRecord{};
    };
    const RayRecord atSlider = leftThigh(0.5);
    const RayRecord animated60 = leftThigh(250);
    ArmatonApplication::instance().setControlValue(LeftUpperLegFront, 60);
    const RayRecord slider60 = leftThigh(0);
    EXPECT_EQ(slider60.shape, "cone");
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(animated60.matrix[e], slider60.matrix[e], 2e-6) << e;
    bool differs = false;
    for (int e = 0; e < 16; ++e) differs |= std::fabs(atSlider.matrix[e] - animated60.matrix[e]) > 1e-3;
    EXPECT_TRUE(differs);
}
