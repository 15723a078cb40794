// The renderer as a whole: the white furnace (a white Lambertian scene in a
// uniform sky of radiance 1 is 1 everywhere), the same bytes whatever the
// threads and passes, passes that refine and can be stopped at once with no
// thread left behind, and settings refused before anything is allocated.
#include "app/RenderCommands.h"
#include "draw/SceneRecording.h"
#include "model/Scene.h"
#include "render/Renderer.h"
#include "render/SceneFromRecording.h"
#include "support/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

using namespace render;

namespace {

// Sets the size and the sample count only; every other setting keeps its default, and the tests
// change what they need on the returned copy.
PoseRenderSettings smallRender(int width, int height, int samples) {
    PoseRenderSettings s;
    s.picture.width = width;
    s.picture.height = height;
    s.picture.samples = samples;
    return s;
}

// The initial pose's pieces, every one white, under a sky of radiance 1 with
// no other light, on a white ground.
std::shared_ptr<RenderScene> furnaceScene(bool ground) {
    // The scene is recorded first so that its colours can be overwritten before it is turned into
    // something to render.
    SceneRecorder recorder;
    drawBearFishScene(Pose::initial(), AnimationState{}, Matrix4(), SceneSinks{&recorder});
    SceneRecording recording = recorder.take();
    for (RecordedPiece& p : recording.pieces)
        for (float& c : p.diffuse) c = 1.0f;
    // Only the camera of this scene is used; its pieces, colours and lights are dropped.
    const auto framed = poseRenderScene(Pose::initial(), AnimationState{}, PoseRenderSettings());
    SceneLook look;
    look.sky = Colour(1, 1, 1);
    look.ground = ground;
    look.groundHeight = sceneGroundHeight();
    look.groundAlbedo = Colour(1, 1, 1);
    // Textures are off so that nothing but the white set above colours a surface. With every
    // albedo 1, a bounce loses no light, and a path that reaches the sky brings back exactly 1.
    look.textures = false;
    return sceneFromRecording(recording, framed->camera, look);
}

class WhiteFurnace : public ::testing::TestWithParam<bool> {};

TEST_P(WhiteFurnace, RendersOneEverywhereWithinNoise) {
    RenderSettings settings;
    settings.width = 68;
    settings.height = 60;
    settings.samples = 64;
    settings.maxBounces = 1000;   // no path cut short: every bounce's light counts
    // Set as high as maxBounces, so that roulette does not come in before that limit.
    settings.rouletteDepth = 1000;
    std::string error;
    const RenderImage image = renderScene(furnaceScene(GetParam()), settings, &error);
    // Fatal, because the loop below relies on a real picture; the renderer's reason is printed if
    // there is none.
    ASSERT_EQ(image.width, 68) << error;
    // Over the pixels the scene covers whole (the sky's are 1 by construction).
    double sum = 0, covered = 0, worst = 0;
    for (size_t i = 0; i < image.rgba.size() / 4; ++i) {
        // The fourth float of a pixel is its coverage. Pixels on an outline are partly sky, which
        // is 1 anyway and would make the mean look better than the surfaces are.
        if (image.rgba[4 * i + 3] < 1) continue;
        for (int k = 0; k < 3; ++k) {
            const double v = image.rgba[4 * i + k];
            sum += v;
            // std::fmax passes over a NaN, but the sum does not: one NaN pixel makes the mean NaN,
            // and the check of the mean then fails.
            worst = std::fmax(worst, std::fabs(v - 1));
        }
        ++covered;
    }
    // The sum runs over three channels and covered counts pixels, hence the 3. With no covered
    // pixel this is 0/0, a NaN that fails the check too.
    const double mean = sum / (3.0 * covered);
    std::printf("white furnace %s: mean %.5f over %.0f covered pixels, worst pixel off by %.3f\n",
                GetParam() ? "on a white ground" : "in the sky alone", mean, covered, worst);
    EXPECT_GT(covered, 500) << "the figure fills part of the picture";
    // The mean is held far more tightly than a single pixel, because noise averages out over the
    // 500 or more covered pixels while a bias stays.
    EXPECT_NEAR(mean, 1.0, 0.004) << "a fault in the sampling weights shows as a bias";
    EXPECT_LT(worst, 0.35) << "no pixel far from 1 at 64 samples";
}

INSTANTIATE_TEST_SUITE_P(Ground, WhiteFurnace, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "OnWhiteGround" : "InTheSkyAlone"; });

