// Undo and redo through the real widgets and commands: a slider drag, a
// click on a slider's track, a key on a slider, a camera drag in the view
// (each from press to release one step), an opened position file and the
// two resets (one step each, none when nothing changed); the Pose menu's
// items greyed out when there is nothing to undo or redo; the shortcuts
// routed as the toolkit routes typed keys, over either window; position files
// saved after an undo equal, byte for byte, the ones saved at that step.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "model/Animation.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/Input.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"
#include "view/OrbitCamera.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives undo and redo from the user's side: simulated mouse and key events and menu callbacks go
// in, and the pose, the undo and redo counts and the greyed menu items are read back. A change
// made by hand is a gesture that opens at the press and becomes one step at the release, if the
// pose differs by then. Undo and redo have to give back equal poses, not close ones. The tests
// call showApplication first, and those that use a slider call showControl and settle before
// asking where it is.
ArmatonApplication& app() { return ArmatonApplication::instance(); }

// The three shortcuts as X delivers them: the letter's keysym, the
// modifiers, and the control character as the text.
void ctrlZ(Fl_Window* w, Fl_Widget* p) { typeKey(w, p, 'z', FL_CTRL, "\x1a"); }
// The text is the same control character as for Ctrl+Z, so only the Shift bit in the state tells
// redo from undo.
void ctrlShiftZ(Fl_Window* w, Fl_Widget* p) { typeKey(w, p, 'z', FL_CTRL | FL_SHIFT, "\x1a"); }
void ctrlY(Fl_Window* w, Fl_Widget* p) { typeKey(w, p, 'y', FL_CTRL, "\x19"); }

// Items are looked up by the path of their labels, so renaming a menu entry makes this return
// null. The menu bar hands out const items, hence the cast.
Fl_Menu_Item* item(ArmatonWindows& windows, const char* path) {
    return const_cast<Fl_Menu_Item*>(windows.menuBar->find_item(path));
}

void choose(ArmatonWindows& windows, const char* path) {
    Fl_Menu_Item* chosen = item(windows, path);
    ASSERT_NE(chosen, nullptr) << path;
    // Calling an item's callback directly would run it even when greyed out, so the state is
    // checked first. A failed ASSERT leaves only this helper, and the test that called it goes on.
    ASSERT_TRUE(chosen->active()) << path;
    chosen->do_callback(windows.menuBar);
}

// The middle of a shown slider's track, in main window coordinates.
struct SliderSpot {
    // A point to press at, in the coordinates that the main window's mouse events use.
    int x, y;
};
// The slider must be shown and laid out already, as the point comes from its current place. A
// slider at x 100 and 235 wide has its track from 135 to 335, so the middle is 235.
SliderSpot trackMiddle(int control) {
    Fl_Value_Slider* slider = app().getSlider(control);
    const int trackX = slider->x() + 35;  // right of the value box
    return {trackX + (slider->x() + slider->w() - trackX) / 2, slider->y() + slider->h() / 2};
}

// Saves through the same call the window uses and returns the file's text, so that two states can
// be compared by what is written. Each call in a test takes its own file name.
std::string savedText(ArmatonWindows& windows, const TempDir& dir, const std::string& name) {
    EXPECT_TRUE(windows.storePositionFile(dir.file(name).c_str()));
    return readFileText(dir.file(name));
}

// Looks the windows up at each call, so it stays valid when the application is destroyed and made
// again. Inside the tests a local reference of the same name hides it, but undoShown and redoShown
// still use this one.
ArmatonWindows& windows() { return *ArmatonApplication::instance().getWindows(); }
bool undoShown() { return windows().undoItem->active() != 0; }
// Redo has two menu items, and both have to be active for this to be true.
bool redoShown() { return windows().redoItems[0]->active() != 0 && windows().redoItems[1]->active() != 0; }

}  // namespace

