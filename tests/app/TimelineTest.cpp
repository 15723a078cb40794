// The timeline on its own (its frame, the segment's key, playing and
// looping, an opened animation as one edit, what counts as unsaved), the
// strip's scale of frames to pixels, and the line of state it shows.
#include "app/Timeline.h"
#include "app/TimelineWindow.h"
#include "model/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests of the timeline's model and of two pieces its window draws with, run without opening a
// window. Most tests build a timeline with withKeys, whose keys store their own frame number as
// the neck angle, so a pose read back tells which key it came from. Edits come back as values
// holding a refusal and an undoable change: a refused call gives a reason, a call that changes
// nothing gives an empty edit, and apply takes an edit or its inverse. The current frame is state
// that setKey, setInterpolation, deleteKey and play work from, so goTo has to come before them.
Pose poseWith(int control, double value) {
    Pose pose = Pose::initial();
    pose.controls[control] = value;
    return pose;
}

// A timeline with keys at these frames, each pose its frame in "Neck Front Angle".
Timeline withKeys(std::vector<int> frames) {
    Timeline timeline;
    for (int frame : frames) {
        timeline.goTo(frame);
        // EXPECT is used because ASSERT leaves a function with a bare return, which does not
        // compile in one that returns a Timeline.
        EXPECT_FALSE(timeline.setKey(poseWith(NeckFrontAngle, frame)).refused());
    }
    // Setting keys moved the frame to the last of them. Going back to 0 gives each test the same
    // start, whatever frames it asked for.
    timeline.goTo(0);
    return timeline;
}

}  // namespace

TEST(Timeline, GoToKeepsTheFrameWithinTheFramesAKeyMayHave) {
    Timeline timeline;
    EXPECT_EQ(timeline.frame(), 0);
    // goTo reports whether the frame changed, not whether the number was accepted: 0 to 0 is
    // false, while -3 from 250 is true because it lands on 0.
    EXPECT_FALSE(timeline.goTo(0));
    EXPECT_TRUE(timeline.goTo(250));
    EXPECT_EQ(timeline.frame(), 250);
    EXPECT_TRUE(timeline.goTo(-3));
    EXPECT_EQ(timeline.frame(), 0);
    EXPECT_TRUE(timeline.goTo(KeyedAnimation::MaxFrame + 1));
    EXPECT_EQ(timeline.frame(), KeyedAnimation::MaxFrame);
}

TEST(Timeline, SetKeyMakesASmoothKeyAndAReplacedKeyKeepsItsInterpolation) {
    Timeline timeline = withKeys({10});
    timeline.goTo(10);
    // Step differs from the Smooth a new key gets, so finding Step after the key is set again
    // shows that it was kept and not just made anew.
    ASSERT_FALSE(timeline.setInterpolation(Interpolation::Step).refused());
    ASSERT_FALSE(timeline.setKey(poseWith(NeckFrontAngle, 30)).edit.empty());
    ASSERT_NE(timeline.animation().keyAt(10), nullptr);
    EXPECT_EQ(timeline.animation().keyAt(10)->interpolation, Interpolation::Step);
    EXPECT_EQ(timeline.animation().keyAt(10)->pose, poseWith(NeckFrontAngle, 30));
    timeline.goTo(20);
    timeline.setKey(Pose::initial());
    EXPECT_EQ(timeline.animation().keyAt(20)->interpolation, Interpolation::Smooth);
    // Setting an identical key is no refusal. It succeeds with an empty edit, so a caller can tell
    // that there is nothing to undo.
    EXPECT_TRUE(timeline.setKey(Pose::initial()).edit.empty()) << "the same key again: no change";
}

