// The key commands in the real viewer: each key edit one undo step among the
// pose's (Pose > Undo and Redo take back both kinds, in order), refusals
// that change nothing and say why, Auto Key, frames that show the keys'
// pose and lose an edit no key holds, playing beside the Animate menu, the
// animation files, Exit's question and its three answers, the Keys menu's
// greyed items and marks, and its shortcuts over every window.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/AnimationFile.h"
#include "app/KeyCommands.h"
#include "app/KeyReport.h"
#include "app/KeysMenu.h"
#include "app/Timeline.h"
#include "app/TimelineWindow.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/Dialogs.h"
#include "support/Input.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"
#include "view/OrbitCamera.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>  // for: count()
#include <iterator>   // for: size()
#include <string>
#include <vector>

namespace {

// Drives key edits, frame changes, playback and animation files against the running application,
// by command functions, by menu items or by typed keys. A result is then read back from the keyed
// animation, from the pose the sliders hold and from the undo history, since one command can
// change all three. The helpers below fetch this state from the one application instance at each
// call, so a value read after a command is the current one. Step counts and frames build up
// through a test, so adding or moving a command shifts the expectations after it.
ArmatonApplication& app() { return ArmatonApplication::instance(); }
Timeline& timeline() { return app().getTimeline(); }
const KeyedAnimation& keys() { return app().keyedAnimation(); }

// The path is made of menu labels joined by slashes. A label that matches nothing gives null,
// which choose() checks for; the other callers use the result directly and so need a path that
// exists.
Fl_Menu_Item* item(ArmatonWindows& windows, const char* path) {
    return const_cast<Fl_Menu_Item*>(windows.menuBar->find_item(path));
}

// A menu item chosen as the toolkit chooses it: a toggle or radio item
// changes its mark first, then the callback runs.
void choose(ArmatonWindows& windows, const char* path) {
    Fl_Menu_Item* chosen = item(windows, path);
    // A failed ASSERT leaves only this helper, not the test that called it: the failure is
    // recorded, the item's command does not run, and the test goes on with its next line.
    ASSERT_NE(chosen, nullptr) << path;
    ASSERT_TRUE(chosen->active()) << path;
    windows.menuBar->picked(chosen);
}

// Everything but the one control has its initial value, the camera included, so a change to this
// pose also drops whatever camera was in the pose before it.
Pose poseWith(int control, double value) {
    Pose pose = Pose::initial();
    pose.controls[control] = value;
    return pose;
}

// The frames of the keys.
std::vector<int> keyFrames() {
    std::vector<int> frames;
    for (const Key& key : keys().keys()) frames.push_back(key.frame);
    return frames;
}

// The messages of the dialogs closed since `from`, first lines only.
std::vector<std::string> alertsSince(std::size_t from) {
    // The list of messages only has to grow for this to work: a test notes its size before a
    // command and passes that as `from`. A message with no line break is taken whole, as find()
    // then gives npos and substr() runs to the end.
    std::vector<std::string> alerts;
    for (std::size_t i = from; i < dismissedDialogMessages().size(); ++i) {
        const std::string& text = dismissedDialogMessages()[i];
        alerts.push_back(text.substr(0, text.find('\n')));
    }
    return alerts;
}

}  // namespace

