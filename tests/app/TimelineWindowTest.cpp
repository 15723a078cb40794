// The Timeline window with the mouse and its buttons: a press or a drag on
// the strip scrubs (no undo step), a key's mark dragged moves its key (one
// step, refused onto a key), the buttons run the Keys menu's commands, the
// frame field goes to a typed frame, and the close button hides the window.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/KeyCommands.h"
#include "app/KeysMenu.h"
#include "app/Timeline.h"
#include "app/TimelineWindow.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/Dialogs.h"
#include "support/Input.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <gtest/gtest.h>

#include <string>

namespace {

ArmatonApplication& app() { return ArmatonApplication::instance(); }
Timeline& timeline() { return app().getTimeline(); }
const KeyedAnimation& keys() { return app().keyedAnimation(); }

// Where the strip of a 520-pixel window shows a frame (frames 0 to 500),
// and the heights of its ruler and of the keys' marks.
int xOf(int frame) { return TimelineStrip::Margin + frame; }
constexpr int RulerY = 10;
constexpr int MarksY = (TimelineStrip::KeyLaneTop + TimelineStrip::KeyLaneBottom) / 2;

// Keys at 0 and 40 with "Neck Front Angle" 0 and 40, linear; the timeline
// shown at frame 0.
TimelineWindow& twoKeys() {
    ArmatonWindows& windows = showApplication();
    Pose pose = Pose::initial();
    pose.controls[NeckFrontAngle] = 0;
    app().changePose(pose);
    setKeyHere(app());
    setSegmentInterpolation(app(), Interpolation::Linear);
    goToFrame(app(), 40);
    pose.controls[NeckFrontAngle] = 40;
    app().changePose(pose);
    setKeyHere(app());
    goToFrame(app(), 0);
    windows.menuBar->picked(windows.keys->timelineItem);  // Keys > Show Timeline
    TimelineWindow& window = *windows.keys->window;
    EXPECT_TRUE(window.shown());
    settle();
    return window;
}

}  // namespace

TEST(TimelineWindow, APressAndADragOnTheStripScrubAndMakeNoStep) {
    TimelineWindow& window = twoKeys();
    const std::size_t steps = app().getHistory().undoCount();
    mouse(&window, FL_PUSH, xOf(10), RulerY);
    EXPECT_EQ(timeline().frame(), 10);
    EXPECT_EQ(app().getControlValue(NeckFrontAngle), 10.0);
    for (int frame : {14, 23, 37}) {
        mouse(&window, FL_DRAG, xOf(frame), RulerY + 30);  // off the strip's height: still scrubbing
        EXPECT_EQ(timeline().frame(), frame);
        EXPECT_DOUBLE_EQ(app().getControlValue(NeckFrontAngle), frame);
    }
    mouse(&window, FL_DRAG, -50, RulerY);  // left of the strip: frame 0
    EXPECT_EQ(timeline().frame(), 0);
    mouse(&window, FL_RELEASE, -50, RulerY);
    // A press in the keys' lane away from every mark scrubs too.
    dragIn(&window, xOf(20), MarksY, xOf(25), MarksY);
    EXPECT_EQ(timeline().frame(), 25);
    EXPECT_EQ(app().getHistory().undoCount(), steps);
    EXPECT_EQ(keys().keyCount(), 2);

    // Scrubbing stops playing.
    playKeys(app());
    mouse(&window, FL_PUSH, xOf(5), RulerY);
    mouse(&window, FL_RELEASE, xOf(5), RulerY);
    EXPECT_FALSE(timeline().playing());
    EXPECT_EQ(timeline().frame(), 5);
}

TEST(TimelineWindow, AKeysMarkDraggedMovesTheKeyAsOneStepButNeverOntoAKey) {
    TimelineWindow& window = twoKeys();
    goToFrame(app(), 20);
    const std::size_t steps = app().getHistory().undoCount();
    // Picked within reach of its mark, dropped at 60.
    dragIn(&window, xOf(40) + 3, MarksY, xOf(60), MarksY);
    EXPECT_EQ(keys().keyAt(40), nullptr);
    ASSERT_NE(keys().keyAt(60), nullptr);
    EXPECT_EQ(keys().keyAt(60)->pose.controls[NeckFrontAngle], 40.0);
    EXPECT_EQ(timeline().frame(), 20) << "the frame stays";
    EXPECT_DOUBLE_EQ(app().getControlValue(NeckFrontAngle), 40.0 / 3) << "the sliders follow the keys' new pose";
    EXPECT_EQ(app().getHistory().undoCount(), steps + 1);
    // Dropped where it was: nothing. Dropped on the other key: refused, said.
    dragIn(&window, xOf(60), MarksY, xOf(60), MarksY);
    const std::size_t alerts = dismissedDialogMessages().size();
    dragIn(&window, xOf(60), MarksY, xOf(0), MarksY);
    ASSERT_EQ(dismissedDialogMessages().size(), alerts + 1);
    EXPECT_EQ(dismissedDialogMessages().back().substr(0, dismissedDialogMessages().back().find('\n')),
              "Move Key: frame 0 has a key already; the key at frame 60 stays where it is. "
              "Delete the key at frame 0 first to put this one there.");
    EXPECT_NE(keys().keyAt(60), nullptr);
    EXPECT_EQ(app().getHistory().undoCount(), steps + 1);
    ASSERT_TRUE(app().undo());
    EXPECT_NE(keys().keyAt(40), nullptr);
    EXPECT_EQ(app().getControlValue(NeckFrontAngle), 20.0);
}

