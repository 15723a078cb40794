// A frame is a pure input: drawBearFishScene(pose, animation state, base,
// sinks) hands the same pieces (placements bit for bit, materials, textures,
// joints) for the same input every time, whatever was drawn before or is
// being drawn on another thread, and reads and writes nothing besides its
// sinks. This program is linked to neither OpenGL nor the toolkit and runs
// with no display (see tests/CMakeLists.txt), so no draw here can reach GL.
#include "draw/SceneRecording.h"
#include "model/AnimatedJoints.h"
#include "model/Controls.h"
#include "model/Scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

SceneRecording record(const Pose& pose, AnimationState animation, const Matrix4& base = Matrix4()) {
    SceneRecorder recorder;
    drawBearFishScene(pose, animation, base, SceneSinks{&recorder});
    return recorder.take();
}

bool sameBits(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// Everything a sink is handed, compared bit for bit; the first difference
// described, or "" when there is none.
std::string firstDifference(const SceneRecording& a, const SceneRecording& b) {
    if (a.pieces.size() != b.pieces.size()) return "piece counts differ";
    if (a.joints.size() != b.joints.size()) return "joint counts differ";
    for (size_t i = 0; i < a.pieces.size(); ++i) {
        const RecordedPiece &p = a.pieces[i], &q = b.pieces[i];
        const std::string where = "piece " + std::to_string(i) + ": ";
        if (p.shape != q.shape) return where + "shape";
        if (!sameBits(p.size, q.size, sizeof p.size)) return where + "sizes";
        if (!sameBits(p.matrix.m, q.matrix.m, sizeof p.matrix.m)) return where + "placement";
        if (!sameBits(p.ambient, q.ambient, sizeof p.ambient) || !sameBits(p.diffuse, q.diffuse, sizeof p.diffuse))
            return where + "material";
        if (p.texture != q.texture) return where + "texture";
        if (p.joint != q.joint) return where + "joint";
    }
    for (size_t i = 0; i < a.joints.size(); ++i) {
        const RecordedJoint &j = a.joints[i], &k = b.joints[i];
        const std::string where = "joint " + std::to_string(i) + ": ";
        if (j.name != k.name || j.parent != k.parent) return where + "name or parent";
        if (!sameBits(j.matrix.m, k.matrix.m, sizeof j.matrix.m)) return where + "placement";
    }
    return "";
}

// Poses away from the start: limbs, neck, fish, chain length, camera.
Pose movedPose() {
    Pose pose = Pose::initial();
    pose.controls[LeftUpperArmFront] = 40;
    pose.controls[RightLowerLegFront] = -30;
    pose.controls[NeckTwistAngle] = 25;
    pose.controls[FishRotateY] = 60;
    pose.controls[FishScaleFactor] = 0.9;
    pose.controls[AnimateFrame] = 250;
    pose.camera.azimuth = 2.2f;
    return pose;
}

const Matrix4 ViewBase = Matrix4::lookAt({3, 4, 18}, {0, 0.5, 0}, {0, 1, 0});

}  // namespace

TEST(PureFrame, TheSameInputTwiceGivesTheSamePiecesBitForBit) {
    const struct { const char* what; Pose pose; AnimationState animation; Matrix4 base; } inputs[] = {
        {"initial, still", Pose::initial(), {false, 0}, Matrix4()},
        {"initial, animated", Pose::initial(), {true, 333}, ViewBase},
        {"moved, still with ANIMATE", movedPose(), {false, 17}, ViewBase},
        {"moved, animated", movedPose(), {true, 1199}, Matrix4()},
    };
    for (const auto& input : inputs) {
        const SceneRecording first = record(input.pose, input.animation, input.base);
        const SceneRecording second = record(input.pose, input.animation, input.base);
        EXPECT_EQ(firstDifference(first, second), "") << input.what;
        EXPECT_GE(first.pieces.size(), 67u) << input.what;
        EXPECT_FALSE(first.joints.empty()) << input.what;
    }
}

TEST(PureFrame, TwoInputsDrawnInTurnDoNotAffectEachOther) {
    const Pose a = Pose::initial(), b = movedPose();
    const AnimationState still{false, 0}, animated{true, 40};
    const SceneRecording firstA = record(a, still), firstB = record(b, animated);
    ASSERT_NE(firstDifference(firstA, firstB), "");
    for (int turn = 0; turn < 3; ++turn) {
        EXPECT_EQ(firstDifference(record(a, still), firstA), "") << "turn " << turn;
        EXPECT_EQ(firstDifference(record(b, animated), firstB), "") << "turn " << turn;
    }
    // Nor do two frames of one pose: the frame number is an input, not a count.
    const SceneRecording frame5 = record(a, {true, 5}), frame6 = record(a, {true, 6});
    ASSERT_NE(firstDifference(frame5, frame6), "");
    EXPECT_EQ(firstDifference(record(a, {true, 6}), frame6), "");
    EXPECT_EQ(firstDifference(record(a, {true, 5}), frame5), "");
}

TEST(PureFrame, DrawsOnSeveralThreadsAtOnceGiveTheSamePieces) {
    const Pose poses[2] = {Pose::initial(), movedPose()};
    const AnimationState states[2] = {{true, 100}, {false, 0}};
    const SceneRecording expected[2] = {record(poses[0], states[0]), record(poses[1], states[1])};
    constexpr int Threads = 4, Draws = 25;
    std::vector<std::string> differences(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < Draws && differences[t].empty(); ++i) {
                const int which = (t + i) % 2;
                differences[t] = firstDifference(record(poses[which], states[which]), expected[which]);
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(differences[t], "") << "thread " << t;
}

// The viewer's clock at frame f and the exporter's "ANIMATE" of frame f,
// with the clock stopped, pose the figure alike: every frame of the cycle.
TEST(PureFrame, AFrameOfTheClockIsTheFrameAnimateShows) {
    for (int frame = 0; frame < wholeAnimationCycle(); ++frame) {
        Pose pose = Pose::initial();
        const SceneRecording clock = record(pose, {true, frame});
        pose.controls[AnimateFrame] = animateValueForFrame(frame);
        const SceneRecording animate = record(pose, {false, 0});
        ASSERT_EQ(firstDifference(clock, animate), "") << "frame " << frame;
    }
}

TEST(PureFrame, TheBasePlacesTheWholeSceneAndNothingElse) {
    // Drawn onto a base B, every placement is B times the one drawn onto the identity.
    const SceneRecording world = record(movedPose(), {true, 77});
    const SceneRecording viewed = record(movedPose(), {true, 77}, ViewBase);
    ASSERT_EQ(world.pieces.size(), viewed.pieces.size());
    for (size_t i = 0; i < world.pieces.size(); ++i) {
        const Matrix4 expected = ViewBase * world.pieces[i].matrix;
        for (int e = 0; e < 16; ++e)
            ASSERT_NEAR(viewed.pieces[i].matrix.m[e], expected.m[e], 1e-12) << "piece " << i << " element " << e;
    }
}
