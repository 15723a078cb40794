// Key edits: set (new or replacing), delete, move (refused onto a key),
// interpolation and camera setting; each says what it changed, and applying
// the inverse of an edit gives back the animation before it (undo).
#include "KeyframeTestSupport.h"

#include "model/KeyedAnimation.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Drives a KeyedAnimation through its edit calls and checks the keys left, the refusal reason and
// the KeyEdit that records the change. Most tests start from keys at 0, 40 and 80, told apart by
// their EarAngle, and several compare whole animations to show that nothing else moved. A call
// that changes nothing returns an empty edit, which the last test uses to decide what enters its
// history. That history is replayed in strict order: inverses newest first, edits oldest first.
std::vector<int> framesOf(const KeyedAnimation& animation) {
    std::vector<int> frames;
    for (const Key& key : animation.keys()) frames.push_back(key.frame);
    return frames;
}

// Set out of frame order, so reading 0, 40, 80 back depends on sorted insertion. EarAngle 1, 2, 3
// follows frame order and shows which key a pose came from.
KeyedAnimation threeKeys() {
    KeyedAnimation animation;
    animation.setKey(40, poseWith({{EarAngle, 2}}));
    animation.setKey(0, poseWith({{EarAngle, 1}}));
    animation.setKey(80, poseWith({{EarAngle, 3}}), Interpolation::Step);
    return animation;
}

TEST(KeyEdit, KeysStayInFrameOrderWhateverOrderTheyAreSetIn) {
    const KeyedAnimation animation = threeKeys();
    EXPECT_EQ(framesOf(animation), (std::vector<int>{0, 40, 80}));
    EXPECT_EQ(animation.firstFrame(), 0);
    EXPECT_EQ(animation.lastFrame(), 80);
    EXPECT_EQ(animation.keyCount(), 3);
    ASSERT_NE(animation.keyAt(40), nullptr);
    EXPECT_EQ(animation.keyAt(40)->pose.controls[EarAngle], 2);
    EXPECT_EQ(animation.keyAt(41), nullptr);
}

TEST(KeyEdit, SettingAKeyWhereOneIsReplacesIt) {
    KeyedAnimation animation = threeKeys();
    // A copy, because the setKey below replaces the key this pointer leads to.
    const Key before = *animation.keyAt(40);
    const KeyEditResult result = animation.setKey(40, poseWith({{EarAngle, 4.5}}), Interpolation::Linear);
    // A replacement is one change holding both keys, not a delete followed by an insert.
    ASSERT_EQ(result.edit.changes.size(), 1u);
    EXPECT_TRUE(result.edit.changes[0].before == before);
    EXPECT_EQ(result.edit.changes[0].after->pose.controls[EarAngle], 4.5);
    EXPECT_EQ(framesOf(animation), (std::vector<int>{0, 40, 80}));
    EXPECT_EQ(animation.keyAt(40)->interpolation, Interpolation::Linear);
}

TEST(KeyEdit, SettingTheSameKeyAgainIsNoStep) {
    KeyedAnimation animation = threeKeys();
    // Equal to the fixture's key at 40 only because the interpolation is left out here too.
    const KeyEditResult result = animation.setKey(40, poseWith({{EarAngle, 2}}));
    EXPECT_FALSE(result.refused());
    EXPECT_TRUE(result.edit.empty());
}

TEST(KeyEdit, DeletingAKey) {
    KeyedAnimation animation = threeKeys();
    EXPECT_FALSE(animation.deleteKey(40).edit.empty());
    EXPECT_EQ(framesOf(animation), (std::vector<int>{0, 80}));
    const KeyEditResult again = animation.deleteKey(40);
    EXPECT_EQ(again.refusal, KeyEditRefusal::NoKeyThere);
    EXPECT_TRUE(again.edit.empty());
}

TEST(KeyEdit, MovingAKeyTakesItsPoseAndInterpolation) {
    KeyedAnimation animation = threeKeys();
    // The key passes over the one at 40, so the order has to be rebuilt. EarAngle 3 with Step
    // belongs only to the key from 80.
    ASSERT_FALSE(animation.moveKey(80, 20).refused());
    EXPECT_EQ(framesOf(animation), (std::vector<int>{0, 20, 40}));
    EXPECT_EQ(animation.keyAt(20)->pose.controls[EarAngle], 3);
    EXPECT_EQ(animation.keyAt(20)->interpolation, Interpolation::Step);
}

// A move onto a frame that has a key is refused, so a move never loses a key.
TEST(KeyEdit, MovingOntoAKeyIsRefusedAndChangesNothing) {
    KeyedAnimation animation = threeKeys();
    const KeyedAnimation before = animation;
    const KeyEditResult result = animation.moveKey(0, 40);
    EXPECT_EQ(result.refusal, KeyEditRefusal::FrameTaken);
    EXPECT_TRUE(result.edit.empty());
    EXPECT_TRUE(animation == before);
    // Frame 20 is free, so the missing source key is the only ground for refusal.
    EXPECT_EQ(animation.moveKey(10, 20).refusal, KeyEditRefusal::NoKeyThere);
    // The frame is taken by the moving key itself; only the empty edit is checked, not whether the
    // call counts as refused.
    EXPECT_TRUE(animation.moveKey(40, 40).edit.empty());
}