TEST(Undo, ASliderDragIsOneStepAndUndoRedoRestoreItExactly) {
    ArmatonWindows& windows = showApplication();
    app().showControl(FishXPosition);
    settle();
    // The pose to come back to is taken before the press, and later compared whole, so an undo
    // that touched another control or the camera would show.
    const Pose start = app().currentPose();
    const SliderSpot knob = trackMiddle(FishXPosition);  // value 0 of -10..10: the knob's place
    EXPECT_FALSE(undoShown());

    mouse(windows.mainWindow, FL_PUSH, knob.x, knob.y);
    EXPECT_EQ(app().getControlValue(FishXPosition), 0.0) << "a press on the knob moves nothing";
    for (int dx : {10, 20, 30, 45}) mouse(windows.mainWindow, FL_DRAG, knob.x + dx, knob.y);
    // The moves so far have changed the pose but are still one open gesture, so there is nothing
    // to undo until the button is let go.
    EXPECT_FALSE(app().getHistory().canUndo()) << "the step is made at the release";
    mouse(windows.mainWindow, FL_RELEASE, knob.x + 45, knob.y);
    const Pose dragged = app().currentPose();
    EXPECT_GT(dragged.controls[FishXPosition], 0.0);
    EXPECT_EQ(app().getHistory().undoCount(), 1u) << "one step for the whole drag";
    EXPECT_TRUE(undoShown());
    EXPECT_FALSE(redoShown());

    choose(windows, "Pose/Undo");
    EXPECT_EQ(app().currentPose(), start);
    // The pose alone would not show a slider left at its old place, so the widget's own value is
    // read too.
    EXPECT_EQ(app().getSlider(FishXPosition)->value(), 0.0) << "the slider shows the value undone to";
    EXPECT_FALSE(undoShown());
    EXPECT_TRUE(redoShown());
    choose(windows, "Pose/Redo");
    EXPECT_EQ(app().currentPose(), dragged);
    EXPECT_TRUE(undoShown());
    EXPECT_FALSE(redoShown());
}

TEST(Undo, AClickOnTheTrackIsOneStepAndAClickOnTheKnobNone) {
    ArmatonWindows& windows = showApplication();
    app().showControl(FishYPosition);
    settle();
    const SliderSpot knob = trackMiddle(FishYPosition);
    mouse(windows.mainWindow, FL_PUSH, knob.x, knob.y);
    mouse(windows.mainWindow, FL_RELEASE, knob.x, knob.y);
    EXPECT_FALSE(app().getHistory().canUndo()) << "nothing moved: no empty step";
    EXPECT_FALSE(undoShown());

    // Far right on the track: the knob jumps there at the press.
    mouse(windows.mainWindow, FL_PUSH, knob.x + 80, knob.y);
    // Read before the release, this shows that the press alone moved the knob. The step is still
    // counted only after the release.
    const double jumped = app().getControlValue(FishYPosition);
    EXPECT_GT(jumped, 5.0);
    mouse(windows.mainWindow, FL_RELEASE, knob.x + 80, knob.y);
    EXPECT_EQ(app().getHistory().undoCount(), 1u);
    choose(windows, "Pose/Undo");
    EXPECT_EQ(app().getControlValue(FishYPosition), 0.0);
    EXPECT_EQ(app().currentPose(), Pose::initial());
}

TEST(Undo, AKeyOnAFocusedSliderIsOneStep) {
    ArmatonWindows& windows = showApplication();
    app().showControl(FishZPosition);
    settle();
    Fl_Value_Slider* slider = app().getSlider(FishZPosition);
    // The arrow keys go to the slider only while it has the focus.
    Fl::focus(slider);
    typeKey(windows.mainWindow, slider, FL_Right, 0, "");
    typeKey(windows.mainWindow, slider, FL_Right, 0, "");
    const double moved = app().getControlValue(FishZPosition);
    EXPECT_GT(moved, 0.0);
    // No press and release encloses these moves, so each key closes its own step, unlike the moves
    // of a mouse drag.
    EXPECT_EQ(app().getHistory().undoCount(), 2u) << "each key its own step";
    ctrlZ(windows.mainWindow, slider);
    // After one undo the value is between 0 and where two keys took it: the second key is undone
    // and the first still holds.
    EXPECT_GT(app().getControlValue(FishZPosition), 0.0);
    EXPECT_LT(app().getControlValue(FishZPosition), moved);
    ctrlZ(windows.mainWindow, slider);
    EXPECT_EQ(app().currentPose(), Pose::initial());
    // The focus belongs to the toolkit, not to this test, and would otherwise stay on this slider.
    Fl::focus(nullptr);
}