TEST(KeyCommands, KeyEditsArePoseMenuUndoStepsMixedWithPoseChangesInTheirOrder) {
    ArmatonWindows& windows = showApplication();
    const Pose a = poseWith(NeckFrontAngle, 10), b = poseWith(NeckFrontAngle, 30);
    app().changePose(a);
    // The first key goes to frame 0, where the timeline starts. From here each edit that reports a
    // change has to match one row of the table further down.
    EXPECT_TRUE(setKeyHere(app()).changed);
    EXPECT_TRUE(goToFrame(app(), 40));  // no step: the sliders keep a, the only key's pose
    app().changePose(b);
    EXPECT_TRUE(setKeyHere(app()).changed);
    // The move changes the keys' pose at frame 40, which the sliders showed:
    // they follow, in the same step (halfway from 10 to 30, smooth).
    EXPECT_TRUE(moveKey(app(), 40, 80).changed);
    // With the second key at 80, frame 40 is now half of the way: 10 + (30 - 10) / 2 = 20. Before
    // the move it was the second key's own frame and showed 30.
    EXPECT_EQ(app().currentPose(), poseWith(NeckFrontAngle, 20));
    EXPECT_TRUE(goToFrame(app(), 80));          // the sliders show b again: no step
    EXPECT_TRUE(deleteKeyHere(app()).changed);  // and keep it
    EXPECT_EQ(app().currentPose(), b);

    // Each step: the keys' frames after it, the pose an undo of it shows (a
    // key edit alone leaves the sliders as they are), the pose its redo
    // shows (the one shown when it was undone: the sliders showed b when
    // the move was undone, as a new frame had put it there).
    const struct {
        // One row for each undo step, oldest first. The two goToFrame calls above have no row, as
        // a change of frame is not a step.
        const char* what;
        std::vector<int> frames;
        Pose undone, redone;
    } steps[] = {
        {"pose a", {}, Pose::initial(), a},
        {"key 0", {0}, a, a},
        {"pose b", {0}, a, b},
        {"key 40", {0, 40}, b, b},
        {"key 40 to 80", {0, 80}, b, b},
        {"key 80 deleted", {0}, b, b},
    };
    const int count = static_cast<int>(std::size(steps));
    EXPECT_EQ(app().getHistory().undoCount(), static_cast<std::size_t>(count));
    // Undoing runs from the last row to the first. Taking back row i has to leave the keys of row
    // i - 1: undoing "key 40 to 80", for one, gives frames 0 and 40 again. Before the first row
    // there were no keys at all.
    for (int i = count - 1; i >= 0; --i) {
        choose(windows, "Pose/Undo");
        EXPECT_EQ(keyFrames(), i > 0 ? steps[i - 1].frames : std::vector<int>{}) << "undoing " << steps[i].what;
        EXPECT_EQ(app().currentPose(), steps[i].undone) << "undoing " << steps[i].what;
    }
    // The item is greyed only once the history has nothing left to undo, so this also shows that
    // the six undos used up every step.
    EXPECT_FALSE(windows.undoItem->active());
    for (int i = 0; i < count; ++i) {
        choose(windows, "Pose/Redo");
        EXPECT_EQ(keyFrames(), steps[i].frames) << "redoing " << steps[i].what;
        EXPECT_EQ(app().currentPose(), steps[i].redone) << "redoing " << steps[i].what;
    }
    EXPECT_FALSE(windows.redoItems[0]->active());
    ASSERT_NE(keys().keyAt(0), nullptr);
    // The sliders went on to pose b, and the key was removed and made again by the undos and
    // redos, yet its pose has to be the one the sliders had when it was set.
    EXPECT_EQ(keys().keyAt(0)->pose, a) << "the key holds the pose it was set with";
}

TEST(KeyCommands, RefusedOrEmptyEditsLeaveNoStepAndARefusalSaysWhy) {
    showApplication();
    const KeyCommandResult none = deleteKeyHere(app());
    // Deleting where no key stands is a refusal with a reason, unlike setting the same key twice
    // below, which is accepted but changes nothing.
    EXPECT_EQ(none.refusal, KeyEditRefusal::NoKeyThere);
    EXPECT_EQ(keyCommandReport(none, "Delete Key").alert, "Delete Key: there is no key at frame 0.");
    setKeyHere(app());
    EXPECT_FALSE(setKeyHere(app()).changed) << "the same key again";
    goToFrame(app(), 40);
    setKeyHere(app());
    // Counted after both keys are set. The refused and empty moves that follow must leave this
    // number as it is.
    const std::size_t steps = app().getHistory().undoCount();

    const KeyCommandResult taken = moveKey(app(), 0, 40);
    EXPECT_EQ(taken.refusal, KeyEditRefusal::FrameTaken);
    EXPECT_FALSE(taken.changed);
    EXPECT_EQ(keyCommandReport(taken, "Move Key").alert,
              "Move Key: frame 40 has a key already; the key at frame 0 stays where it is. "
              "Delete the key at frame 40 first to put this one there.");
    // One past the last valid frame: the limit itself, 1000000, is still a frame.
    const KeyCommandResult beyond = moveKey(app(), 0, KeyedAnimation::MaxFrame + 1);
    EXPECT_EQ(keyCommandReport(beyond, "Move Key").alert,
              "Move Key: there is no frame 1000001: frames go from 0 to 1000000.");
    EXPECT_EQ(notAFrameReport("12a").alert,
              "Move Key: \"12a\" is not a frame: a frame is a whole number, and frames go from 0 to 1000000. "
              "No key was moved.");
    // Frame 0 holds a key, but it is the very key being moved, so this must not be reported as a
    // taken frame.
    EXPECT_FALSE(moveKey(app(), 0, 0).changed) << "a move onto its own frame changes nothing";
    EXPECT_EQ(keyFrames(), (std::vector<int>{0, 40}));
    EXPECT_EQ(app().getHistory().undoCount(), steps);
    // The timeline is still at frame 40, whose key already holds this pose. An edit that changes
    // nothing is no refusal, so there is no message to show.
    EXPECT_TRUE(keyCommandReport(setKeyHere(app()), "Set Key").alert.empty());
}

// Spaces around the number are accepted, but a sign is not, not even a plus. The eleven-digit case
// is too large for a 32-bit int, so it must be turned down instead of wrapping round to some
// smaller frame.
TEST(KeyCommands, ParseFrameTakesWholeNumbersWithinTheFramesOnly) {
    const struct {
        const char* text;
        bool ok;
        int frame;
    } cases[] = {{"0", true, 0},          {" 40 ", true, 40}, {"1000000", true, 1000000}, {"1000001", false, 0},
                 {"99999999999", false, 0}, {"-1", false, 0},  {"4.5", false, 0},        {"", false, 0},
                 {"12a", false, 0},       {"+3", false, 0}};
    for (const auto& c : cases) {
        // A value no case expects, so that a failed parse which still wrote to its output would be
        // noticed. Callers can keep their old frame when the text is refused.
        int frame = -7;
        EXPECT_EQ(parseFrame(c.text, frame), c.ok) << c.text;
        EXPECT_EQ(frame, c.ok ? c.frame : -7) << c.text;
    }
}

