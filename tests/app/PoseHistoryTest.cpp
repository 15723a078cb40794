// The undo history on its own: a step per change that changed something,
// exact poses back and forth, redo cleared by a new change, the limit, and
// changes made at once, undone or redone while a gesture is open.
#include "app/PoseHistory.h"
#include "model/Controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A pose that differs from the initial one in control `i` and the camera,
// with values that only an exact copy keeps: -0, a NaN with a payload, a
// denormal, a double that no float equals.
Pose oddPose(int i) {
    Pose pose = Pose::initial();
    pose.controls[i % ControlCount] = 0.1 * i + 1e-12;
    pose.controls[(i + 7) % ControlCount] = -0.0;
    pose.controls[(i + 13) % ControlCount] = std::numeric_limits<double>::denorm_min();
    pose.camera.dolly = -20.0f + 0.001f * static_cast<float>(i);
    pose.camera.lookAt[1] = std::nanf("7");
    return pose;
}

// Bit for bit, which Pose's == also is; said here so the test stands alone.
bool sameBits(const Pose& a, const Pose& b) {
    return std::memcmp(a.controls, b.controls, sizeof a.controls) == 0 && a.camera == b.camera;
}

// A gesture from `from` to `to`; true when it left a step.
bool gesture(PoseHistory& history, const Pose& from, const Pose& to) {
    history.beginGesture(from);
    EXPECT_TRUE(history.gestureOpen());
    const bool step = history.endGesture(to);
    EXPECT_FALSE(history.gestureOpen());
    return step;
}

}  // namespace

TEST(PoseHistory, StartsEmptyWithTheDefaultLimit) {
    PoseHistory history;
    EXPECT_EQ(history.limit(), 1000u);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_FALSE(history.gestureOpen());
    Pose out = oddPose(1);
    EXPECT_FALSE(history.undo(Pose::initial(), out));
    EXPECT_FALSE(history.redo(Pose::initial(), out));
    EXPECT_TRUE(sameBits(out, oddPose(1))) << "a failed undo or redo leaves its output alone";
}

TEST(PoseHistory, UndoAndRedoGiveBackEveryPoseBitForBit) {
    PoseHistory history;
    std::vector<Pose> poses = {Pose::initial()};
    for (int i = 1; i <= 6; ++i) {
        poses.push_back(oddPose(i));
        EXPECT_TRUE(gesture(history, poses[i - 1], poses[i])) << i;
    }
    EXPECT_EQ(history.undoCount(), 6u);
    Pose shown = poses.back();
    for (int i = 5; i >= 0; --i) {
        Pose previous{};
        ASSERT_TRUE(history.undo(shown, previous)) << i;
        EXPECT_TRUE(sameBits(previous, poses[i])) << i;
        shown = previous;
    }
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.redoCount(), 6u);
    for (int i = 1; i <= 6; ++i) {
        Pose next{};
        ASSERT_TRUE(history.redo(shown, next)) << i;
        EXPECT_TRUE(sameBits(next, poses[i])) << i;
        shown = next;
    }
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undoCount(), 6u);
}

TEST(PoseHistory, AGestureOrChangeThatChangesNothingLeavesNoStep) {
    PoseHistory history;
    EXPECT_FALSE(gesture(history, oddPose(3), oddPose(3)));
    EXPECT_FALSE(history.record(oddPose(3), oddPose(3)));
    // Back where it started, by the end of the gesture: nothing to undo.
    EXPECT_FALSE(gesture(history, Pose::initial(), Pose::initial()));
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.endGesture(oddPose(4))) << "no gesture is open";
    EXPECT_FALSE(history.canUndo());

    // Exact comparison: -0 is not 0, so a control moved from 0 to -0 is a change.
    Pose negativeZero = Pose::initial();
    negativeZero.controls[FishXPosition] = -0.0;
    EXPECT_TRUE(history.record(Pose::initial(), negativeZero));
}