TEST(Undo, ACameraDragIsOneStepWhicheverButton) {
    ArmatonWindows& windows = showApplication();
    const CameraPose start = windows.view->camera->pose();
    // Holds the pose before the first drag and after each one, so poses[i] is the pose with i
    // steps done. The undo and redo loops below rely on that.
    std::vector<Pose> poses = {app().currentPose()};
    for (int button : {1, 2, 3}) {
        dragIn(windows.modelWindow, 150, 140, 190, 170, button, 4);
        poses.push_back(app().currentPose());
        // Compared with the pose just before, so a button that did not move the camera is caught
        // by its own number.
        EXPECT_NE(poses.back().camera, poses[poses.size() - 2].camera) << button;
        // One pose in the list is the start, so after the second drag the list has 3 and the
        // history must have 2.
        EXPECT_EQ(app().getHistory().undoCount(), poses.size() - 1) << button;
    }
    EXPECT_EQ(windows.view->camera->getDragMode(), OrbitCamera::None);

    // A press and release in place moves nothing: no step.
    dragIn(windows.modelWindow, 150, 140, 150, 140, 1, 0);
    // Still the three steps of the three buttons.
    EXPECT_EQ(app().getHistory().undoCount(), 3u);

    // Three undos walk back through poses 2, 1 and 0. The keys are sent to the Model window, not
    // to the main window that holds the menu.
    for (int i = 2; i >= 0; --i) {
        ctrlZ(windows.modelWindow, windows.view);
        EXPECT_EQ(app().currentPose(), poses[i]) << i;
    }
    EXPECT_EQ(windows.view->camera->pose(), start);
    // Redo goes forward through the same list, so each step has to restore the later pose exactly
    // as well as the earlier one.
    for (int i = 1; i <= 3; ++i) {
        ctrlY(windows.modelWindow, windows.view);
        EXPECT_EQ(app().currentPose(), poses[i]) << i;
    }
}

TEST(Undo, ASecondButtonDuringADragStartsANewStep) {
    ArmatonWindows& windows = showApplication();
    mouse(windows.modelWindow, FL_PUSH, 150, 140, 1);
    mouse(windows.modelWindow, FL_DRAG, 180, 140, 1);
    // Taken while the first button is still down: this is where the second step has to begin.
    const Pose rotated = app().currentPose();
    // This press closes the rotation as a step of its own, though its button has not been
    // released.
    mouse(windows.modelWindow, FL_PUSH, 180, 140, 3);  // now dollying
    mouse(windows.modelWindow, FL_DRAG, 180, 180, 3);
    mouse(windows.modelWindow, FL_RELEASE, 180, 180, 3);
    mouse(windows.modelWindow, FL_RELEASE, 180, 180, 1);
    // Two buttons were pressed and two released, but the last release, of the button whose step is
    // already closed, must not add a third.
    EXPECT_EQ(app().getHistory().undoCount(), 2u);
    ASSERT_TRUE(app().undo());
    EXPECT_EQ(app().currentPose(), rotated);
    ASSERT_TRUE(app().undo());
    EXPECT_EQ(app().currentPose(), Pose::initial());
}

TEST(Undo, ResetPoseAndResetCameraAreOneStepEachAndNoneWhenNothingChanges) {
    ArmatonWindows& windows = showApplication();
    // The reset still runs here, as its item is active. It makes no step because the pose after it
    // equals the pose before.
    choose(windows, "Pose/Reset Pose");
    choose(windows, "Pose/Reset Camera");
    EXPECT_FALSE(app().getHistory().canUndo()) << "already the initial pose and camera";

    Pose posed = Pose::initial();
    posed.controls[NeckFrontAngle] = 12.5;
    posed.controls[LeftUpperArmLateral] = 30.0;
    posed.camera.azimuth = 1.25f;
    posed.camera.lookAt[0] = -3.0f;
    // Sets the starting pose without a step of its own: the count after both resets below is 2,
    // not 3.
    app().applyPose(posed);

    choose(windows, "Pose/Reset Pose");
    Pose expected = Pose::initial();
    // Reset Pose is expected to change the controls only, so the expected pose takes over the
    // moved camera.
    expected.camera = posed.camera;
    EXPECT_EQ(app().currentPose(), expected) << "the controls reset, the camera kept";
    choose(windows, "Pose/Reset Camera");
    EXPECT_EQ(app().currentPose(), Pose::initial());
    EXPECT_EQ(app().getHistory().undoCount(), 2u);

    choose(windows, "Pose/Undo");
    EXPECT_EQ(app().currentPose(), expected);
    choose(windows, "Pose/Undo");
    // The second undo reaches the applied pose with its controls and its camera, so each reset
    // remembered just what it had changed.
    EXPECT_EQ(app().currentPose(), posed);

    // Reset Camera alone keeps the controls.
    choose(windows, "Pose/Reset Camera");
    Pose cameraOnly = posed;
    cameraOnly.camera = CameraPose();
    EXPECT_EQ(app().currentPose(), cameraOnly);
    // The two undos before had left two steps to redo. They started from a state that this reset
    // has now left.
    EXPECT_FALSE(redoShown()) << "a new change clears redo";
}