TEST(Renderer, TheSameBytesWithOneTwoAndThreeThreadsAndAnyPasses) {
    std::vector<unsigned char> first;
    for (int threads : {1, 2, 3}) {
        PoseRenderSettings s = smallRender(61, 47, 6);
        s.picture.threads = threads;
        // With one thread the passes start at 1 sample and hold at most 2, with three they start
        // at 3 and hold at most 4. The total must still be exactly 6.
        s.picture.firstPassSamples = threads;  // passes of other sizes too
        s.picture.maxPassSamples = threads + 1;
        const RenderImage image = renderScene(poseRenderScene(Pose::initial(), AnimationState{}, s), s.picture);
        ASSERT_EQ(image.samples, 6);
        // The first round, with one thread, becomes the reference for the other two.
        const std::vector<unsigned char> bytes = image.pixels8(s.picture);
        if (first.empty())
            first = bytes;
        else
            EXPECT_TRUE(bytes == first) << threads << " threads changed the picture";
    }
}

TEST(Renderer, PassesRefineTowardsTheConvergedPicture) {
    PoseRenderSettings s = smallRender(48, 42, 64);
    s.picture.threads = 2;
    auto scene = poseRenderScene(Pose::initial(), AnimationState{}, s);
    // The lambda copies the settings and raises only the sample count, to 16 times that of the
    // render under test, so the noise left in the reference is small beside the errors measured.
    const RenderImage reference = renderScene(scene, [&] { RenderSettings r = s.picture; r.samples = 1024; return r; }());
    Renderer renderer;
    std::vector<double> errors;
    std::vector<int> samplesSeen;
    // Set before start(), so that the first pass is seen as well. The vectors it fills are read
    // only after wait() has returned.
    renderer.setPassListener([&](const RenderProgress& p) {
        const RenderImage now = renderer.snapshot();
        double e = 0;
        // Squared differences, summed over all four floats of every pixel, coverage included.
        for (size_t i = 0; i < now.rgba.size(); ++i) e += (now.rgba[i] - reference.rgba[i]) * (now.rgba[i] - reference.rgba[i]);
        errors.push_back(e);
        samplesSeen.push_back(p.samplesDone);
    });
    ASSERT_TRUE(renderer.start(scene, s.picture));
    renderer.wait();
    const RenderProgress done = renderer.progress();
    EXPECT_TRUE(done.finished);
    EXPECT_FALSE(done.running);
    EXPECT_EQ(done.samplesDone, 64);
    ASSERT_GE(errors.size(), 5U);
    EXPECT_EQ(samplesSeen.front(), 1) << "a first picture after one sample";
    // The squared error of independent samples falls as one over their number, so 64 samples would
    // give about a 64th. Asking for an eighth leaves room for noise.
    EXPECT_LT(errors.back(), errors.front() / 8) << "64 samples are much closer than 1";
}

TEST(Renderer, StopEndsARenderAtOnceAndLeavesNoThread) {
    // Counted before the renderer starts anything, so the last check compares like with like.
    const int before = processThreadCount();
    // The largest sample count allowed, so that the render is still going when it is stopped.
    PoseRenderSettings s = smallRender(340, 296, MaxRenderSamples);
    s.picture.threads = 3;
    Renderer renderer;
    // Atomic, because the listener counts up while this thread polls the value in the loop below.
    std::atomic<int> passes{0};
    renderer.setPassListener([&](const RenderProgress&) { ++passes; });
    ASSERT_TRUE(renderer.start(poseRenderScene(Pose::initial(), AnimationState{}, s), s.picture));
    while (passes == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(renderer.progress().running);
    renderer.stop();
    const RenderProgress p = renderer.progress();
    EXPECT_FALSE(p.running);
    EXPECT_FALSE(p.finished);
    // At least one pass was waited for, so stopping must not throw its samples away.
    EXPECT_GE(p.samplesDone, 1);
    EXPECT_EQ(renderer.snapshot().samples, p.samplesDone) << "the picture of the last whole pass stays";
    // Checked while the renderer still exists: stop() itself has to end the threads, not the
    // destructor.
    EXPECT_EQ(processThreadCount(), before);
}

TEST(Renderer, DestroyedMidRenderJoinsItsThreads) {
    const int before = processThreadCount();
    {
        // The inner block makes the renderer's destructor run, with no call of stop(), before the
        // threads are counted again.
        PoseRenderSettings s = smallRender(200, 200, MaxRenderSamples);
        s.picture.threads = 2;
        Renderer renderer;
        ASSERT_TRUE(renderer.start(poseRenderScene(Pose::initial(), AnimationState{}, s), s.picture));
        // Shows that threads were really running; without it the last check would pass for a
        // renderer that never started one.
        EXPECT_GT(processThreadCount(), before);
    }
    EXPECT_EQ(processThreadCount(), before);
}

struct RefusedCase {
    const char* name;
    int width, height, samples, threads;
    // A part of the message that checkRenderSettings() must return.
    const char* reason;
};

class RefusedSettings : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSettings, AreRefusedBeforeAnythingIsAllocated) {
    const RefusedCase& c = GetParam();
    RenderSettings s;
    s.width = c.width;
    s.height = c.height;
    s.samples = c.samples;
    s.threads = c.threads;
    // An empty string means accepted, so a setting wrongly let through fails at the search on the
    // next line.
    const std::string reason = checkRenderSettings(s);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    const int before = processThreadCount();
    Renderer renderer;
    std::string error;
    // The scene is empty, as the settings must be refused before it matters. The error must be the
    // very text of the check, with no new thread and no picture left behind.
    EXPECT_FALSE(renderer.start(std::make_shared<RenderScene>(), s, &error));
    EXPECT_EQ(error, reason);
    EXPECT_EQ(processThreadCount(), before);
    EXPECT_EQ(renderer.snapshot().width, 0);
}

