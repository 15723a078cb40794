// A long random walk through the undo history of the real viewer with keys
// and poses mixed: 4,000 changes (keys set, deleted and moved, interpolations,
// the camera setting, Auto Key's changes, poses applied, frames gone to) with
// runs of undos and redos between them. After every undo and redo the keys
// are exactly those a plain model of the history expects (the animation
// before or after that step), the pose too when the step changed it, and
// the history holds as many steps as the model.
#include "app/ArmatonApplication.h"
#include "app/KeyCommands.h"
#include "app/Timeline.h"
#include "model/Controls.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <random>

namespace {

ArmatonApplication& app() { return ArmatonApplication::instance(); }

constexpr int Changes = 4000;
constexpr int Frames = 40;  // keys go on frames 0 to 39: a few dozen at most

// What one step holds as the user sees it: the keys and (for a step that
// changed the pose) the pose on either side.
struct Side {
    KeyedAnimation keys;
    std::optional<Pose> pose;  // none: the step left the sliders alone
};

struct ExpectedHistory {
    std::deque<Side> undo;  // the side before each step
    std::deque<Side> redo;  // the side after each undone step
    std::size_t limit;
};

}  // namespace

TEST(KeyHistoryWalk, FourThousandChangesOfKeysAndPosesUndoAndRedoExactly) {
    showApplication();
    Timeline& timeline = app().getTimeline();
    const PoseHistory& history = app().getHistory();
    ExpectedHistory expected{{}, {}, history.limit()};
    std::mt19937 random(20250214);
    auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const Interpolation interpolations[] = {Interpolation::Smooth, Interpolation::Linear, Interpolation::Step};

    int undos = 0, redos = 0, keyed = 0;
    for (int changes = 0; changes < Changes;) {
        const int roll = uniform(0, 99);
        if (roll < 20) {
            const int runs[2] = {uniform(1, 5), uniform(0, 1) * uniform(1, 5)};
            for (int back = 1; back >= 0; --back) {
                for (int run = runs[1 - back]; run > 0; --run) {
                    auto& from = back ? expected.undo : expected.redo;
                    const bool possible = !from.empty();
                    const Side now{timeline.animation(), app().currentPose()};
                    ASSERT_EQ(back ? app().undo() : app().redo(), possible) << "after " << changes;
                    if (!possible) break;
                    const Side side = from.back();
                    from.pop_back();
                    ASSERT_EQ(timeline.animation(), side.keys) << (back ? "undo" : "redo") << " after " << changes;
                    const Pose& shown = side.pose ? *side.pose : *now.pose;  // a key step leaves the sliders
                    ASSERT_EQ(app().currentPose(), shown) << (back ? "undo" : "redo") << " after " << changes;
                    const Side other{now.keys, side.pose ? now.pose : std::nullopt};
                    if (back) {
                        expected.redo.push_back(other);
                        ++undos;
                    } else {
                        expected.undo.push_back(other);
                        ++redos;
                    }
                }
            }
            continue;
        }
        // A change, as the viewer's commands make one; going to a frame is none.
        const KeyedAnimation keysBefore = timeline.animation();
        const Pose poseBefore = app().currentPose();
        const std::size_t stepsBefore = history.undoCount();
        bool mayStep = true;
        if (roll < 40) {
            goToFrame(app(), uniform(0, Frames - 1));  // the sliders to the keys' pose there
            mayStep = false;
        } else if (roll < 55) {
            setKeyHere(app());
        } else if (roll < 62) {
            deleteKeyHere(app());
        } else if (roll < 69) {
            moveKey(app(), uniform(0, Frames - 1), uniform(0, Frames - 1));
        } else if (roll < 76) {
            setSegmentInterpolation(app(), interpolations[uniform(0, 2)]);
        } else if (roll < 80) {
            setCameraKeyed(app(), uniform(0, 1) == 1);
        } else {
            // A pose applied as a change; every third one with Auto Key on.
            timeline.autoKey = uniform(0, 2) == 0;
            Pose pose = poseBefore;
            pose.controls[uniform(0, ControlCount - 2)] = uniform(-20, 20);
            pose.camera.azimuth = static_cast<float>(uniform(0, 6));
            app().changePose(pose);
            keyed += timeline.autoKey && timeline.animation() != keysBefore;
            timeline.autoKey = false;
        }
        const bool keysChanged = timeline.animation() != keysBefore;
        const bool poseChanged = app().currentPose() != poseBefore;
        if (mayStep && (keysChanged || poseChanged)) {
            expected.redo.clear();
            expected.undo.push_back({keysBefore, poseChanged ? std::optional<Pose>(poseBefore) : std::nullopt});
            if (expected.undo.size() > expected.limit) expected.undo.pop_front();
            ASSERT_TRUE(history.undoCount() == stepsBefore + 1 || history.undoCount() == expected.limit);
        }
        ++changes;
        ASSERT_EQ(history.undoCount(), expected.undo.size()) << "after " << changes << " changes";
        ASSERT_EQ(history.redoCount(), expected.redo.size()) << "after " << changes << " changes";
    }
    EXPECT_GT(undos, 1000);
    EXPECT_GT(redos, 300);
    EXPECT_GT(keyed, 50) << "Auto Key set keys";

    // Everything the history holds is undone, each step exactly as expected.
    while (!expected.undo.empty()) {
        ASSERT_TRUE(app().undo());
        ASSERT_EQ(app().getTimeline().animation(), expected.undo.back().keys);
        if (expected.undo.back().pose) {
            ASSERT_EQ(app().currentPose(), *expected.undo.back().pose);
        }
        expected.undo.pop_back();
    }
    EXPECT_FALSE(app().undo());
}