TEST(TimelineWindow, TheButtonsRunTheKeysMenusCommandsAndFollowItsState) {
    TimelineWindow& window = twoKeys();
    ArmatonWindows& windows = *app().getWindows();
    const auto press = [&](int button) { window.buttons[button]->do_callback(); };
    EXPECT_FALSE(window.buttons[PreviousKeyButton]->active()) << "no key before frame 0";
    EXPECT_TRUE(window.buttons[DeleteKeyButton]->active());
    press(NextKeyButton);
    EXPECT_EQ(timeline().frame(), 40);
    EXPECT_FALSE(window.buttons[NextKeyButton]->active());
    press(FirstKeyButton);
    EXPECT_EQ(timeline().frame(), 0);
    press(LastKeyButton);
    press(PreviousKeyButton);
    EXPECT_EQ(timeline().frame(), 0);
    EXPECT_STREQ(window.frameField->value(), "0");

    press(PlayButton);
    EXPECT_TRUE(timeline().playing());
    EXPECT_STREQ(window.buttons[PlayButton]->label(), "Stop");
    EXPECT_TRUE(windows.keys->stopItem->active());
    press(PlayButton);
    EXPECT_FALSE(timeline().playing());
    EXPECT_STREQ(window.buttons[PlayButton]->label(), "Play");

    goToFrame(app(), 7);
    EXPECT_FALSE(window.buttons[DeleteKeyButton]->active());
    press(SetKeyButton);
    EXPECT_NE(keys().keyAt(7), nullptr);
    press(DeleteKeyButton);
    EXPECT_EQ(keys().keyAt(7), nullptr);

    // The light buttons: the toolkit lights them, the command follows.
    for (int button : {AutoKeyButton, GhostsButton}) {
        window.buttons[button]->value(1);
        press(button);
    }
    EXPECT_TRUE(timeline().autoKey);
    EXPECT_TRUE(timeline().ghosts);
    EXPECT_NE(windows.keys->autoKeyItem->value(), 0);
    EXPECT_NE(windows.keys->ghostsItem->value(), 0);
    windows.menuBar->picked(windows.keys->autoKeyItem);  // off from the menu: the button follows
    EXPECT_FALSE(timeline().autoKey);
    EXPECT_EQ(window.buttons[AutoKeyButton]->value(), 0);
}

TEST(TimelineWindow, TheFrameFieldGoesToTheFrameTypedAndTheStripGrowsToShowIt) {
    TimelineWindow& window = twoKeys();
    const struct {
        const char* typed;
        int frame;
        const char* shown;
    } cases[] = {{"25", 25, "25"}, {"0040", 40, "40"}, {"", 40, "40"}, {"1700", 1700, "1700"},
                 {"99999999999", KeyedAnimation::MaxFrame, "1000000"}};
    for (const auto& c : cases) {
        window.frameField->value(c.typed);
        window.frameField->do_callback();
        EXPECT_EQ(timeline().frame(), c.frame) << c.typed;
        EXPECT_STREQ(window.frameField->value(), c.shown) << c.typed;
    }
    EXPECT_EQ(window.strip->scale().span, KeyedAnimation::MaxFrame);
    goToFrame(app(), 1700);
    EXPECT_EQ(window.strip->scale().span, 2000);
    goToFrame(app(), 3);
    EXPECT_EQ(window.strip->scale().span, 500);
}

TEST(TimelineWindow, ItsCloseButtonHidesItAndEscapeDoesNothing) {
    TimelineWindow& window = twoKeys();
    ArmatonWindows& windows = *app().getWindows();
    EXPECT_NE(windows.keys->timelineItem->value(), 0);
    Fl::e_keysym = FL_Escape;
    Fl::e_text = const_cast<char*>("\033");
    Fl::e_length = 1;
    Fl::handle(FL_SHORTCUT, &window);
    EXPECT_TRUE(window.shown()) << "Escape";
    Fl::handle(FL_CLOSE, &window);  // the window system's close button
    EXPECT_FALSE(window.shown());
    EXPECT_EQ(windows.keys->timelineItem->value(), 0) << "Keys > Show Timeline unchecked";
    windows.menuBar->picked(windows.keys->timelineItem);
    EXPECT_TRUE(window.shown());
}