TEST(KeyCommands, AutoKeySetsAKeyWithEachChangeAndOneUndoTakesBackBoth) {
    ArmatonWindows& windows = showApplication();
    // The slider has to be in view, with pending events handled, before a key can be typed at it.
    app().showControl(FishZPosition);
    settle();
    Fl_Value_Slider* slider = app().getSlider(FishZPosition);
    choose(windows, "Keys/Auto Key");
    EXPECT_TRUE(timeline().autoKey);

    // A key on a slider: one change, and the key at frame 0 holds it.
    Fl::focus(slider);
    typeKey(windows.mainWindow, slider, FL_Right, 0, "");
    const Pose moved = app().currentPose();
    // Makes sure the typed key really moved the slider; if it had not, the checks that compare
    // with the initial pose after the undos would pass without showing anything.
    ASSERT_NE(moved, Pose::initial());
    ASSERT_NE(keys().keyAt(0), nullptr);
    EXPECT_EQ(keys().keyAt(0)->pose, moved);
    // The slider change and the key made for it are a single step. Switching Auto Key on is none,
    // or the count would be 2.
    EXPECT_EQ(app().getHistory().undoCount(), 1u);

    // A camera drag alone sets no key while the keys leave the camera free.
    dragIn(windows.modelWindow, 150, 140, 190, 150);
    // The drag changed the camera in the current pose, so an Auto Key that also followed an
    // unkeyed camera would have replaced this key's pose.
    EXPECT_EQ(keys().keyAt(0)->pose, moved);
    // A reset of the pose does, at the frame it is made at.
    goToFrame(app(), 30);
    choose(windows, "Pose/Reset Pose");
    ASSERT_NE(keys().keyAt(30), nullptr);
    EXPECT_EQ(keys().keyAt(30)->pose.controls[FishZPosition], initialControlValue(FishZPosition));
    // With the camera keyed, a camera drag is an edit of the keys too.
    choose(windows, "Keys/Camera Keyed");
    const CameraPose beforeDolly = app().currentPose().camera;
    dragIn(windows.modelWindow, 150, 140, 150, 170, 3);
    ASSERT_NE(app().currentPose().camera, beforeDolly);
    EXPECT_EQ(keys().keyAt(30)->pose.camera, app().currentPose().camera);
    const std::size_t steps = app().getHistory().undoCount();
    // The move to frame 30 adds nothing to the count, and the keys set by Auto Key are inside the
    // steps of the changes that caused them.
    EXPECT_EQ(steps, 5u) << "slider, camera, reset, camera setting, dolly";

    choose(windows, "Pose/Undo");  // the dolly and its key
    EXPECT_EQ(app().currentPose().camera, beforeDolly);
    // The key at 30 is older than the dolly, so the undo has to put back its former camera and not
    // remove the key. The reset's undo below does remove it, as the reset is what made it.
    EXPECT_EQ(keys().keyAt(30)->pose.camera, beforeDolly) << "the key as before the dolly";
    choose(windows, "Pose/Undo");  // the camera setting
    choose(windows, "Pose/Undo");  // the reset and its key
    EXPECT_EQ(keys().keyAt(30), nullptr);
    EXPECT_EQ(app().getControlValue(FishZPosition), moved.controls[FishZPosition]);
    choose(windows, "Pose/Undo");  // the camera drag
    choose(windows, "Pose/Undo");  // the slider key and its key
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(app().currentPose(), Pose::initial());

    // Off: changes set no key.
    choose(windows, "Keys/Auto Key");
    // Auto Key was still on after all five undos, because the history does not hold it; that is
    // why choosing the item once more turns it off.
    EXPECT_FALSE(timeline().autoKey);
    Fl::focus(slider);
    typeKey(windows.mainWindow, slider, FL_Right, 0, "");
    ASSERT_NE(app().currentPose(), Pose::initial());
    EXPECT_TRUE(keys().empty());
}