TEST(Undo, AnOpenedPositionFileIsOneStepAndTheSavedFilesMatchByteForByte) {
    ArmatonWindows& windows = showApplication();
    TempDir dir;
    // Saved before anything is opened, as the text that the undo has to give back.
    const std::string atStart = savedText(windows, dir, "start.pos");
    // A file that sets the camera and three controls.
    ASSERT_TRUE(writeFileText(dir.file("wave.pos"),
                              "0.5 2.0 -15.0 0.0 1.0 0.5 0.0\n6 20.5\n15 -10.0\n45 0.9\n"));
    ASSERT_TRUE(windows.loadPositionFile(dir.file("wave.pos").c_str()));
    // The file changes the camera and three controls, and all of it is one step, so a single undo
    // takes back the whole file.
    EXPECT_EQ(app().getHistory().undoCount(), 1u);
    EXPECT_EQ(app().getControlValue(NeckFrontAngle), 20.5);
    const std::string opened = savedText(windows, dir, "opened.pos");

    // The same file again changes nothing, and a missing one neither: no step.
    ASSERT_TRUE(windows.loadPositionFile(dir.file("wave.pos").c_str()));
    // A failed open reports false and leaves the history as it was, like an open that changes
    // nothing.
    EXPECT_FALSE(windows.loadPositionFile(dir.file("missing.pos").c_str()));
    EXPECT_EQ(app().getHistory().undoCount(), 1u);

    ctrlZ(windows.mainWindow, windows.controlBrowser);
    // Files are compared as text, so a value restored only nearly would fail if it were written
    // differently.
    EXPECT_EQ(savedText(windows, dir, "undone.pos"), atStart);
    ctrlShiftZ(windows.mainWindow, windows.controlBrowser);
    EXPECT_EQ(savedText(windows, dir, "redone.pos"), opened);
}

TEST(Undo, ShortcutsReachTheMenuOverEitherWindowWhicheverWindowCameFirst) {
    ArmatonWindows& windows = showApplication();
    app().showControl(FishXPosition);
    settle();
    // One way for a key to arrive. The window and the widget under the pointer say where it is
    // sent, and the first window is set apart from them, since the toolkit's routing of shortcuts
    // may depend on it.
    struct Route {
        const char* where;
        Fl_Window* window;    // the window the key arrives in
        Fl_Widget* pointer;   // the widget under the pointer
        Fl_Window* first;     // the toolkit's first window (the last one raised or clicked)
    };
    const Route routes[] = {
        {"main window, over the browser", windows.mainWindow, windows.controlBrowser, windows.mainWindow},
        {"main window, over a slider", windows.mainWindow, app().getSlider(FishXPosition), windows.modelWindow},
        {"Model window, main first", windows.modelWindow, windows.view, windows.mainWindow},
        {"Model window, itself first", windows.modelWindow, windows.view, windows.modelWindow},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.where);
        // The routes share one application, so each starts from an empty history and the initial
        // pose. Otherwise the count of 1 at the end would hold only for the first.
        app().clearHistory();
        app().applyPose(Pose::initial());
        Fl::first_window(route.first);
        dragIn(windows.modelWindow, 150, 140, 200, 150);
        const Pose moved = app().currentPose();
        // If the drag moved nothing, the comparisons below would hold without any shortcut
        // working, so the route stops here.
        ASSERT_NE(moved, Pose::initial());

        ctrlZ(route.window, route.pointer);
        EXPECT_EQ(app().currentPose(), Pose::initial()) << "Ctrl+Z undoes";
        // The history is empty now, and the extra key must neither change the pose nor spoil the
        // redo that follows.
        ctrlZ(route.window, route.pointer);  // nothing left: greyed out, nothing happens
        EXPECT_EQ(app().currentPose(), Pose::initial());
        ctrlShiftZ(route.window, route.pointer);
        EXPECT_EQ(app().currentPose(), moved) << "Ctrl+Shift+Z redoes";
        ctrlZ(route.window, route.pointer);
        ctrlY(route.window, route.pointer);
        EXPECT_EQ(app().currentPose(), moved) << "Ctrl+Y redoes";
        ctrlY(route.window, route.pointer);  // nothing to redo
        EXPECT_EQ(app().currentPose(), moved);
        // The keys went undo, nothing, redo, undo, redo, nothing, which ends with the one drag
        // done again.
        EXPECT_EQ(app().getHistory().undoCount(), 1u);
    }
    // The loop changed the toolkit's order of windows, which is shared, so the main window is put
    // first again.
    Fl::first_window(windows.mainWindow);
}