TEST(Timeline, TheSegmentKeyIsTheKeyAtTheFrameElseTheOneBefore) {
    Timeline timeline = withKeys({10, 40});
    const struct {
        int frame;
        // Frame 0 is a valid key frame, so "no key" needs a number outside the range.
        int key;  // -1: none
    } cases[] = {{0, -1}, {9, -1}, {10, 10}, {25, 10}, {40, 40}, {900, 40}};
    for (const auto& c : cases) {
        timeline.goTo(c.frame);
        const Key* key = timeline.segmentKey();
        EXPECT_EQ(key ? key->frame : -1, c.key) << c.frame;
    }
    timeline.goTo(5);
    // Frame 5 lies before the first key at 10, so no segment starts at or before it and there is
    // nothing to set.
    EXPECT_EQ(timeline.setInterpolation(Interpolation::Linear).refusal, KeyEditRefusal::NoKeyThere);
    timeline.goTo(25);
    ASSERT_FALSE(timeline.setInterpolation(Interpolation::Linear).edit.empty());
    // The change made at frame 25 lands on the key at 10, since a segment's interpolation is
    // stored in the key that starts it.
    EXPECT_EQ(timeline.animation().keyAt(10)->interpolation, Interpolation::Linear);
}

TEST(Timeline, MoveKeyKeepsTheCurrentFrameAndNeverLandsOnAKey) {
    Timeline timeline = withKeys({10, 40});
    timeline.goTo(10);
    EXPECT_EQ(timeline.moveKey(10, 40).refusal, KeyEditRefusal::FrameTaken);
    // The key to move is named by the first argument, not by the current frame: the timeline
    // stands on the key at 10, and 11 is still refused.
    EXPECT_EQ(timeline.moveKey(11, 50).refusal, KeyEditRefusal::NoKeyThere);
    ASSERT_FALSE(timeline.moveKey(10, 20).refused());
    // The frame does not follow the key, so the timeline now stands at 10 with no key there.
    EXPECT_EQ(timeline.frame(), 10);
    EXPECT_EQ(timeline.animation().keyAt(10), nullptr);
    ASSERT_NE(timeline.animation().keyAt(20), nullptr);
    // The pose travels unchanged: the key at 20 still holds the angle 10 it was made with.
    EXPECT_EQ(timeline.animation().keyAt(20)->pose, poseWith(NeckFrontAngle, 10));
}

TEST(Timeline, PlayingGoesFromTheFirstKeyToTheLastAndLoops) {
    Timeline empty;
    EXPECT_FALSE(empty.play()) << "nothing to play without a key";
    EXPECT_FALSE(empty.playing());
    EXPECT_FALSE(empty.advance());

    // Started before, inside and after the keys' frames.
    const struct {
        int from;
        std::vector<int> frames;  // after each tick
    } cases[] = {
        {0, {11, 12, 13}},       // before the first key: it starts there
        {12, {13, 14, 10, 11}},  // inside: from where it is, then round again
        {14, {10, 11}},          // on the last key
        {90, {11, 12}},          // after the last key: from the first
    };
    for (const auto& c : cases) {
        // A new timeline for each case, so that no frame or playing state carries over from the
        // case before.
        Timeline timeline = withKeys({10, 14});
        timeline.goTo(c.from);
        ASSERT_TRUE(timeline.play());
        EXPECT_TRUE(timeline.playing());
        // play itself places the frame, before any tick. From 12 it stays at 12; from 0 or 90,
        // outside 10 to 14, it goes to 10.
        EXPECT_EQ(timeline.frame(), c.from >= 10 && c.from <= 14 ? c.from : 10) << c.from;
        for (int frame : c.frames) {
            // Starting from 12 the ticks give 13, 14, 10, 11: the last key's frame is shown before
            // the loop returns to the first.
            EXPECT_TRUE(timeline.advance());
            EXPECT_EQ(timeline.frame(), frame) << "from " << c.from;
        }
        timeline.stop();
        EXPECT_FALSE(timeline.playing());
        const int stopped = timeline.frame();
        EXPECT_FALSE(timeline.advance());
        EXPECT_EQ(timeline.frame(), stopped) << "stopped where it got to";
    }
    Timeline one = withKeys({30});
    ASSERT_TRUE(one.play());
    // advance returns whether the frame changed, so false here does not mean that playing was
    // refused: play has just returned true.
    EXPECT_FALSE(one.advance()) << "a single key: the same frame each tick";
    EXPECT_EQ(one.frame(), 30);
}