TEST(KeyCommands, ANewFrameShowsTheKeysPoseThereAndAnEditNoKeyHoldsIsLost) {
    showApplication();
    app().changePose(poseWith(LeftUpperArmLateral, -60));
    setKeyHere(app());
    goToFrame(app(), 40);
    app().changePose(poseWith(LeftUpperArmLateral, 20));
    setKeyHere(app());
    // The interpolation is set for the segment the timeline is in, so it goes back to frame 0
    // first. At frame 40 the change would be made to the last key instead of to the stretch
    // between the two.
    timeline().goTo(0);
    ASSERT_FALSE(setSegmentInterpolation(app(), Interpolation::Linear).refused());
    // Drops the steps of the setup, so the count checked later covers just the camera drag and the
    // one edit.
    app().clearHistory();

    dragIn(app().getWindows()->modelWindow, 150, 140, 200, 150);  // the camera, not keyed, is the viewer's
    const CameraPose camera = app().currentPose().camera;
    // The frames go forwards and backwards, land on both keys, and end past the last one, so the
    // pose shown cannot depend on the frame the timeline came from.
    for (int frame : {10, 30, 0, 40, 55}) {
        goToFrame(app(), frame);
        const Pose shown = app().currentPose();
        // Both keys were set before the drag, so their camera is not the one shown. The comparison
        // holds only because poseAt() takes an unkeyed camera from the pose passed to it.
        EXPECT_EQ(shown, keys().poseAt(frame, shown)) << frame;
        EXPECT_EQ(shown.camera, camera) << frame;
    }
    goToFrame(app(), 10);
    // Key 0 has -60 and key 40 has 20, so frame 10 gives -60 + 80 * 10 / 40 = -40, and frame 11
    // gives -38.
    EXPECT_EQ(app().getControlValue(LeftUpperArmLateral), -40.0) << "a quarter of the way, linear";
    app().changePose(poseWith(LeftUpperArmLateral, 90));
    // The sliders now differ from what the keys give at this frame, and no key holds the
    // difference. The next change of frame overwrites it.
    EXPECT_TRUE(timeline().unkeyedEdit(app().currentPose()));
    goToFrame(app(), 11);
    EXPECT_DOUBLE_EQ(app().getControlValue(LeftUpperArmLateral), -38.0) << "the edit at frame 10 is lost";
    goToFrame(app(), 10);
    EXPECT_EQ(app().getControlValue(LeftUpperArmLateral), -40.0);
    EXPECT_EQ(app().getHistory().undoCount(), 2u) << "the drag and the edit; frames are no steps";
    EXPECT_FALSE(goToFrame(app(), 10)) << "the frame it is at";

    // Next, previous, first and last key.
    const struct {
        // Each row is a jump, the frame it starts from and the frame it must reach. Next at the
        // last key and Previous at the first stay where they are, without wrapping round.
        bool (*go)(ArmatonApplication&);
        int from, to;
    } jumps[] = {{goToNextKey, 10, 40}, {goToNextKey, 40, 40}, {goToPreviousKey, 40, 0},
                 {goToPreviousKey, 0, 0}, {goToLastKey, 3, 40}, {goToFirstKey, 55, 0}};
    for (const auto& jump : jumps) {
        timeline().goTo(jump.from);
        jump.go(app());
        EXPECT_EQ(timeline().frame(), jump.to) << jump.from;
        EXPECT_EQ(app().currentPose(), keys().poseAt(jump.to, app().currentPose())) << jump.from;
    }
}

TEST(KeyCommands, InterpolationAndTheCameraSettingMoveTheSlidersThatShowedTheKeysInTheSameStep) {
    showApplication();
    setKeyHere(app());
    goToFrame(app(), 40);
    Pose far = poseWith(NeckFrontAngle, 40);
    far.camera.azimuth = 2.0f;
    app().applyPose(far);
    setKeyHere(app());
    goToFrame(app(), 20);
    const Pose smooth = app().currentPose();
    // The initial pose has 1 for this control, so halfway to 40 is 20.5. Smooth and linear agree
    // at the middle of a segment, so only the change to Step below moves the slider.
    EXPECT_EQ(smooth.controls[NeckFrontAngle], (1.0 + 40.0) / 2) << "halfway, smooth";
    const std::size_t steps = app().getHistory().undoCount();

    ASSERT_TRUE(setSegmentInterpolation(app(), Interpolation::Step).changed);
    // At frame 20 the segment belongs to the key that starts it, so the setting is stored in the
    // key at 0 and not in the one at 40.
    EXPECT_EQ(keys().keyAt(0)->interpolation, Interpolation::Step);
    EXPECT_EQ(app().getControlValue(NeckFrontAngle), 1.0) << "held at the first key's";
    ASSERT_TRUE(setCameraKeyed(app(), true).changed);
    // The second key has azimuth 2, but with Step in force the camera is held just as the controls
    // are, and the first key was set with the default camera.
    EXPECT_EQ(app().currentPose().camera, CameraPose()) << "the first key's camera, held";
    // Two commands, two steps: the sliders following the keys must not add steps of their own.
    EXPECT_EQ(app().getHistory().undoCount(), steps + 2);
    ASSERT_TRUE(app().undo());
    EXPECT_FALSE(keys().cameraKeyed());
    EXPECT_EQ(app().currentPose(), keys().poseAt(20, app().currentPose()));
    ASSERT_TRUE(app().undo());
    EXPECT_EQ(keys().keyAt(0)->interpolation, Interpolation::Smooth);
    // The whole pose is compared, camera included, so the two undos must also have taken back what
    // the sliders did while following the keys.
    EXPECT_EQ(app().currentPose(), smooth);

    // Sliders that hold an edit keep it.
    app().changePose(poseWith(NeckFrontAngle, -5));
    setSegmentInterpolation(app(), Interpolation::Linear);
    // The sliders showed -5, which is not the keys' pose, so they do not follow. Had they done so,
    // they would show 20.5, the linear value at frame 20.
    EXPECT_EQ(app().getControlValue(NeckFrontAngle), -5.0);
}