TEST(Undo, KeysWithoutAShortcutChangeNothing) {
    ArmatonWindows& windows = showApplication();
    dragIn(windows.modelWindow, 150, 140, 200, 150);
    // There is one step to undo, so a key wrongly taken for Ctrl+Z would change the pose and be
    // seen.
    const Pose moved = app().currentPose();
    // Plain z and y, z with Alt, and the other letters of File, View and
    // Animate's labels with Ctrl: none is a shortcut.
    const struct { int key; int state; const char* text; } keys[] = {
        {'z', 0, "z"}, {'y', 0, "y"}, {'z', FL_ALT, "z"}, {'s', FL_CTRL, "\x13"},
        {'o', FL_CTRL, "\x0f"}, {'e', FL_CTRL, "\x05"}, {'n', FL_CTRL, "\x0e"}, {'x', FL_CTRL, "\x18"},
    };
    for (Fl_Window* window : {windows.mainWindow, windows.modelWindow}) {
        for (const auto& k : keys) {
            // The browser and the view are different widget types, and the conditional needs one
            // common type, so the first is cast to their base.
            typeKey(window, window == windows.mainWindow ? static_cast<Fl_Widget*>(windows.controlBrowser)
                                                         : windows.view,
                    k.key, k.state, k.text);
            EXPECT_EQ(app().currentPose(), moved) << k.key << " " << k.state;
        }
    }
    // The pose would not show a command that closed a window or started the animation, so these
    // are checked apart.
    EXPECT_TRUE(windows.mainWindow->shown());
    EXPECT_FALSE(app().animationEnabled);
    EXPECT_EQ(app().getHistory().undoCount(), 1u);
}

TEST(Undo, FramesAndRedrawsLeaveTheHistoryAlone) {
    ArmatonWindows& windows = showApplication();
    dragIn(windows.modelWindow, 150, 140, 200, 150);
    dragIn(windows.modelWindow, 150, 140, 120, 100);
    // Leaves one step to undo and one to redo, so a frame that recorded a change would show in
    // both: a new step clears redo.
    ASSERT_TRUE(app().undo());
    const Pose shown = app().currentPose();
    app().animationEnabled = true;
    for (int i = 0; i < 20; ++i) {
        // Ticks and drawing run in turn, as both could reach code that reads or sets the pose. The
        // flush makes the redraw happen now and not later.
        app().onAnimationTick();
        windows.view->redraw();
        Fl::flush();
    }
    app().animationEnabled = false;
    EXPECT_EQ(app().getHistory().undoCount(), 1u);
    EXPECT_EQ(app().getHistory().redoCount(), 1u);
    // A gesture left open would take in the next change, so the count alone is not enough.
    EXPECT_FALSE(app().getHistory().gestureOpen());
    EXPECT_EQ(app().currentPose(), shown) << "the animation moves the figures, not the sliders";
}

TEST(Undo, UndoDuringASliderDragUndoesTheDragSoFarAndTheRestIsAStepOfItsOwn) {
    ArmatonWindows& windows = showApplication();
    app().showControl(FishXPosition);
    settle();
    const SliderSpot knob = trackMiddle(FishXPosition);
    mouse(windows.mainWindow, FL_PUSH, knob.x, knob.y);
    mouse(windows.mainWindow, FL_DRAG, knob.x + 30, knob.y);
    // The button is still down here: the undo comes between two moves of one drag.
    ctrlZ(windows.mainWindow, app().getSlider(FishXPosition));
    EXPECT_EQ(app().currentPose(), Pose::initial());
    // The drag goes on from the undone pose without a new press, so this move has to open a
    // gesture by itself.
    mouse(windows.mainWindow, FL_DRAG, knob.x - 20, knob.y);
    mouse(windows.mainWindow, FL_RELEASE, knob.x - 20, knob.y);
    EXPECT_LT(app().getControlValue(FishXPosition), 0.0);
    // The undone first part is in neither list: it left undo with Ctrl+Z, and the new step cleared
    // it from redo.
    EXPECT_EQ(app().getHistory().undoCount(), 1u);
    EXPECT_FALSE(app().getHistory().canRedo());
    ASSERT_TRUE(app().undo());
    EXPECT_EQ(app().currentPose(), Pose::initial());
}

TEST(Undo, ANewApplicationStartsWithNothingToUndo) {
    ArmatonWindows& windows = showApplication();
    dragIn(windows.modelWindow, 150, 140, 200, 150);
    EXPECT_TRUE(undoShown());
    // This ends the application that the local reference points into, so from here on only app and
    // the helpers, which look up the new instance, are used.
    ArmatonApplication::destroyInstance();
    initApplication();
    EXPECT_FALSE(app().getHistory().canUndo());
    // The menu items are checked as well as the history, since the new windows could show a state
    // of their own.
    EXPECT_FALSE(undoShown());
    EXPECT_FALSE(redoShown());
}
