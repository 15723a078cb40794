// Pose > Mirror Pose in the viewer: the sliders and the camera become
// mirrorPose() of what they held, as one step of the undo history, which
// undo takes back bit for bit; a pose that is its own mirror image is no
// step; Ctrl+M does the same with the pointer over any of the viewer's
// windows.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/PoseLibraryWindow.h"
#include "model/Controls.h"
#include "model/Mirror.h"
#include "support/AppFixture.h"
#include "support/Input.h"
#include "view/ArmatonView.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstring>

namespace {

ArmatonApplication& app() { return ArmatonApplication::instance(); }

bool sameBits(const Pose& a, const Pose& b) {
    return std::memcmp(a.controls, b.controls, sizeof a.controls) == 0 && a.camera == b.camera;
}

void choose(ArmatonWindows& windows, const char* path) {
    const Fl_Menu_Item* item = windows.menuBar->find_item(path);
    ASSERT_NE(item, nullptr) << path;
    ASSERT_TRUE(item->active()) << path;
    const_cast<Fl_Menu_Item*>(item)->do_callback(windows.menuBar);
}

// A pose with a side to it, its values with every binary digit a double
// holds (no slider step or file rounds them), an eye turned by a value
// 360 - v cannot hold, and a camera moved off its start.
Pose lopsidedPose() {
    Pose pose = Pose::initial();
    pose.controls[FishXPosition] = 0.1;
    pose.controls[FishRotateY] = 33.3;
    pose.controls[NeckLateralAngle] = -12.345678901234;
    pose.controls[BearLeftEyeAxis1] = 90.7;
    pose.controls[BearRightEyeAxis1] = 359.1;
    pose.controls[LeftUpperArmLateral] = -80.25;
    pose.controls[RightUpperArmFront] = 45.5;
    pose.controls[LeftUpperLegFront] = 17.1;
    pose.controls[FishLeftFinAxis1] = 0.3;
    pose.controls[AnimateFrame] = 12.5;
    pose.camera.elevation = 0.7f;
    pose.camera.azimuth = 1.25f;
    pose.camera.lookAt[0] = 2.5f;
    return pose;
}

void ctrlM(Fl_Window* window, Fl_Widget* pointer) { typeKey(window, pointer, 'm', FL_CTRL, "\r"); }

}  // namespace

TEST(MirrorPoseCommand, IsOneStepThatUndoTakesBackBitForBit) {
    ArmatonWindows& windows = initApplication();
    const Pose pose = lopsidedPose();
    app().applyPose(pose);
    ASSERT_TRUE(sameBits(app().currentPose(), pose));

    choose(windows, "Pose/Mirror Pose");
    EXPECT_TRUE(sameBits(app().currentPose(), mirrorPose(pose)));
    EXPECT_TRUE(app().currentPose().camera == pose.camera) << "the camera stays";
    EXPECT_EQ(app().getHistory().undoCount(), 1u);
    EXPECT_TRUE(windows.undoItem->active());

    choose(windows, "Pose/Undo");
    EXPECT_TRUE(sameBits(app().currentPose(), pose));
    choose(windows, "Pose/Redo");
    EXPECT_TRUE(sameBits(app().currentPose(), mirrorPose(pose)));

    // Mirrored again: the pose as it was, a second step.
    choose(windows, "Pose/Mirror Pose");
    EXPECT_TRUE(sameBits(app().currentPose(), pose));
    EXPECT_EQ(app().getHistory().undoCount(), 2u);
}

TEST(MirrorPoseCommand, APoseThatIsItsOwnMirrorImageIsNoStep) {
    ArmatonWindows& windows = initApplication();
    Pose symmetric = Pose::initial();
    for (ControlId c : {NeckLateralAngle, NeckTwistAngle, LeftLowerArmLateral, RightLowerArmLateral, BodyLateralAngle,
                        BodyTwistAngle, LeftUpperLegFront, RightUpperLegFront, LeftLowerLegFront, RightLowerLegFront,
                        LeftFootFront, RightFootFront})
        symmetric.controls[c] = 0;
    app().applyPose(symmetric);
    choose(windows, "Pose/Mirror Pose");
    EXPECT_TRUE(sameBits(app().currentPose(), symmetric));
    EXPECT_FALSE(app().getHistory().canUndo());
    EXPECT_FALSE(windows.undoItem->active());
}

// Ctrl+M as a person types it: over the main window (the control list has
// the keyboard), the "Model" window and the "Pose Library" window.
TEST(MirrorPoseCommand, CtrlMMirrorsOverEveryWindowOfTheViewer) {
    ArmatonWindows& windows = showApplication();
    windows.poseLibraryWindow->open();
    const Pose pose = lopsidedPose();
    app().applyPose(pose);
    const struct {
        const char* where;
        Fl_Window* window;
        Fl_Widget* pointer;
    } routes[] = {
        {"main window", windows.mainWindow, windows.controlBrowser},
        {"Model window", windows.modelWindow, windows.view},
        {"Pose Library window", windows.poseLibraryWindow, windows.poseLibraryWindow->list},
    };
    size_t steps = 0;
    for (const auto& route : routes) {
        ctrlM(route.window, route.pointer);
        EXPECT_TRUE(sameBits(app().currentPose(), mirrorPose(pose))) << route.where;
        ctrlM(route.window, route.pointer);
        EXPECT_TRUE(sameBits(app().currentPose(), pose)) << route.where;
        steps += 2;
        EXPECT_EQ(app().getHistory().undoCount(), steps) << route.where;
    }
}
