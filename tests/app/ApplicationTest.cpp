// The application: run before init, what init builds (browser lines, hidden
// labels and sliders, values, bounds), setting values, the selection in the
// browser and the animation timer.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "draw/Textures.h"
#include "model/Animation.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/Dialogs.h"
#include "view/ArmatonView.h"
#include "view/OrbitCamera.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace {

ControlSpec tableRow(int index) {
    static ControlSpec table[ControlCount];
    static bool filled = false;
    if (!filled) fillControlTable(table);
    filled = true;
    return table[index];
}

// The label texts of the pack's visible children, top to bottom.
std::vector<std::string> visiblePanel(ArmatonWindows& windows) {
    std::vector<std::string> shown;
    ArmatonApplication& app = ArmatonApplication::instance();
    for (int i = 0; i < windows.sliderPack->children(); ++i) {
        Fl_Widget* child = windows.sliderPack->child(i);
        if (!child->visible()) continue;
        for (int c = 0; c < app.getNumControls(); ++c) {
            if (child == app.getLabelBox(c)) shown.push_back(std::string("label ") + std::to_string(c));
            if (child == app.getSlider(c)) shown.push_back(std::string("slider ") + std::to_string(c));
        }
    }
    return shown;
}

void selectOnly(ArmatonWindows& windows, std::initializer_list<int> lines) {
    windows.controlBrowser->deselect();
    for (int line : lines) windows.controlBrowser->select(line);
    windows.controlBrowser->do_callback();
}

}  // namespace