TEST(KeyCommands, PlayingTicksAFrameAtATimeLoopsAndLeavesTheAnimateMenuAlone) {
    ArmatonWindows& windows = showApplication();
    EXPECT_FALSE(playKeys(app())) << "no key: nothing to play";
    app().changePose(poseWith(AnimateFrame, 0));
    setKeyHere(app());
    setSegmentInterpolation(app(), Interpolation::Linear);
    goToFrame(app(), 3);
    app().changePose(poseWith(AnimateFrame, 30));  // the built-in motion keyed: its frames 0 to 30
    setKeyHere(app());
    goToFrame(app(), 0);
    choose(windows, "Animate/Enable");
    app().onAnimationTick();
    EXPECT_TRUE(windows.view->animation.running) << "the built-in animation runs";
    // Taken after the setup and after Enable was chosen, so that only steps made by playing would
    // change it.
    const std::size_t steps = app().getHistory().undoCount();

    choose(windows, "Keys/Play");
    EXPECT_FALSE(item(windows, "Keys/Play")->active());
    EXPECT_TRUE(item(windows, "Keys/Stop")->active());
    // The last key is at frame 3, so the frame after it is 0 again: each of the two ends is shown
    // once per round, with no frame repeated at the turn.
    for (int frame : {1, 2, 3, 0, 1}) {
        app().onAnimationTick();
        EXPECT_EQ(timeline().frame(), frame);
        EXPECT_EQ(app().currentPose(), keys().poseAt(frame, app().currentPose()));
        // Whether the view runs the built-in motion and whether the user has it enabled are kept
        // apart. Playing clears the first and leaves the second, so that stopping can bring the
        // motion back.
        EXPECT_FALSE(windows.view->animation.running) << "the built-in animation is not drawn while playing";
        EXPECT_NE(windows.animateEnableItem->value(), 0) << "Animate > Enable stays checked";
        EXPECT_TRUE(app().animationEnabled);
    }
    // The second round stopped at frame 1 of 3, and the keys go from 0 to 30: 30 * 1 / 3 = 10.
    EXPECT_DOUBLE_EQ(app().getControlValue(AnimateFrame), 10.0) << "ANIMATE keyed: a third of the way, linear";
    choose(windows, "Keys/Stop");
    app().onAnimationTick();
    EXPECT_EQ(timeline().frame(), 1) << "stopped where it got to";
    EXPECT_TRUE(windows.view->animation.running) << "the built-in animation again";
    EXPECT_EQ(app().getHistory().undoCount(), steps) << "playing is no step";
}

TEST(KeyCommands, AnOpenedAnimationReplacesTheKeysAsOneStepAndABadOneChangesNothing) {
    ArmatonWindows& windows = showApplication();
    TempDir dir;
    KeyedAnimation file;
    file.setKey(10, poseWith(EarAngle, 2));
    file.setKey(50, poseWith(EarAngle, 4), Interpolation::Step);
    ASSERT_TRUE(writeFileText(dir.file("walk.anim"), formatAnimation(file)));
    // A key that is not in the file, so the load has something to replace and the undo something
    // to bring back.
    setKeyHere(app());
    goToFrame(app(), 30);
    const KeyedAnimation before = keys();
    const Pose shownBefore = app().currentPose();
    const std::size_t steps = app().getHistory().undoCount();

    // As the file holds it: six decimals, the keys' values (a float's
    // initial values among them) read to the nearest double.
    const AnimationRead read = readAnimationFile(dir.file("walk.anim"));
    ASSERT_TRUE(read.ok) << read.error;
    file = read.animation;
    ASSERT_TRUE(windows.keys->loadAnimationFile(dir.file("walk.anim").c_str()));
    EXPECT_EQ(keys(), file);
    // The timeline stays at frame 30 when a file is opened, and the sliders show what the new keys
    // give there, between the file's keys at 10 and 50.
    EXPECT_EQ(app().currentPose(), file.poseAt(30, app().currentPose()));
    EXPECT_FALSE(timeline().unsaved()) << "as opened";
    EXPECT_TRUE(windows.keys->window->shown()) << "the timeline shows the keys opened";
    EXPECT_EQ(app().getHistory().undoCount(), steps + 1);
    choose(windows, "Pose/Undo");
    EXPECT_EQ(keys(), before);
    EXPECT_EQ(app().currentPose(), shownBefore);
    choose(windows, "Pose/Redo");
    EXPECT_EQ(keys(), file);

    // A file with an error, and one that is not there: reported, nothing changed.
    std::string text = formatAnimation(file);
    // The replaced text is 11 characters long and has to be present: if it were not found,
    // replace() would throw on the position npos.
    const std::size_t at = text.find("key 50 step");
    text.replace(at, 11, "key 50 cubic");
    // Lines count from 1, so the line is one more than the line breaks before the bad text. The
    // column in the expected error is 8, as "key 50 " takes the first seven.
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
    ASSERT_TRUE(writeFileText(dir.file("bad.anim"), text));
    const struct {
        std::string path, error;
    } bad[] = {{dir.file("bad.anim"), dir.file("bad.anim") + ":" + std::to_string(line) +
                                          ":8: expected an interpolation (smooth, linear or step), found \"cubic\""},
               {dir.file("none.anim"), dir.file("none.anim") + ": cannot be opened: No such file or directory"}};
    for (const auto& b : bad) {
        const std::size_t alerts = dismissedDialogMessages().size();
        const Pose shown = app().currentPose();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(windows.keys->loadAnimationFile(b.path.c_str()));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: couldn't read animation file " + b.error + "\n");
        // The alert carries the same path and reason as the line on stderr, and adds that nothing
        // was changed.
        EXPECT_EQ(alertsSince(alerts),
                  std::vector<std::string>{"Couldn't read animation file " + b.error + ". Nothing was changed."});
        EXPECT_EQ(keys(), file);
        EXPECT_EQ(app().currentPose(), shown);
        EXPECT_EQ(app().getHistory().undoCount(), steps + 1);
    }
}