TEST(Timeline, AnOpenedAnimationIsOneEditWhoseInverseGivesTheOldKeysBack) {
    Timeline timeline = withKeys({0, 10, 40});
    timeline.goTo(10);
    ASSERT_FALSE(timeline.setInterpolation(Interpolation::Step).refused());
    const KeyedAnimation before = timeline.animation();

    KeyedAnimation opened;
    // Against the old keys at 0, 10 and 40, the opened ones replace 10, add 25 and drop 0 and 40,
    // and the camera setting changes too. The one edit has to carry all of these both ways.
    opened.setKey(10, poseWith(EarAngle, 3), Interpolation::Linear);  // a frame both have
    opened.setKey(25, poseWith(EarAngle, 4));
    opened.setCameraKeyed(true);
    const KeyEdit edit = timeline.replace(opened);
    EXPECT_EQ(timeline.animation(), opened);
    timeline.apply(edit.inverse());
    EXPECT_EQ(timeline.animation(), before);
    // The same edit is applied again after its inverse, as a redo would do, and must give exactly
    // the opened keys.
    timeline.apply(edit);
    EXPECT_EQ(timeline.animation(), opened);
    EXPECT_TRUE(timeline.replace(opened).empty()) << "the same keys again: no change";
}

TEST(Timeline, KeysAreUnsavedWhenTheyDifferFromTheOnesLastSavedOrOpened) {
    Timeline timeline;
    EXPECT_FALSE(timeline.unsaved()) << "no key: nothing to lose";
    timeline.setKey(Pose::initial());
    EXPECT_TRUE(timeline.unsaved());
    timeline.markSaved();
    EXPECT_FALSE(timeline.unsaved());
    const KeyEdit edit = timeline.setCameraKeyed(true).edit;
    EXPECT_TRUE(timeline.unsaved()) << "the camera setting is saved too";
    // Unsaved is judged by comparing with the saved keys, not by a flag set at each edit, so
    // undoing the edit clears it.
    timeline.apply(edit.inverse());
    EXPECT_FALSE(timeline.unsaved()) << "undone back to what was saved";
    timeline.deleteKey();
    // The saved state had a key, so the two do differ, but an animation without keys counts as
    // having nothing to save.
    EXPECT_FALSE(timeline.unsaved()) << "no key left to save";
    timeline.reset();
    EXPECT_FALSE(timeline.unsaved());
}

TEST(Timeline, AnEditIsUnkeyedWhenTheSlidersDifferFromTheKeysPose) {
    Timeline timeline;
    EXPECT_FALSE(timeline.unkeyedEdit(poseWith(NeckFrontAngle, 5))) << "without keys nothing is lost";
    // This replaces the whole timeline, and withKeys leaves the new one at frame 0.
    timeline = withKeys({0, 40});
    timeline.goTo(20);
    const Pose between = timeline.keyedPose(Pose::initial());
    EXPECT_EQ(between.controls[NeckFrontAngle], 20.0) << "halfway between 0 and 40, smooth";
    EXPECT_FALSE(timeline.unkeyedEdit(between));
    // The keys give 20 at this frame, so 21 counts as an edit no key holds.
    EXPECT_TRUE(timeline.unkeyedEdit(poseWith(NeckFrontAngle, 21)));
    // The camera, not keyed, is the viewer's own: moving it loses nothing.
    Pose turned = between;
    turned.camera.azimuth = 1.0f;
    EXPECT_FALSE(timeline.unkeyedEdit(turned));
    timeline.setCameraKeyed(true);
    // The same turned pose gives the opposite answer once the camera is keyed, since the keys now
    // hold a camera to compare with.
    EXPECT_TRUE(timeline.unkeyedEdit(turned));
}