TEST(PoseHistory, ANewChangeClearsRedo) {
    const struct {
        const char* how;
        void (*change)(PoseHistory&, const Pose& from);
    } cases[] = {
        {"gesture", [](PoseHistory& h, const Pose& from) { gesture(h, from, oddPose(40)); }},
        {"change at once", [](PoseHistory& h, const Pose& from) { h.record(from, oddPose(40)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        PoseHistory history;
        gesture(history, Pose::initial(), oddPose(1));
        gesture(history, oddPose(1), oddPose(2));
        Pose shown{};
        ASSERT_TRUE(history.undo(oddPose(2), shown));
        EXPECT_TRUE(history.canRedo());
        c.change(history, shown);
        EXPECT_FALSE(history.canRedo());
        EXPECT_EQ(history.undoCount(), 2u);
        Pose out{};
        EXPECT_FALSE(history.redo(oddPose(40), out));
        ASSERT_TRUE(history.undo(oddPose(40), out));
        EXPECT_TRUE(sameBits(out, oddPose(1)));
    }
}

TEST(PoseHistory, AGestureThatChangedNothingKeepsRedo) {
    PoseHistory history;
    gesture(history, Pose::initial(), oddPose(1));
    Pose shown{};
    ASSERT_TRUE(history.undo(oddPose(1), shown));
    gesture(history, shown, shown);  // a click on a slider's knob
    EXPECT_TRUE(history.canRedo());
}

TEST(PoseHistory, KeepsItsLimitDroppingTheOldestSteps) {
    for (const std::size_t limit : {std::size_t(1), std::size_t(5), PoseHistory::DefaultLimit}) {
        SCOPED_TRACE(limit);
        PoseHistory history(limit);
        const int changes = static_cast<int>(limit) + 7;
        Pose shown = Pose::initial();
        for (int i = 1; i <= changes; ++i) {
            history.record(shown, oddPose(i));
            shown = oddPose(i);
            ASSERT_LE(history.undoCount(), limit);
        }
        EXPECT_EQ(history.undoCount(), limit);
        // The newest `limit` steps are the ones kept.
        for (int i = changes - 1; i >= changes - static_cast<int>(limit); --i) {
            Pose previous{};
            ASSERT_TRUE(history.undo(shown, previous));
            EXPECT_TRUE(sameBits(previous, oddPose(i))) << i;
            shown = previous;
        }
        EXPECT_FALSE(history.canUndo());
        EXPECT_EQ(history.redoCount(), limit);
        Pose out{};
        while (history.redo(shown, out)) shown = out;
        EXPECT_TRUE(sameBits(shown, oddPose(changes)));
        EXPECT_EQ(history.undoCount(), limit);
    }
}

TEST(PoseHistory, ALimitBelowOneKeepsOneStep) {
    PoseHistory history(0);
    EXPECT_EQ(history.limit(), 1u);
    history.record(Pose::initial(), oddPose(1));
    history.record(oddPose(1), oddPose(2));
    EXPECT_EQ(history.undoCount(), 1u);
}

TEST(PoseHistory, AGestureWhoseReleaseNeverCameIsClosedByTheNextOne) {
    PoseHistory history;
    history.beginGesture(Pose::initial());
    history.beginGesture(oddPose(1));  // the first one moved the pose to oddPose(1)
    EXPECT_TRUE(history.gestureOpen());
    EXPECT_EQ(history.undoCount(), 1u);
    EXPECT_TRUE(history.endGesture(oddPose(2)));
    Pose out{};
    ASSERT_TRUE(history.undo(oddPose(2), out));
    EXPECT_TRUE(sameBits(out, oddPose(1)));
    ASSERT_TRUE(history.undo(out, out));
    EXPECT_TRUE(sameBits(out, Pose::initial()));
}

TEST(PoseHistory, AChangeAtOnceDuringAGestureSplitsTheGesture) {
    PoseHistory history;
    history.beginGesture(Pose::initial());
    // The gesture had got to oddPose(1) when a file set oddPose(2); then the
    // gesture went on to oddPose(3).
    EXPECT_TRUE(history.record(oddPose(1), oddPose(2)));
    EXPECT_TRUE(history.gestureOpen());
    EXPECT_TRUE(history.endGesture(oddPose(3)));
    EXPECT_EQ(history.undoCount(), 3u);
    Pose shown = oddPose(3);
    for (const Pose& expected : {oddPose(2), oddPose(1), Pose::initial()}) {
        Pose previous{};
        ASSERT_TRUE(history.undo(shown, previous));
        EXPECT_TRUE(sameBits(previous, expected));
        shown = previous;
    }
}

TEST(PoseHistory, UndoDuringAGestureUndoesWhatItDidSoFar) {
    PoseHistory history;
    history.record(Pose::initial(), oddPose(1));
    history.beginGesture(oddPose(1));
    Pose previous{};
    ASSERT_TRUE(history.undo(oddPose(2), previous));  // the gesture had got to oddPose(2)
    EXPECT_TRUE(sameBits(previous, oddPose(1)));
    EXPECT_TRUE(history.gestureOpen()) << "the drag goes on from the pose undone to";
    EXPECT_TRUE(history.endGesture(oddPose(3)));  // and leaves a step of its own
    EXPECT_FALSE(history.canRedo());
    ASSERT_TRUE(history.undo(oddPose(3), previous));
    EXPECT_TRUE(sameBits(previous, oddPose(1)));

    // A gesture that has not changed anything yet: the step before it is undone.
    PoseHistory quiet;
    quiet.record(Pose::initial(), oddPose(1));
    quiet.beginGesture(oddPose(1));
    ASSERT_TRUE(quiet.undo(oddPose(1), previous));
    EXPECT_TRUE(sameBits(previous, Pose::initial()));
    EXPECT_TRUE(quiet.gestureOpen());
    EXPECT_FALSE(quiet.endGesture(Pose::initial()));
    EXPECT_TRUE(quiet.canRedo());
}

TEST(PoseHistory, RedoDuringAGestureThatChangedThePoseHasNothingToRedo) {
    PoseHistory history;
    history.record(Pose::initial(), oddPose(1));
    Pose shown{};
    ASSERT_TRUE(history.undo(oddPose(1), shown));
    history.beginGesture(shown);
    Pose next = oddPose(9);
    EXPECT_FALSE(history.redo(oddPose(2), next));  // the gesture moved to oddPose(2): a new change
    EXPECT_TRUE(sameBits(next, oddPose(9)));
    EXPECT_FALSE(history.canRedo());
    EXPECT_TRUE(history.gestureOpen());
    EXPECT_EQ(history.undoCount(), 1u);

    // One that changed nothing: the redo happens and the gesture goes on from there.
    PoseHistory quiet;
    quiet.record(Pose::initial(), oddPose(1));
    ASSERT_TRUE(quiet.undo(oddPose(1), shown));
    quiet.beginGesture(shown);
    ASSERT_TRUE(quiet.redo(shown, next));
    EXPECT_TRUE(sameBits(next, oddPose(1)));
    EXPECT_TRUE(quiet.gestureOpen());
    EXPECT_FALSE(quiet.endGesture(oddPose(1)));
}

TEST(PoseHistory, ClearForgetsEveryStepAndTheOpenGesture) {
    PoseHistory history;
    history.record(Pose::initial(), oddPose(1));
    history.record(oddPose(1), oddPose(2));
    Pose out{};
    history.undo(oddPose(2), out);
    history.beginGesture(out);
    history.clear();
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_FALSE(history.gestureOpen());
    EXPECT_FALSE(history.endGesture(oddPose(5)));
}

// Histories of pose changes and key edits mixed: a key step gives back its
// edit's inverse on undo and the edit itself on redo, and leaves the pose
// alone; a step of both does both.
namespace {

// An edit that sets a key of `pose` at `frame` on `animation`.
KeyEdit keyEdit(KeyedAnimation& animation, int frame, const Pose& pose) {
    return animation.setKey(frame, pose).edit;
}

}  // namespace

TEST(PoseHistory, KeyStepsUndoAndRedoTheirEditsAndLeaveThePoseAlone) {
    PoseHistory history;
    KeyedAnimation animation;
    std::vector<KeyedAnimation> states = {animation};
    // A pose change, a key, another pose change, a second key and a move.
    EXPECT_TRUE(history.record(Pose::initial(), oddPose(1)));
    EXPECT_TRUE(history.recordKeys(oddPose(1), keyEdit(animation, 0, oddPose(1))));
    states.push_back(animation);
    EXPECT_TRUE(gesture(history, oddPose(1), oddPose(2)));
    EXPECT_TRUE(history.recordKeys(oddPose(2), keyEdit(animation, 40, oddPose(2))));
    states.push_back(animation);
    EXPECT_TRUE(history.recordKeys(oddPose(2), animation.moveKey(40, 30).edit));
    states.push_back(animation);
    EXPECT_EQ(history.undoCount(), 5u);

    // Back step by step: (pose shown after the undo, keys after it).
    const struct {
        Pose pose;
        int keys;  // index in states
    } back[] = {{oddPose(2), 2}, {oddPose(2), 1}, {oddPose(1), 1}, {oddPose(1), 0}, {Pose::initial(), 0}};
    Pose shown = oddPose(2);
    for (const auto& step : back) {
        Pose previous{};
        KeyEdit keys;
        ASSERT_TRUE(history.undo(shown, previous, keys));
        animation.apply(keys);
        EXPECT_TRUE(sameBits(previous, step.pose));
        EXPECT_EQ(animation, states[step.keys]);
        shown = previous;
    }
    EXPECT_FALSE(history.canUndo());
    // And forward again to the end.
    const struct {
        Pose pose;
        int keys;
    } forward[] = {{oddPose(1), 0}, {oddPose(1), 1}, {oddPose(2), 1}, {oddPose(2), 2}, {oddPose(2), 3}};
    for (const auto& step : forward) {
        Pose next{};
        KeyEdit keys;
        ASSERT_TRUE(history.redo(shown, next, keys));
        animation.apply(keys);
        EXPECT_TRUE(sameBits(next, step.pose));
        EXPECT_EQ(animation, states[step.keys]);
        shown = next;
    }
    EXPECT_FALSE(history.canRedo());
}

TEST(PoseHistory, AnEmptyKeyEditLeavesNoStepAndKeepsRedo) {
    PoseHistory history;
    KeyedAnimation animation;
    history.recordKeys(Pose::initial(), keyEdit(animation, 0, Pose::initial()));
    history.recordKeys(Pose::initial(), keyEdit(animation, 10, Pose::initial()));
    Pose shown{};
    KeyEdit keys;
    ASSERT_TRUE(history.undo(Pose::initial(), shown, keys));
    animation.apply(keys);
    // A key set equal to the one there changes nothing.
    const KeyEdit same = keyEdit(animation, 0, Pose::initial());
    ASSERT_TRUE(same.empty());
    EXPECT_FALSE(history.recordKeys(shown, same));
    EXPECT_FALSE(history.record(shown, shown, same));
    EXPECT_TRUE(history.canRedo());
    EXPECT_EQ(history.undoCount(), 1u);
}

TEST(PoseHistory, AStepOfPoseAndKeysIsUndoneAndRedoneWhole) {
    PoseHistory history;
    KeyedAnimation animation;
    const KeyEdit edit = keyEdit(animation, 10, oddPose(3));
    ASSERT_TRUE(history.record(Pose::initial(), oddPose(3), edit));
    EXPECT_EQ(history.undoCount(), 1u);
    Pose shown{};
    KeyEdit keys;
    ASSERT_TRUE(history.undo(oddPose(3), shown, keys));
    animation.apply(keys);
    EXPECT_TRUE(sameBits(shown, Pose::initial()));
    EXPECT_TRUE(animation.empty());
    ASSERT_TRUE(history.redo(shown, shown, keys));  // `now` and `next` one variable
    animation.apply(keys);
    EXPECT_TRUE(sameBits(shown, oddPose(3)));
    ASSERT_NE(animation.keyAt(10), nullptr);
    EXPECT_EQ(animation.keyAt(10)->pose, oddPose(3));
}

TEST(PoseHistory, AKeyJoinedToAGesturesStepGoesWithItAndOnlyThen) {
    PoseHistory history;
    KeyedAnimation animation;
    // Auto Key: the drag's step, then the key it set joined to it.
    ASSERT_TRUE(gesture(history, Pose::initial(), oddPose(1)));
    history.joinLastStep(keyEdit(animation, 0, oddPose(1)));
    ASSERT_TRUE(gesture(history, oddPose(1), oddPose(2)));
    history.joinLastStep(keyEdit(animation, 0, oddPose(2)));  // replaces the key
    EXPECT_EQ(history.undoCount(), 2u);

    Pose shown = oddPose(2);
    KeyEdit keys;
    ASSERT_TRUE(history.undo(shown, shown, keys));
    animation.apply(keys);
    EXPECT_TRUE(sameBits(shown, oddPose(1)));
    ASSERT_NE(animation.keyAt(0), nullptr);
    EXPECT_EQ(animation.keyAt(0)->pose, oddPose(1));
    ASSERT_TRUE(history.undo(shown, shown, keys));
    animation.apply(keys);
    EXPECT_TRUE(sameBits(shown, Pose::initial()));
    EXPECT_TRUE(animation.empty());

    // Without a step to join, a key edit is no step.
    PoseHistory none;
    KeyedAnimation other;
    none.joinLastStep(keyEdit(other, 0, oddPose(1)));
    EXPECT_FALSE(none.canUndo());
}

TEST(PoseHistory, KeyStepsDuringAGestureSplitItAndTheOldUndoLeavesTheirEditsOut) {
    PoseHistory history;
    KeyedAnimation animation;
    history.beginGesture(Pose::initial());
    // The drag had got to oddPose(1) when Set Key was typed; it went on to oddPose(2).
    EXPECT_TRUE(history.recordKeys(oddPose(1), keyEdit(animation, 0, oddPose(1))));
    EXPECT_TRUE(history.gestureOpen());
    EXPECT_TRUE(sameBits(history.gestureStart(), oddPose(1)));
    EXPECT_TRUE(history.endGesture(oddPose(2)));
    EXPECT_EQ(history.undoCount(), 3u);  // the drag so far, the key, the rest of the drag

    // The pose-only undo gives the poses; a key step shows the pose it is at.
    Pose shown = oddPose(2);
    for (const Pose& expected : {oddPose(1), oddPose(1), Pose::initial()}) {
        Pose previous{};
        ASSERT_TRUE(history.undo(shown, previous));
        EXPECT_TRUE(sameBits(previous, expected));
        shown = previous;
    }
}

TEST(PoseHistory, KeyStepsCountTowardsTheLimit) {
    PoseHistory history(3);
    KeyedAnimation animation;
    for (int frame = 0; frame < 5; ++frame) history.recordKeys(Pose::initial(), keyEdit(animation, frame, oddPose(frame)));
    EXPECT_EQ(history.undoCount(), 3u);
    Pose shown = Pose::initial();
    KeyEdit keys;
    while (history.undo(shown, shown, keys)) animation.apply(keys);
    // The oldest two keys' steps were dropped: their keys stay.
    ASSERT_EQ(animation.keyCount(), 2);
    EXPECT_EQ(animation.keys()[0].frame, 0);
    EXPECT_EQ(animation.keys()[1].frame, 1);
}