TEST(KeyEdit, FramesOutsideTheRangeAreRefused) {
    KeyedAnimation animation = threeKeys();
    const KeyedAnimation before = animation;
    EXPECT_EQ(animation.setKey(-1, Pose::initial()).refusal, KeyEditRefusal::FrameOutOfRange);
    EXPECT_EQ(animation.setKey(KeyedAnimation::MaxFrame + 1, Pose::initial()).refusal, KeyEditRefusal::FrameOutOfRange);
    EXPECT_EQ(animation.moveKey(0, -5).refusal, KeyEditRefusal::FrameOutOfRange);
    // There is no key at -5 either, so the range must be tested before the lookup or the reason
    // would be NoKeyThere.
    EXPECT_EQ(animation.deleteKey(-5).refusal, KeyEditRefusal::FrameOutOfRange);
    EXPECT_TRUE(animation == before);
    // MaxFrame itself is allowed. This call adds a key, so it must follow the comparison with the
    // saved copy.
    EXPECT_FALSE(animation.setKey(KeyedAnimation::MaxFrame, Pose::initial()).refused());
}

TEST(KeyEdit, PreviousAndNextKeys) {
    const KeyedAnimation animation = threeKeys();
    struct Row {
        int frame;
        std::optional<int> previous, next;
    };
    // Both searches are strict: at 40 the answers are 0 and 80, never 40 itself. The frame asked
    // about may lie outside the keys, as -3 and 500 do.
    const Row rows[] = {{-3, std::nullopt, 0}, {0, std::nullopt, 40}, {1, 0, 40},
                        {40, 0, 80},          {79, 40, 80},        {80, 40, std::nullopt},
                        {500, 80, std::nullopt}};
    for (const Row& row : rows) {
        EXPECT_EQ(animation.previousKeyFrame(row.frame), row.previous) << row.frame;
        EXPECT_EQ(animation.nextKeyFrame(row.frame), row.next) << row.frame;
    }
    EXPECT_FALSE(KeyedAnimation().nextKeyFrame(0));
    // Without keys both ends read 0, so 0 alone does not tell an empty animation from one with a
    // key there.
    EXPECT_EQ(KeyedAnimation().firstFrame(), 0);
    EXPECT_EQ(KeyedAnimation().lastFrame(), 0);
}

TEST(KeyEdit, InterpolationAndCameraSettingAreEditsToo) {
    KeyedAnimation animation = threeKeys();
    const KeyedAnimation before = animation;
    const KeyEdit interpolation = animation.setInterpolation(0, Interpolation::Step).edit;
    const KeyEdit camera = animation.setCameraKeyed(true).edit;
    EXPECT_FALSE(interpolation.empty());
    EXPECT_FALSE(camera.empty());
    EXPECT_TRUE(animation.setCameraKeyed(true).edit.empty());
    EXPECT_EQ(animation.setInterpolation(3, Interpolation::Step).refusal, KeyEditRefusal::NoKeyThere);
    // The two calls above changed nothing, so the camera edit is still the newest and is undone
    // first.
    animation.apply(camera.inverse());
    animation.apply(interpolation.inverse());
    EXPECT_TRUE(animation == before);
}

// Undo and redo: a random walk of edits, each kept as its KeyEdit; applying
// the inverses in reverse order comes back through every state exactly,
// and applying the edits again goes forwards through them.
TEST(KeyEdit, InversesUndoEveryEditAndEditsRedoThem) {
    std::mt19937_64 random(23);
    // With just 31 frames, deletes and moves often meet an existing key, and some moves are
    // refused.
    std::uniform_int_distribution<int> op(0, 4), frame(0, 30);
    KeyedAnimation animation;
    // Holds one more entry than edits: states[i] is the animation before edits[i], states[i + 1]
    // the one after.
    std::vector<KeyedAnimation> states{animation};
    std::vector<KeyEdit> edits;
    for (int step = 0; step < 400; ++step) {
        KeyEditResult result;
        switch (op(random)) {
        case 0:
        case 1: result = animation.setKey(frame(random), randomPose(random)); break;
        case 2: result = animation.deleteKey(frame(random)); break;
        case 3: result = animation.moveKey(frame(random), frame(random)); break;
        case 4: result = animation.setInterpolation(frame(random), static_cast<Interpolation>(frame(random) % 3)); break;
        }
        // Refused and no-change steps both end here; storing them would only add steps that do
        // nothing.
        if (result.edit.empty()) {
            ASSERT_TRUE(animation == states.back());
            continue;
        }
        edits.push_back(result.edit);
        states.push_back(animation);
    }
    // Keeps the loops below from passing on a nearly empty history.
    ASSERT_GT(edits.size(), 100u);
    // The test reads i before the decrement, so the body runs from size - 1 down to 0 without
    // unsigned wrap-around.
    for (size_t i = edits.size(); i-- > 0;) {
        animation.apply(edits[i].inverse());
        ASSERT_TRUE(animation == states[i]) << "undo " << i;
    }
    // Starts from states[0], where the undo loop ended.
    for (size_t i = 0; i < edits.size(); ++i) {
        animation.apply(edits[i]);
        ASSERT_TRUE(animation == states[i + 1]) << "redo " << i;
    }
}

}  // namespace