TEST(TimelineScale, FramesAndPixelsAtTheStripsFirstSizeAndLonger) {
    // The span has to cover both numbers, so either one can stretch it: 501 as the first gives
    // 1000, 1700 as the second gives 2000. It starts at 500 and stops at MaxFrame.
    EXPECT_EQ(TimelineScale::spanFor(0, 0), 500);
    EXPECT_EQ(TimelineScale::spanFor(500, 20), 500);
    EXPECT_EQ(TimelineScale::spanFor(501, 0), 1000);
    EXPECT_EQ(TimelineScale::spanFor(40, 1700), 2000);
    EXPECT_EQ(TimelineScale::spanFor(KeyedAnimation::MaxFrame, 0), KeyedAnimation::MaxFrame);

    // With 500 frames over 500 pixels, each frame has its own pixel, so both directions are exact:
    // frame 70 is at x 80, and x 80 is frame 70.
    TimelineScale scale{10, 500, 500};  // the strip of a 520-pixel window
    for (int frame : {0, 1, 20, 70, 499, 500}) {
        EXPECT_EQ(scale.xOf(frame), 10 + frame);
        EXPECT_EQ(scale.frameAt(10 + frame), frame);
    }
    EXPECT_EQ(scale.frameAt(0), 0) << "left of the frames: the first";
    EXPECT_EQ(scale.frameAt(900), 500) << "right of them: the last";

    TimelineScale longer{10, 500, KeyedAnimation::MaxFrame};
    EXPECT_EQ(longer.xOf(KeyedAnimation::MaxFrame), 510);
    // A million frames over 500 pixels is 2000 frames a pixel: x 260 is 250 pixels in, which is
    // frame 500000.
    EXPECT_EQ(longer.frameAt(260), 500000);
    // Many frames share a pixel here, so only the way from pixel to frame and back is exact: 337
    // gives frame 654000, which is drawn at 337 again.
    EXPECT_EQ(longer.xOf(longer.frameAt(337)), 337);
}

TEST(TimelineStatus, SaysWhereTheKeysAreAndWhatAnEditHereDoes) {
    Timeline none;
    EXPECT_EQ(timelineStatus(none, Pose::initial()), "No keys. Set Key keys the pose at this frame.");
    none.autoKey = true;
    EXPECT_EQ(timelineStatus(none, Pose::initial()), "No keys. Auto Key: every edit sets a key at this frame.");

    Timeline one = withKeys({40});
    EXPECT_EQ(timelineStatus(one, one.keyedPose(Pose::initial())),
              "1 key, at frame 40. No key at this frame: an edit is lost when the frame changes.");

    Timeline timeline = withKeys({0, 10, 40});
    timeline.goTo(10);
    const Pose keyed = timeline.keyedPose(Pose::initial());
    const std::string keys = "3 keys, frames 0 to 40. ";
    EXPECT_EQ(timelineStatus(timeline, keyed), keys + "A key at this frame: Set Key keeps an edit.");
    // The key at frame 10 has the angle 10, so a pose with 11 is an edit not yet keyed, and the
    // warning takes the place of the line about the key.
    EXPECT_EQ(timelineStatus(timeline, poseWith(NeckFrontAngle, 11)),
              keys + "Not keyed: this edit is lost when the frame changes.");
    timeline.goTo(20);
    EXPECT_EQ(timelineStatus(timeline, timeline.keyedPose(Pose::initial())),
              keys + "No key at this frame: an edit is lost when the frame changes.");
    timeline.autoKey = true;
    // This pose is not keyed either, but Auto Key is named instead of the warning about losing the
    // edit.
    EXPECT_EQ(timelineStatus(timeline, poseWith(NeckFrontAngle, 11)),
              keys + "Auto Key: every edit sets a key at this frame.");
    timeline.play();
    // Auto Key is still on, so this also shows that playing comes before it in the choice of text.
    EXPECT_EQ(timelineStatus(timeline, keyed), keys + "Playing.");
}