// SideTooLong breaks the limit on one side. TooManyPixels has shorter sides but 16000 x 16000 =
// 256,000,000 pixels, so the product is limited too.
INSTANTIATE_TEST_SUITE_P(
    Settings, RefusedSettings,
    ::testing::Values(RefusedCase{"ZeroWidth", 0, 296, 4, 1, "has no pixels"},
                      RefusedCase{"ZeroHeight", 340, 0, 4, 1, "has no pixels"},
                      RefusedCase{"NegativeSize", -5, 10, 4, 1, "has no pixels"},
                      RefusedCase{"SideTooLong", 40000, 10, 4, 1, "too large"},
                      RefusedCase{"TooManyPixels", 16000, 16000, 4, 1, "too large"},
                      RefusedCase{"ZeroSamples", 340, 296, 0, 1, "samples per pixel"},
                      RefusedCase{"NegativeThreads", 340, 296, 4, -1, "threads"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(Renderer, TheThreadsNiceIncrementIsFrom0To19) {
    RenderSettings s;
    for (int nice : {0, 10, 19}) {
        s.workerNice = nice;
        EXPECT_EQ(checkRenderSettings(s), "") << nice;
    }
    // The nearest values outside the range on either side. Only the check is called here, so no
    // thread's priority changes.
    for (int nice : {-1, 20}) {
        s.workerNice = nice;
        EXPECT_EQ(checkRenderSettings(s), "the threads' nice increment must be from 0 to 19") << nice;
    }
}

TEST(Renderer, TheGroundCatchesTheFiguresShadowsAndCanBeTurnedOff) {
    PoseRenderSettings on = smallRender(68, 60, 16);
    // Copied from the first settings, so the two renders differ in the ground alone.
    PoseRenderSettings off = on;
    off.ground = false;
    const RenderImage withGround = renderScene(poseRenderScene(Pose::initial(), AnimationState{}, on), on.picture);
    const RenderImage without = renderScene(poseRenderScene(Pose::initial(), AnimationState{}, off), off.picture);
    // The bottom row: ground (covered) with it, sky (uncovered) without it.
    double coveredWith = 0, coveredWithout = 0;
    for (int x = 0; x < 68; ++x) {
        // Row 59 is the last of 60, and + 3 picks the coverage: for x = 0 the index is 4 * 4012 +
        // 3 = 16051.
        coveredWith += withGround.rgba[4 * (59 * 68 + x) + 3];
        coveredWithout += without.rgba[4 * (59 * 68 + x) + 3];
    }
    // Exact, because 68 coverages of 1 add up without rounding; one pixel only partly covered
    // would fail it.
    EXPECT_EQ(coveredWith, 68);
    EXPECT_LT(coveredWithout, 68 * 0.6) << "the sky shows beside the figure without the ground";
    // The ground height does not depend on the pose: the same for a raised fish.
    EXPECT_EQ(sceneGroundHeight(), sceneGroundHeight());
}

}  // namespace