TEST(Application, RunBeforeInitPrintsTheErrorAndReturnsMinusOne) {
    ArmatonApplication::destroyInstance();  // an earlier test may have initialised one
    EXPECT_EQ(ArmatonApplication::instance().getNumControls(), -1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ArmatonApplication::instance().run(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ERROR: ArmatonApplication must be initialized before Run()!\n");
    EXPECT_EQ(Fl::first_window(), nullptr);
}

TEST(Application, InstanceIsTheSameObjectEveryTime) {
    EXPECT_EQ(&ArmatonApplication::instance(), &ArmatonApplication::instance());
}

TEST(Application, InitListsTheLabelsInOrderAndHidesEveryLabelAndSlider) {
    ArmatonWindows& windows = initApplication();
    ArmatonApplication& app = ArmatonApplication::instance();
    ASSERT_EQ(app.getNumControls(), 51);
    ASSERT_EQ(windows.controlBrowser->size(), 51);
    for (int i = 0; i < 51; ++i) {
        EXPECT_STREQ(windows.controlBrowser->text(i + 1), tableRow(i).label) << i;
        EXPECT_FALSE(app.getLabelBox(i)->visible()) << i;
        EXPECT_FALSE(app.getSlider(i)->visible()) << i;
        EXPECT_STREQ(app.getLabelBox(i)->label(), tableRow(i).label);
        EXPECT_EQ(app.getLabelBox(i)->labelsize(), 10);
        EXPECT_EQ(app.getLabelBox(i)->box(), FL_FLAT_BOX);
        EXPECT_EQ(app.getSlider(i)->type(), FL_HOR_SLIDER);
        EXPECT_EQ(app.getSlider(i)->w(), 225);
        EXPECT_EQ(app.getSlider(i)->h(), 20);
    }
    for (int line = 1; line <= 51; ++line) EXPECT_FALSE(windows.controlBrowser->selected(line)) << line;
    // The pack holds label 0, slider 0, label 1, slider 1, ...
    ASSERT_EQ(windows.sliderPack->children(), 102);
    for (int i = 0; i < 51; ++i) {
        EXPECT_EQ(windows.sliderPack->child(2 * i), app.getLabelBox(i));
        EXPECT_EQ(windows.sliderPack->child(2 * i + 1), app.getSlider(i));
    }
    EXPECT_FALSE(app.animationEnabled);
}

TEST(Application, SlidersStartAtTheInitialValuesWidenedFromFloatWithTheirBoundsAndSteps) {
    initApplication();
    ArmatonApplication& app = ArmatonApplication::instance();
    for (int i = 0; i < 51; ++i) {
        const ControlSpec row = tableRow(i);
        EXPECT_EQ(app.getControlValue(i), static_cast<double>(row.value)) << i;
        EXPECT_EQ(app.getSlider(i)->minimum(), static_cast<double>(row.minimum)) << i;
        EXPECT_EQ(app.getSlider(i)->maximum(), static_cast<double>(row.maximum)) << i;
        // The toolkit keeps a step as a ratio of integers: 0.1f becomes 1/10.
        EXPECT_FLOAT_EQ(static_cast<float>(app.getSlider(i)->step()), row.step) << i;
    }
    EXPECT_EQ(app.getControlValue(FishSegmentSize), 0.20000000298023224);
    EXPECT_EQ(app.getControlValue(LeftUpperArmLateral), -68.0);
}

TEST(Application, SetControlValueStoresOutOfRangeValuesUnclamped) {
    initApplication();
    ArmatonApplication& app = ArmatonApplication::instance();
    app.setControlValue(FishXPosition, 1000);
    EXPECT_EQ(app.getControlValue(FishXPosition), 1000.0);
    app.setControlValue(FishScaleFactor, 0.123456789);
    EXPECT_EQ(app.getControlValue(FishScaleFactor), 0.123456789);  // not rounded to the step
    app.setControlValue(EarAngle, -5);
    EXPECT_EQ(app.getControlValue(EarAngle), -5.0);
}

TEST(Application, SelectingBrowserLinesShowsThoseControlsInIndexOrder) {
    ArmatonWindows& windows = initApplication();
    selectOnly(windows, {3, 1});
    EXPECT_EQ(visiblePanel(windows),
              (std::vector<std::string>{"label 0", "slider 0", "label 2", "slider 2"}));
    selectOnly(windows, {3});
    EXPECT_EQ(visiblePanel(windows), (std::vector<std::string>{"label 2", "slider 2"}));
    selectOnly(windows, {34, 29});  // the two "Left lower leg lateral angle" lines
    EXPECT_EQ(visiblePanel(windows),
              (std::vector<std::string>{"label 28", "slider 28", "label 33", "slider 33"}));
    selectOnly(windows, {});
    EXPECT_TRUE(visiblePanel(windows).empty());
}

TEST(Application, SelectingAllLinesShowsAllControlsAndThePanelScrolls) {
    ArmatonWindows& windows = showApplication();
    windows.controlBrowser->select(1);
    for (int line = 1; line <= 51; ++line) windows.controlBrowser->select(line);
    windows.controlBrowser->do_callback();
    EXPECT_EQ(visiblePanel(windows).size(), 102u);
    Fl::flush();
    windows.sliderPack->redraw();
    Fl::wait(0.05);
    Fl::flush();
    EXPECT_EQ(windows.sliderPack->h(), 102 * 20);  // taller than the 300-pixel scroll area
}

TEST(Application, TheTimerFollowsTheAnimateToggleAtItsNextTick) {
    ArmatonWindows& windows = showApplication();
    ArmatonApplication& app = ArmatonApplication::instance();
    EXPECT_TRUE(windows.view->animation.running);  // until the first tick
    app.onAnimationTick();
    EXPECT_FALSE(windows.view->animation.running);

    windows.animateEnableItem->set();
    windows.animateEnableItem->do_callback(windows.menuBar);
    EXPECT_TRUE(app.animationEnabled);
    EXPECT_FALSE(windows.view->animation.running);  // nothing happens before the tick
    Fl::flush();
    windows.view->clear_damage();
    app.onAnimationTick();
    EXPECT_TRUE(windows.view->animation.running);
    EXPECT_NE(windows.view->damage(), 0) << "a tick with the animation on redraws the view";

    windows.animateEnableItem->clear();
    windows.animateEnableItem->do_callback(windows.menuBar);
    EXPECT_FALSE(app.animationEnabled);
    Fl::flush();
    windows.view->clear_damage();
    app.onAnimationTick();
    EXPECT_FALSE(windows.view->animation.running);
    EXPECT_EQ(windows.view->damage(), 0) << "a tick with the animation off requests no redraw";
}

namespace {

// Seconds that one pass of the event loop, Fl::wait(limit), takes.
double secondsInOnePass(double limit) {
    const auto start = std::chrono::steady_clock::now();
    Fl::wait(limit);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The loop works out how long to sleep before it draws; after drawing an
// animation frame it must not sleep that out, or every frame is followed by
// up to a tick of idleness (the animation ran at half its pace). With no timer
// pending, a pass that slept after the drawing would wait out its whole limit.
TEST(Application, TheLoopDoesNotSleepAfterDrawingAnAnimationFrameAndSleepsAgainAfterwards) {
    ArmatonWindows& windows = showApplication();
    ArmatonApplication& app = ArmatonApplication::instance();
    Fl::remove_timeout(animationTick);  // this test plays the timer
    stopDismissingDialogs();            // and no other timer may wake the loop
    // Exposed and drawn once: the toolkit draws a new window only after its
    // first expose event.
    windows.view->redraw();
    for (int i = 0; i < 500 && windows.view->damage(); ++i) Fl::wait(0.01);
    ASSERT_EQ(windows.view->damage(), 0) << "the view was never exposed";
    app.animationEnabled = true;
    const int before = windows.view->animation.frame;
    app.onAnimationTick();
    EXPECT_LT(secondsInOnePass(60.0), 30.0) << "the pass that drew the frame slept afterwards";
    EXPECT_EQ(windows.view->damage(), 0) << "the frame was not drawn";
    EXPECT_GT(windows.view->animation.frame, before) << "the model was not drawn";
    // Then the loop sleeps again rather than spinning: a pass with nothing to
    // do waits for its limit.
    secondsInOnePass(0.0);
    EXPECT_GE(secondsInOnePass(0.3), 0.2) << "the loop keeps spinning after the frame";
    app.animationEnabled = false;
}

// The animation's pace: the timer re-arms itself 0.025 s after each tick and
// each tick with the animation on draws one frame, so ten frames take at
// least a quarter of a second. A timer never fires early; how late it fires
// depends on the machine, so no upper bound is checked, only that it ticks.
TEST(Application, TheTimerTicksEveryFortiethOfASecondAndEachTickDrawsOneFrame) {
    // The tick re-registers itself 0.025 s on, and with the animation on each
    // tick asks for one redraw, which draws the next frame. (How soon the
    // ticks come is the toolkit's: it brings a late tick's successor forward
    // to catch up, so a wall-clock bound would only measure the machine.)
    ArmatonWindows& windows = showApplication();
    ArmatonApplication& app = ArmatonApplication::instance();
    EXPECT_EQ(AnimationTickSeconds, 0.025);
    Fl::remove_timeout(animationTick);
    stopDismissingDialogs();  // no other timer may draw
    // Exposed and drawn once first: the toolkit draws a window only after
    // its first expose event, which a loaded machine may deliver late.
    windows.view->redraw();
    for (int i = 0; i < 500 && windows.view->damage(); ++i) Fl::wait(0.01);
    ASSERT_EQ(windows.view->damage(), 0) << "the view was never exposed";
    app.animationEnabled = true;
    const int first = windows.view->animation.frame;
    for (int tick = 1; tick <= 10; ++tick) {
        animationTick(nullptr);
        EXPECT_TRUE(Fl::has_timeout(animationTick)) << "tick " << tick << " did not register the next";
        Fl::remove_timeout(animationTick);
        EXPECT_TRUE(windows.view->animation.running);
        Fl::flush();
        EXPECT_EQ(windows.view->animation.frame, first + tick) << "tick " << tick;
    }
    // Off, a tick draws nothing and stops the clock.
    app.animationEnabled = false;
    animationTick(nullptr);
    Fl::remove_timeout(animationTick);
    Fl::flush();
    EXPECT_FALSE(windows.view->animation.running);
    EXPECT_EQ(windows.view->animation.frame, first + 10);
}

TEST(Application, MovingASliderRedrawsTheViewAndSelectionRedrawsOnlyTheMainWindow) {
    ArmatonWindows& windows = showApplication();
    ArmatonApplication& app = ArmatonApplication::instance();
    Fl::flush();
    windows.view->clear_damage();
    app.getSlider(NeckFrontAngle)->do_callback();
    EXPECT_NE(windows.view->damage(), 0);

    Fl::flush();
    windows.view->clear_damage();
    windows.mainWindow->clear_damage();
    app.showControl(NeckFrontAngle);
    EXPECT_EQ(windows.view->damage(), 0);
    EXPECT_NE(windows.mainWindow->damage(), 0);
}

namespace {

// Polls until the timer has redrawn the model a few times (or 10 s pass),
// then chooses Exit.
void exitOnceAnimated(void*) {
    static int polls = 0;
    ArmatonWindows& windows = *ArmatonApplication::instance().getWindows();
    if (windows.view->animation.frame < 3 && ++polls < 200) {
        Fl::repeat_timeout(0.05, exitOnceAnimated);
        return;
    }
    EXPECT_TRUE(windows.mainWindow->shown());
    EXPECT_TRUE(windows.modelWindow->shown());
    EXPECT_TRUE(windows.view->shown());
    EXPECT_GE(windows.view->animation.frame, 3) << "the timer redraws the view while the animation is on";
    windows.exitCommand(nullptr, nullptr);
}

}  // namespace

TEST(Application, RunShowsBothWindowsTicksAndReturnsZeroAfterExit) {
    initApplication();
    ArmatonApplication& app = ArmatonApplication::instance();
    app.animationEnabled = true;
    Fl::add_timeout(0.05, exitOnceAnimated);
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(app.getWindows()->mainWindow->shown());
    EXPECT_FALSE(app.getWindows()->modelWindow->shown());
}

namespace {

class NoSink : public SceneSink {
    void piece(const ScenePiece&) override {}
};

}  // namespace

// What a test or a second session may change, all brought back by one call.
TEST(Application, AResetBringsBackAFreshlyStartedViewer) {
    ArmatonWindows& windows = showApplication();
    ArmatonApplication& app = ArmatonApplication::instance();
    ArmatonView& view = *windows.view;
    // Change everything the viewer keeps.
    Pose pose = Pose::initial();
    pose.controls[NeckFrontAngle] = 33;
    pose.camera.azimuth = 1.5f;
    app.changePose(pose);  // a step to undo
    app.showControl(NeckFrontAngle);
    windows.controlBrowser->select(NeckFrontAngle + 1);
    windows.menuBar->picked(&windows.menuTable[9]);   // Flat Shaded
    windows.menuBar->picked(&windows.menuTable[11]);  // High Quality
    windows.menuBar->picked(&windows.menuTable[17]);  // Animate > Enable
    Fl::add_timeout(10.0, animationTick);
    view.redraw();
    for (int i = 0; i < 500 && view.damage(); ++i) Fl::wait(0.01);  // textures loaded
    ASSERT_GT(view.drawer.textures.stats().bearReads, 0);
    NoSink observer;
    attachSceneSink(view.sinks, &observer);
    view.animation.running = false;
    view.animation.frame = 99;
    const PoseControls elsewhere(Pose::initial());
    view.controls = &elsewhere;
    view.camera->beginDrag(OrbitCamera::Rotate, 10, 10);

    app.reset();
    EXPECT_TRUE(app.currentPose() == Pose::initial());
    EXPECT_FALSE(app.getHistory().canUndo());
    EXPECT_FALSE(app.getHistory().canRedo());
    EXPECT_FALSE(windows.undoItem->active());
    EXPECT_FALSE(app.animationEnabled);
    EXPECT_FALSE(Fl::has_timeout(animationTick));
    for (int i = 0; i < app.getNumControls(); ++i) {
        EXPECT_FALSE(app.getSlider(i)->visible()) << i;
        EXPECT_FALSE(windows.controlBrowser->selected(i + 1)) << i;
    }
    for (size_t i = 0; i < menuTemplate.size(); ++i) EXPECT_EQ(windows.menuTable[i].flags, menuTemplate[i].flags) << i;
    EXPECT_EQ(view.drawState().drawMode, Normal);
    EXPECT_EQ(view.drawState().quality, Medium);
    EXPECT_EQ(view.sinks, (SceneSinks{&view.drawer}));
    EXPECT_TRUE(view.animation.running);
    EXPECT_EQ(view.animation.frame, 0);
    EXPECT_EQ(view.controls, &app);
    EXPECT_EQ(view.camera->getDragMode(), OrbitCamera::None);
    const TextureStats textures = view.drawer.textures.stats();
    EXPECT_EQ(textures.bearReads + textures.fishReads, 0);
    EXPECT_FALSE(textures.bearTextureBound || textures.fishTextureBound);
    EXPECT_EQ(textures.bearTexture + textures.fishTexture, 0u);
}

TEST(Application, DestroyingTheApplicationReleasesItAndANewOneStartsUninitialised) {
    initApplication();
    ArmatonApplication::destroyInstance();
    EXPECT_EQ(ArmatonApplication::instance().getNumControls(), -1);
}

TEST(Application, APoseAppliedIsThePoseTakenBitForBitAndRedrawsTheView) {
    ArmatonWindows& windows = showApplication();
    ArmatonApplication& app = ArmatonApplication::instance();
    EXPECT_TRUE(app.currentPose() == Pose::initial());

    Pose pose = Pose::initial();
    pose.controls[FishXPosition] = -0.0;
    pose.controls[NeckFrontAngle] = 123.4;  // beyond the slider's bounds, kept
    pose.controls[AnimateFrame] = 0.1f;
    pose.camera.elevation = -7.5f;  // a value a setter would change: kept as it is
    pose.camera.lookAt[1] = 2.25f;
    Fl::flush();
    windows.view->clear_damage();
    app.applyPose(pose);
    EXPECT_NE(windows.view->damage(), 0);
    EXPECT_TRUE(app.currentPose() == pose);
    EXPECT_EQ(app.getControlValue(NeckFrontAngle), 123.4);
    EXPECT_EQ(windows.view->camera->getElevation(), -7.5f);
    // and the model draws what the sliders hold
    EXPECT_EQ(windows.view->controls, &app);
    EXPECT_EQ(windows.view->pose().controls[NeckFrontAngle], 123.4);
}