TEST(KeyCommands, SaveAnimationWritesTheKeysAndAFailedSaveSaysSoAndKeepsThemUnsaved) {
    ArmatonWindows& windows = showApplication();
    TempDir dir;
    EXPECT_FALSE(windows.keys->saveItem->active()) << "no key: nothing to save";
    const std::size_t start = dismissedDialogMessages().size();
    // The greyed menu item does not guard a direct call, so storing without a key has to refuse by
    // itself, before it creates a file.
    EXPECT_FALSE(windows.keys->storeAnimationFile(dir.file("empty.anim").c_str()));
    EXPECT_EQ(alertsSince(start),
              std::vector<std::string>{"The animation has no key, so there is nothing to save. Set Key makes one."});
    EXPECT_FALSE(fileExists(dir.file("empty.anim")));

    setKeyHere(app());
    goToFrame(app(), 12);
    app().changePose(poseWith(EyePopping, 2));
    setKeyHere(app());
    EXPECT_TRUE(windows.keys->saveItem->active());
    EXPECT_TRUE(timeline().unsaved());
    // The folder in this path was not created, so the file cannot be opened for writing.
    const std::string missing = dir.file("missing/walk.anim");
    const std::size_t alerts = dismissedDialogMessages().size();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(windows.keys->storeAnimationFile(missing.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: couldn't write animation file " + missing + "\n");
    EXPECT_EQ(alertsSince(alerts),
              std::vector<std::string>{"Couldn't write animation file " + missing +
                                       ": No such file or directory. Nothing was written, and a file that was "
                                       "there is unchanged."});
    // Only a write that succeeded may mark the keys as saved; otherwise Exit would not ask about
    // them and they would be lost.
    EXPECT_TRUE(timeline().unsaved());

    ASSERT_TRUE(windows.keys->storeAnimationFile(dir.file("walk.anim").c_str()));
    EXPECT_EQ(readFileText(dir.file("walk.anim")), formatAnimation(keys()));
    EXPECT_FALSE(timeline().unsaved());
    const AnimationRead back = readAnimationFile(dir.file("walk.anim"));
    ASSERT_TRUE(back.ok) << back.error;
    // The texts are compared, not the keys: a value read back from six decimals may differ
    // slightly from the one in memory, while both print the same.
    EXPECT_EQ(formatAnimation(back.animation), formatAnimation(keys())) << "the same keys, to six decimals";
}

TEST(KeyCommands, ExitAsksOnlyAboutUnsavedKeysAndEachAnswerDoesWhatItSays) {
    ArmatonWindows& windows = showApplication();
    int asked = 0;
    const struct {
        // The first row answers Cancel and still exits, which is possible only if the question was
        // not asked. The last two rows differ only in whether the save worked.
        const char* what;
        bool keys;         // a key that was never saved
        ExitAnswer answer;
        bool saves;        // what the save does when asked
        bool exits;
        int saveCalls;
    } cases[] = {
        {"nothing unsaved", false, ExitAnswer::Cancel, true, true, 0},
        {"Cancel", true, ExitAnswer::Cancel, true, false, 0},
        {"Don't Save", true, ExitAnswer::DontSave, true, true, 0},
        {"Save, saved", true, ExitAnswer::Save, true, true, 1},
        {"Save, cancelled or failed", true, ExitAnswer::Save, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        timeline().reset();
        if (c.keys) setKeyHere(app());
        asked = 0;
        int saveCalls = 0;
        // mayExit() gets the question and the save as callbacks, so each row can supply both
        // answers without a dialog and count how often they were used.
        const bool exits = mayExit(
            timeline(), [&] { ++asked; return c.answer; },
            [&] {
                ++saveCalls;
                if (c.saves) timeline().markSaved();
                return c.saves;
            });
        EXPECT_EQ(exits, c.exits);
        EXPECT_EQ(asked, c.keys ? 1 : 0);
        EXPECT_EQ(saveCalls, c.saveCalls);
    }

    // File > Exit itself: the toolkit's question, answered as its close
    // button answers it (Cancel): the windows stay.
    timeline().reset();
    setKeyHere(app());
    windows.keys->window->show();
    const std::size_t before = dismissedDialogMessages().size();
    windows.menuTable[5].do_callback(windows.menuBar);
    // The dialog is closed from the event loop, so the loop is run until a new message appears.
    // The limit of 100 turns keeps the test from hanging if none does.
    for (int i = 0; i < 100 && dismissedDialogMessages().size() == before; ++i) Fl::wait(0.01);
    ASSERT_EQ(dismissedDialogMessages().size(), before + 1) << "Exit asked";
    EXPECT_EQ(alertsSince(before), std::vector<std::string>{UnsavedKeysQuestion});
    // The recorded message lists the dialog's buttons after the question, each on a line of its
    // own, hence the line break in the search.
    for (const char* button : {"Cancel", "Save", "Don't Save"})
        EXPECT_NE(dismissedDialogMessages().back().find(std::string("\n") + button), std::string::npos) << button;
    EXPECT_TRUE(windows.mainWindow->shown());
    EXPECT_TRUE(windows.modelWindow->shown());
    // Saved: Exit asks nothing and closes every window.
    timeline().markSaved();
    windows.menuTable[5].do_callback(windows.menuBar);
    EXPECT_EQ(dismissedDialogMessages().size(), before + 1);
    // The toolkit lists the windows that are shown, so null means that the timeline's window
    // closed along with the two main ones.
    EXPECT_EQ(Fl::first_window(), nullptr);
}

TEST(KeyCommands, TheKeysMenuGreysOutAndMarksItsItemsAsTheTimelineIs) {
    ArmatonWindows& windows = showApplication();
    // These look the item up at each call, so they report its present state, but a misspelt label
    // would make them use a null pointer.
    const auto active = [&](const char* label) { return item(windows, (std::string("Keys/") + label).c_str())->active() != 0; };
    const auto marked = [&](const char* label) { return item(windows, (std::string("Keys/") + label).c_str())->value() != 0; };
    const std::vector<const char*> needKeys = {"Delete Key", "Move Key...", "Smooth Interpolation",
                                               "Previous Key", "Next Key", "First Key", "Last Key",
                                               "Play", "Stop", "Save Animation..."};
    for (const char* label : needKeys) EXPECT_FALSE(active(label)) << label;
    EXPECT_TRUE(active("Set Key"));
    EXPECT_TRUE(active("Open Animation..."));

    choose(windows, "Keys/Set Key");
    EXPECT_TRUE(windows.keys->window->shown()) << "the first key shows the timeline";
    EXPECT_TRUE(marked("Show Timeline"));
    EXPECT_TRUE(active("Delete Key") && active("Move Key...") && active("Play") && active("Save Animation..."));
    EXPECT_TRUE(marked("Smooth Interpolation"));
    EXPECT_FALSE(marked("Linear Interpolation") || marked("Step Interpolation"));
    // The only key is at the frame the timeline is at, so there is none before it and none after
    // it.
    EXPECT_FALSE(active("Previous Key") || active("Next Key"));
    goToFrame(app(), 20);
    EXPECT_FALSE(active("Delete Key")) << "no key at frame 20";
    // A key's segment goes on after its own frame, so its interpolation can be set from frame 20
    // although no key is there to delete.
    EXPECT_TRUE(active("Previous Key") && active("Linear Interpolation")) << "in the first key's segment";
    choose(windows, "Keys/Linear Interpolation");
    EXPECT_TRUE(marked("Linear Interpolation"));
    EXPECT_FALSE(marked("Smooth Interpolation"));
    EXPECT_EQ(keys().keyAt(0)->interpolation, Interpolation::Linear);
    choose(windows, "Keys/Ghosts");
    choose(windows, "Keys/Camera Keyed");
    EXPECT_TRUE(marked("Ghosts") && marked("Camera Keyed"));
    choose(windows, "Keys/Show Timeline");
    EXPECT_FALSE(windows.keys->window->shown());
    EXPECT_FALSE(marked("Show Timeline"));
    choose(windows, "Pose/Undo");  // the camera setting
    // Ghosts and Show Timeline were chosen around the camera setting, but they are no steps, so a
    // single undo reaches the setting.
    EXPECT_FALSE(marked("Camera Keyed"));
}

TEST(KeyCommands, KeysShortcutsWorkOverEveryWindowAndTheFrameFieldKeepsOnlyItsDigits) {
    ArmatonWindows& windows = showApplication();
    TimelineWindow& timelineWindow = *windows.keys->window;
    timelineWindow.show();
    settle();
    struct Route {
        const char* where;
        // The window that gets the key and the widget the pointer is over in it. The same sequence
        // of shortcuts must work for each pair.
        Fl_Window* window;
        Fl_Widget* pointer;
    };
    const Route routes[] = {
        {"main window", windows.mainWindow, windows.controlBrowser},
        {"Model window", windows.modelWindow, windows.view},
        {"Timeline window", &timelineWindow, timelineWindow.strip},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.where);
        // Each route starts without keys and at frame 0, as the frames expected below are the same
        // in every round.
        resetViewer();
        timelineWindow.show();
        typeKey(route.window, route.pointer, 'i', 0, "i");  // Set Key
        goToFrame(app(), 20);
        typeKey(route.window, route.pointer, 'i', 0, "i");
        EXPECT_EQ(keyFrames(), (std::vector<int>{0, 20}));
        typeKey(route.window, route.pointer, ',', 0, ",");  // Previous Key
        EXPECT_EQ(timeline().frame(), 0);
        typeKey(route.window, route.pointer, '.', 0, ".");  // Next Key
        EXPECT_EQ(timeline().frame(), 20);
        typeKey(route.window, route.pointer, 'i', FL_ALT, "i");  // Delete Key
        EXPECT_EQ(keyFrames(), (std::vector<int>{0}));
        typeKey(route.window, route.pointer, 'n', 0, "n");  // Auto Key
        EXPECT_TRUE(timeline().autoKey);
        // Playing gets a second key, at frame 2, and this key is also the newest step when Ctrl+Z
        // is typed: playing and stopping in between must not come before it in the history.
        goToFrame(app(), 2);
        setKeyHere(app());
        typeKey(route.window, route.pointer, 'a', FL_ALT, "a");  // Play
        EXPECT_TRUE(timeline().playing());
        typeKey(route.window, route.pointer, 'a', FL_ALT, "a");  // and Stop
        EXPECT_FALSE(timeline().playing());
        typeKey(route.window, route.pointer, 'z', FL_CTRL, "\x1a");  // Undo: the key at 2
        EXPECT_EQ(keyFrames(), (std::vector<int>{0}));
    }

    // The Frame field takes its digits and editing keys; a letter typed in it
    // is still a shortcut, and so is Ctrl+Z.
    resetViewer();
    timelineWindow.show();
    settle();
    Fl_Int_Input& field = *timelineWindow.frameField;
    Fl::focus(&field);
    field.value("");
    for (const char* digit : {"3", "5"}) typeKey(&timelineWindow, &field, digit[0], 0, digit);
    EXPECT_STREQ(field.value(), "35");
    typeKey(&timelineWindow, &field, 'i', 0, "i");
    // The letter went to the menu's shortcut and left no mark in the field.
    EXPECT_STREQ(field.value(), "35");
    // The key is at 0 although the field reads 35: the digits take effect only with Enter, which
    // moves the timeline below.
    EXPECT_EQ(keyFrames(), (std::vector<int>{0})) << "Set Key, at the frame the timeline is at";
    typeKey(&timelineWindow, &field, FL_Enter, 0, "\r");
    EXPECT_EQ(timeline().frame(), 35);
    typeKey(&timelineWindow, &field, 'z', FL_CTRL, "\x1a");
    // Going to frame 35 was no step, so the undo takes back the key at frame 0 even though the
    // timeline has left that frame.
    EXPECT_TRUE(keys().empty()) << "Ctrl+Z undid the key";
}

TEST(KeyCommands, AResetForgetsTheKeysAndHidesTheTimelineAsAtStart) {
    ArmatonWindows& windows = showApplication();
    choose(windows, "Keys/Set Key");
    goToFrame(app(), 30);
    app().changePose(poseWith(NeckFrontAngle, 12));
    setKeyHere(app());
    choose(windows, "Keys/Auto Key");
    choose(windows, "Keys/Ghosts");
    // The ghosts, the playing and the shown window are confirmed before the reset; without that,
    // finding them gone afterwards would prove nothing.
    ASSERT_FALSE(windows.view->ghosts.empty());
    choose(windows, "Keys/Play");
    ASSERT_TRUE(timeline().playing());
    ASSERT_TRUE(windows.keys->window->shown());

    app().reset();
    EXPECT_TRUE(keys().empty());
    EXPECT_FALSE(keys().cameraKeyed());
    EXPECT_EQ(timeline().frame(), 0);
    EXPECT_FALSE(timeline().playing() || timeline().autoKey || timeline().ghosts || timeline().unsaved());
    EXPECT_FALSE(windows.keys->window->shown());
    EXPECT_TRUE(windows.view->ghosts.empty());
    EXPECT_FALSE(app().getHistory().canUndo());
    for (std::size_t i = 0; i < menuTemplate.size(); ++i)
        EXPECT_EQ(windows.menuTable[i].flags, menuTemplate[i].flags) << i;
    EXPECT_STREQ(windows.keys->window->frameField->value(), "0");
}
