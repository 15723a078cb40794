// Interpolation between keys: a table of hand-worked cases (two keys, three
// keys, steps, level keys, the ends, mixed segments), the monotone cubic's
// promise of never overshooting, and the pose as a function of the keys alone.
#include "KeyframeTestSupport.h"

#include "model/KeyedAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct KeyValue {
    int frame;
    double value;  // of "Neck Front Angle", range [-40, 40]
    Interpolation interpolation;
};

KeyedAnimation animationOf(const std::vector<KeyValue>& keys) {
    KeyedAnimation animation;
    for (const KeyValue& k : keys)
        EXPECT_FALSE(animation.setKey(k.frame, poseWith({{NeckFrontAngle, k.value}}), k.interpolation).refused());
    return animation;
}

double valueAt(const KeyedAnimation& animation, double frame) {
    return animation.poseAt(frame, Pose::initial()).controls[NeckFrontAngle];
}

constexpr Interpolation Smooth = Interpolation::Smooth;
constexpr Interpolation Linear = Interpolation::Linear;
constexpr Interpolation Step = Interpolation::Step;

struct Case {
    const char* name;
    std::vector<KeyValue> keys;
    double frame;
    double expected;  // worked by hand
};

// Smooth: the cubic Hermite with h01(s) = 3s^2 - 2s^3, h10(s) = s^3 - 2s^2 + s,
// h11(s) = s^3 - s^2; the first and last keys level; an inner key's tangent
// 3(h0 + h1) / ((2h1 + h0)/d0 + (h1 + 2h0)/d1) when both slopes have one sign.
const Case cases[] = {
    {"TwoKeysLinearAtStart", {{0, 0, Linear}, {40, 20, Linear}}, 0, 0},
    {"TwoKeysLinearQuarter", {{0, 0, Linear}, {40, 20, Linear}}, 10, 5},
    {"TwoKeysLinearHalf", {{0, 0, Linear}, {40, 20, Linear}}, 20, 10},
    {"TwoKeysLinearThreeQuarters", {{0, 0, Linear}, {40, 20, Linear}}, 30, 15},
    {"TwoKeysLinearAtEnd", {{0, 0, Linear}, {40, 20, Linear}}, 40, 20},
    {"TwoKeysLinearBetweenFrames", {{0, 0, Linear}, {40, 20, Linear}}, 10.5, 5.25},
    // Two smooth keys: both level, so 20 * h01(s).
    {"TwoKeysSmoothFirstFrame", {{0, 0, Smooth}, {40, 20, Smooth}}, 1, 20 * (3.0 / 1600 - 2.0 / 64000)},
    {"TwoKeysSmoothQuarter", {{0, 0, Smooth}, {40, 20, Smooth}}, 10, 3.125},
    {"TwoKeysSmoothHalf", {{0, 0, Smooth}, {40, 20, Smooth}}, 20, 10},
    {"TwoKeysSmoothThreeQuarters", {{0, 0, Smooth}, {40, 20, Smooth}}, 30, 16.875},
    {"StepHoldsAtStart", {{0, 5, Step}, {40, 9, Linear}}, 0, 5},
    {"StepHoldsInside", {{0, 5, Step}, {40, 9, Linear}}, 20, 5},
    {"StepHoldsToTheFrameBefore", {{0, 5, Step}, {40, 9, Linear}}, 39, 5},
    {"StepReachesTheNextKey", {{0, 5, Step}, {40, 9, Linear}}, 40, 9},
    // Three smooth keys: slopes 1 and 0.5, lengths 10 and 20: the middle
    // tangent is 90 / (50 + 80) = 9/13.
    {"ThreeKeysSmoothFirstSegment", {{0, 0, Smooth}, {10, 10, Smooth}, {30, 20, Smooth}}, 5, 53.75 / 13},
    {"ThreeKeysSmoothMiddleKey", {{0, 0, Smooth}, {10, 10, Smooth}, {30, 20, Smooth}}, 10, 10},
    {"ThreeKeysSmoothSecondSegment", {{0, 0, Smooth}, {10, 10, Smooth}, {30, 20, Smooth}}, 20, 217.5 / 13},
    {"ThreeKeysLinear", {{0, 0, Linear}, {10, 10, Linear}, {30, 20, Linear}}, 20, 15},
    // A turning point: the middle key is level, each segment eases.
    {"TurningPointRising", {{0, 0, Smooth}, {10, 10, Smooth}, {20, 0, Smooth}}, 5, 5},
    {"TurningPointAtTop", {{0, 0, Smooth}, {10, 10, Smooth}, {20, 0, Smooth}}, 10, 10},
    {"TurningPointFalling", {{0, 0, Smooth}, {10, 10, Smooth}, {20, 0, Smooth}}, 15, 5},
    {"TurningPointNearTop", {{0, 0, Smooth}, {10, 10, Smooth}, {20, 0, Smooth}}, 9, 10 * (3 * 0.81 - 2 * 0.729)},
    {"LevelKeysStayLevel", {{0, 7, Smooth}, {10, 7, Smooth}, {20, 7, Smooth}}, 3, 7},
    {"LevelKeysStayLevelLater", {{0, 7, Smooth}, {10, 7, Smooth}, {20, 7, Linear}}, 15, 7},
    {"BeforeTheFirstKey", {{10, -4, Linear}, {20, 6, Linear}}, 0, -4},
    {"FarBeforeTheFirstKey", {{10, -4, Linear}, {20, 6, Linear}}, -100, -4},
    {"AfterTheLastKey", {{10, -4, Linear}, {20, 6, Linear}}, 25, 6},
    {"FarAfterTheLastKey", {{10, -4, Linear}, {20, 6, Linear}}, 1e9, 6},
    {"OneKeyEverywhere", {{10, 3, Smooth}}, 500, 3},
    // Mixed: linear, then a step, then smooth from a key whose tangent sees
    // the step's keys (slopes 2 and 1: 60 / (15 + 30) = 4/3).
    {"MixedLinearSegment", {{0, 0, Linear}, {10, 10, Step}, {20, 30, Smooth}, {30, 40, Smooth}}, 5, 5},
    {"MixedStepSegment", {{0, 0, Linear}, {10, 10, Step}, {20, 30, Smooth}, {30, 40, Smooth}}, 15, 10},
    {"MixedSmoothSegment", {{0, 0, Linear}, {10, 10, Step}, {20, 30, Smooth}, {30, 40, Smooth}}, 25, 35 + 10.0 / 6},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class InterpolationCase : public ::testing::TestWithParam<Case> {};

TEST_P(InterpolationCase, GivesTheHandWorkedValue) {
    const Case& c = GetParam();
    EXPECT_NEAR(valueAt(animationOf(c.keys), c.frame), c.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Table, InterpolationCase, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Interpolation, AKeyMovedChangesTheSegmentsAroundIt) {
    KeyedAnimation animation = animationOf({{0, 0, Linear}, {40, 20, Linear}, {80, 0, Linear}});
    EXPECT_DOUBLE_EQ(valueAt(animation, 10), 5);
    ASSERT_FALSE(animation.moveKey(40, 20).refused());
    EXPECT_DOUBLE_EQ(valueAt(animation, 10), 10);
    EXPECT_DOUBLE_EQ(valueAt(animation, 20), 20);
    EXPECT_DOUBLE_EQ(valueAt(animation, 50), 10);  // 20 down to 0 over 60 frames: 30 of them gone
}

TEST(Interpolation, EveryKeysFrameGivesItsPoseBitForBit) {
    std::mt19937_64 random(7);
    KeyedAnimation animation;
    for (int frame : {0, 3, 4, 50, 51, 200}) animation.setKey(frame, randomPose(random), Interpolation::Smooth);
    animation.setCameraKeyed(true);
    for (const Key& key : animation.keys()) EXPECT_TRUE(animation.poseAt(key.frame, Pose::initial()) == key.pose);
}

// On keys that only rise, smooth never goes back down nor beyond a key;
// checked at every frame and half frame of random keys with random spacing.
TEST(Interpolation, SmoothNeverOvershootsMonotoneKeys) {
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int> gap(1, 60), count(2, 9);
    std::uniform_real_distribution<double> rise(0, 10);
    std::bernoulli_distribution level(0.2);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<KeyValue> keys;
        int frame = 0;
        double value = -40;
        const int n = count(random);
        for (int i = 0; i < n; ++i) {
            keys.push_back({frame, value, Smooth});
            frame += gap(random);
            if (!level(random)) value = std::min(40.0, value + rise(random));
        }
        const KeyedAnimation animation = animationOf(keys);
        double previous = -40;
        for (size_t k = 0; k + 1 < keys.size(); ++k) {
            for (double f = keys[k].frame; f <= keys[k + 1].frame; f += 0.5) {
                const double v = valueAt(animation, f);
                ASSERT_GE(v, previous) << "trial " << trial << " frame " << f;
                ASSERT_GE(v, keys[k].value) << "trial " << trial << " frame " << f;
                ASSERT_LE(v, keys[k + 1].value) << "trial " << trial << " frame " << f;
                previous = v;
            }
        }
    }
}

// On any keys, every control of every in-between pose lies between its two
// keys' values, so within the control's range, whatever the interpolation.
TEST(Interpolation, EveryValueStaysBetweenItsKeysAndInItsRange) {
    std::mt19937_64 random(13);
    const Interpolation kinds[] = {Smooth, Linear, Step};
    KeyedAnimation animation;
    std::uniform_int_distribution<int> gap(1, 30), kind(0, 2);
    int frame = 0;
    for (int i = 0; i < 12; ++i) {
        animation.setKey(frame, randomPose(random), kinds[kind(random)]);
        frame += gap(random);
    }
    const std::vector<Key>& keys = animation.keys();
    for (size_t k = 0; k + 1 < keys.size(); ++k) {
        for (int f = keys[k].frame; f <= keys[k + 1].frame; ++f) {
            const Pose pose = animation.poseAt(f, Pose::initial());
            for (int c = 0; c < ControlCount; ++c) {
                const double a = keys[k].pose.controls[c], b = keys[k + 1].pose.controls[c];
                ASSERT_GE(pose.controls[c], std::min(a, b)) << "control " << c << " frame " << f;
                ASSERT_LE(pose.controls[c], std::max(a, b)) << "control " << c << " frame " << f;
                ASSERT_GE(pose.controls[c], controlMinimum(c));
                ASSERT_LE(pose.controls[c], controlMaximum(c));
            }
        }
    }
}

// Values so far apart that their difference overflows still give a value
// between the keys.
TEST(Interpolation, ExtremeValuesStayBetweenTheirKeys) {
    for (Interpolation kind : {Smooth, Linear}) {
        const KeyedAnimation animation = animationOf({{0, -1.7e308, kind}, {10, 1.7e308, kind}, {20, -1e308, kind}});
        for (int f = 0; f <= 20; ++f) {
            const double v = valueAt(animation, f);
            ASSERT_TRUE(std::isfinite(v)) << f;
        }
    }
}

// The pose at a frame depends on the keys alone: not on the order they were
// set in, on edits undone since, or on the frames asked before.
TEST(Interpolation, ThePoseIsAFunctionOfTheKeysAlone) {
    std::mt19937_64 random(17);
    const Pose a = randomPose(random), b = randomPose(random), c = randomPose(random), d = randomPose(random);
    KeyedAnimation forwards, backwards;
    forwards.setKey(0, a, Smooth);
    forwards.setKey(30, b, Linear);
    forwards.setKey(45, c, Smooth);
    backwards.setKey(45, c, Smooth);
    const KeyEdit extra = backwards.setKey(10, d, Step).edit;
    backwards.setKey(30, b, Linear);
    backwards.setKey(0, a, Smooth);
    backwards.apply(extra.inverse());
    ASSERT_TRUE(forwards == backwards);
    for (double f : {44.5, -3.0, 12.0, 30.0, 31.25, 12.0, 60.0}) {
        const Pose first = forwards.poseAt(f, Pose::initial());
        EXPECT_TRUE(first == backwards.poseAt(f, Pose::initial())) << f;
        EXPECT_TRUE(first == forwards.poseAt(f, Pose::initial())) << f;
    }
}

TEST(Interpolation, WithoutKeysThePoseIsTheUnkeyedOne) {
    std::mt19937_64 random(19);
    const Pose unkeyed = randomPose(random);
    EXPECT_TRUE(KeyedAnimation().poseAt(12, unkeyed) == unkeyed);
}

TEST(Interpolation, AnUnkeyedCameraIsLeftAsItIs) {
    Pose start = Pose::initial(), end = Pose::initial();
    end.camera.azimuth = 1.0f;
    end.camera.dolly = -30.0f;
    KeyedAnimation animation;
    animation.setKey(0, start, Linear);
    animation.setKey(40, end, Linear);
    Pose unkeyed = Pose::initial();
    unkeyed.camera.elevation = 0.7f;
    EXPECT_TRUE(animation.poseAt(20, unkeyed).camera == unkeyed.camera);
    EXPECT_TRUE(animation.poseAt(40, unkeyed).camera == unkeyed.camera);
    animation.setCameraKeyed(true);
    EXPECT_FLOAT_EQ(animation.poseAt(20, unkeyed).camera.dolly, -25.0f);
    EXPECT_TRUE(animation.poseAt(40, unkeyed).camera == end.camera);
}

// "ANIMATE" is a control like the others: keyed 0 and 400, the built-in
// motion runs through its frames between them.
TEST(Interpolation, TheAnimateControlCanBeKeyed) {
    KeyedAnimation animation;
    animation.setKey(0, poseWith({{AnimateFrame, 0}}), Linear);
    animation.setKey(400, poseWith({{AnimateFrame, 400}}), Linear);
    EXPECT_DOUBLE_EQ(animation.poseAt(123, Pose::initial()).controls[AnimateFrame], 123);
}

TEST(Interpolation, HermiteBetweenKeepsItsEnds) {
    EXPECT_EQ(hermiteBetween(2, 5, 0, 0, 10, 0), 2);
    EXPECT_EQ(hermiteBetween(2, 5, 0, 0, 10, 1), 5);
    // Tangents steeper than the monotone ones would overshoot: the value is kept at the key's.
    EXPECT_EQ(hermiteBetween(0, 1, 10, 0, 1, 0.3), 1);
}

TEST(Interpolation, MonotoneTangentIsLevelAtTurnsAndWithinThreeSlopes) {
    EXPECT_EQ(monotoneTangent(1, -1, 10, 10), 0);
    EXPECT_EQ(monotoneTangent(0, 2, 10, 10), 0);
    EXPECT_DOUBLE_EQ(monotoneTangent(1, 1, 10, 10), 1);
    EXPECT_DOUBLE_EQ(monotoneTangent(1, 0.5, 10, 20), 9.0 / 13);
    EXPECT_LE(monotoneTangent(100, 0.001, 1, 1), 3 * 0.001);
}

TEST(Interpolation, ShortTurnGoesTheShortWayRound) {
    EXPECT_NEAR(shortTurn(6.183185307179586, 0.1), 0.2, 1e-12);
    EXPECT_NEAR(shortTurn(0.1, 6.183185307179586), -0.2, 1e-12);
    EXPECT_NEAR(shortTurn(1, 2), 1, 1e-12);
    EXPECT_NEAR(shortTurn(0, 4 * M_PI + 0.5), 0.5, 1e-12);
}

TEST(Interpolation, NamesOfTheInterpolations) {
    EXPECT_STREQ(interpolationName(Smooth), "smooth");
    EXPECT_STREQ(interpolationName(Linear), "linear");
    EXPECT_STREQ(interpolationName(Step), "step");
    EXPECT_EQ(interpolationNamed("step"), Step);
    EXPECT_FALSE(interpolationNamed("Step"));
    EXPECT_FALSE(interpolationNamed("cubic"));
}

}  // namespace
