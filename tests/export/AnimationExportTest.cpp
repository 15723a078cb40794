// armaton-export --animation: a keyed animation written by the test (four
// keys, smooth, linear and step segments, the camera keyed in one case) is
// exported frame by frame; the ray files, pictures and renders of in-between
// frames are those of the exporter run on position files holding the keys'
// pose at those frames (computed here with the model's own poseAt); the
// frames default to the first to last key; the glTF is the file that the
// viewer's function writes for the same animation, with "Fish Scale
// Factor" held at its first frame's value and a warning; a bad animation
// file, a missing one, an empty one, frames beyond any key's and options
// that do not go together are refused with their message, writing nothing.
#include "ExportRun.h"
#include "ImageTestSupport.h"

#include "app/AnimationFile.h"
#include "app/FileCommands.h"
#include "app/KeyedAnimationGltf.h"
#include "draw/DrawState.h"
#include "model/Controls.h"
#include "model/KeyedAnimation.h"
#include "support/GltfRead.h"
#include "support/TempDir.h"
#include "view/OrbitCamera.h"  // for: viewingTransform()

#include <gtest/gtest.h>

#include <algorithm>  // for: count()
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every number here is a whole number of 1/64ths, and each control that
// moves changes by whole halves between keys: the keys' pose at the frames
// checked (a quarter, a half of a segment) is then exact in a position
// file's six decimals and single precision, so that a position file holds
// that pose exactly and the two exports can be compared byte for byte.
double clean(double value) { return std::round(value * 64) / 64; }

Pose cleanPose() {
    Pose pose = Pose::initial();
    for (double& value : pose.controls) value = clean(value);
    CameraPose& c = pose.camera;
    c.elevation = 0.25f;
    c.azimuth = 3.140625f;
    c.dolly = -20.0f;
    c.twist = 0.0f;
    return pose;
}

struct KeyValues {
    int frame;
    Interpolation interpolation;
    // Neck front, left upper arm front, right upper leg front (degrees), fish x,
    // fish left fin axis 2 (radians), eye popping, fish segment size.
    double neck, arm, leg, fishX, fin, eyes, segment;
    // The camera's, when keyed: elevation, azimuth, dolly, look-at x and z.
    float elevation, azimuth, dolly, lookX, lookZ;
};

// The middle keys are where the values turn back, so that the smooth
// segment from frame 0 eases in and out (its value at a quarter is 5/32 of
// the way), and the segment from 60 holds key 60's pose until 80.
const KeyValues TestKeys[] = {
    {0, Interpolation::Smooth, 0, 0, 0, 0, 0, 1, 0.25, 0.25f, 3.140625f, -20, 0, 0},
    {40, Interpolation::Linear, 20, -60, 40, 2, 0.5, 2, 0.75, 0.75f, 2.640625f, -24, 0.5f, -0.5f},
    {60, Interpolation::Step, 10, -30, 20, 1.5, 0.25, 1.5, 0.5, 0.5f, 2.890625f, -22, 0.25f, -0.25f},
    {80, Interpolation::Smooth, 5, 30, -20, -1, 0, 1, 0.25, 0.25f, 3.140625f, -20, 0, 0},
};

KeyedAnimation testAnimation(bool cameraKeyed) {
    KeyedAnimation animation;
    animation.setCameraKeyed(cameraKeyed);
    for (const KeyValues& k : TestKeys) {
        Pose pose = cleanPose();
        pose.controls[NeckFrontAngle] = k.neck;
        pose.controls[LeftUpperArmFront] = k.arm;
        pose.controls[RightUpperLegFront] = k.leg;
        pose.controls[FishXPosition] = k.fishX;
        pose.controls[FishLeftFinAxis2] = k.fin;
        pose.controls[EyePopping] = k.eyes;
        pose.controls[FishSegmentSize] = k.segment;
        pose.camera.elevation = k.elevation;
        pose.camera.azimuth = k.azimuth;
        pose.camera.dolly = k.dolly;
        pose.camera.lookAt[0] = k.lookX;
        pose.camera.lookAt[2] = k.lookZ;
        animation.setKey(k.frame, pose, k.interpolation);
    }
    return animation;
}

// The frames checked between the keys: a quarter and three quarters of the
// smooth segment, a quarter and a half of the linear one, inside the step.
const int InBetweenFrames[] = {10, 30, 45, 50, 70};

std::string numbered(const std::string& stem, int frame, const std::string& extension) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%04d%s", stem.c_str(), frame, extension.c_str());
    return name;
}

// The animation file as "Save Animation" writes it, read back as the
// exporter will read it.
KeyedAnimation saveAnimation(const KeyedAnimation& animation, const std::string& path) {
    EXPECT_TRUE(saveAnimationFile(animation, path).done()) << path;
    const AnimationRead read = readAnimationFile(path);
    EXPECT_TRUE(read.ok) << read.error;
    return read.animation;
}

// A position file holding `pose`; fails the test unless it holds it exactly.
void writeExactPosition(const Pose& pose, const std::string& path) {
    ASSERT_TRUE(writePositionFile(pose, path.c_str()).written()) << path;
    Pose read = Pose::initial();
    ASSERT_TRUE(readPositionFile(path.c_str(), read).written()) << path;
    ASSERT_TRUE(read == pose) << path << " does not hold the pose exactly";
}

void expectSamePixels(const std::string& got, const std::string& expected) {
    int gw = 0, gh = 0, ew = 0, eh = 0;
    Bytes gotPixels, expectedPixels;
    ASSERT_TRUE(pixelsByImageMagick(got, gw, gh, gotPixels)) << got;
    ASSERT_TRUE(pixelsByImageMagick(expected, ew, eh, expectedPixels)) << expected;
    EXPECT_EQ(gw, ew) << got;
    EXPECT_EQ(gh, eh) << got;
    EXPECT_TRUE(gotPixels == expectedPixels) << got << " and " << expected << " differ";
}

struct CameraCase {
    const char* name;
    bool cameraKeyed;
};

class KeyedExport : public ::testing::TestWithParam<CameraCase> {};

}  // namespace

TEST_P(KeyedExport, InBetweenFramesAreTheFilesOfThePoseAtThatFrame) {
    ASSERT_IMAGEMAGICK();
    const bool cameraKeyed = GetParam().cameraKeyed;
    TempDir dir;
    const KeyedAnimation animation = saveAnimation(testAnimation(cameraKeyed), dir.file("walk.anim"));
    // Without a keyed camera the pose file gives it; a keyed camera takes no pose file.
    Pose base = Pose::initial();
    std::vector<std::string> baseArgs;
    if (!cameraKeyed) {
        base = cleanPose();
        base.camera.elevation = 0.5f;
        base.camera.dolly = -26.0f;
        writeExactPosition(base, dir.file("camera.pos"));
        baseArgs.push_back(dir.file("camera.pos"));
    }

    // Every frame from the first key to the last by default, as ray files.
    std::vector<std::string> args = baseArgs;
    args.insert(args.end(), {"--animation", dir.file("walk.anim"), "--ray", dir.file("a.ray")});
    ProgramRun run = runExport(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.substr(0, 32), "armaton-export: wrote 81 files i");
    for (int frame = 0; frame <= 80; ++frame) EXPECT_TRUE(fileExists(dir.file(numbered("a", frame, ".ray")))) << frame;
    EXPECT_FALSE(fileExists(dir.file(numbered("a", 81, ".ray"))));

    // Pictures and renders of the in-between frames, narrowed by --frames.
    const std::vector<std::string> pictures = {"--size", "170x148", "--render", dir.file("r%04d.png"), "--samples", "2"};
    args = baseArgs;
    args.insert(args.end(), {"--animation", dir.file("walk.anim"), "--frames", "10:70:20", "--bmp",
                             dir.file("b%04d.bmp"), "--png", dir.file("p%04d.png")});
    args.insert(args.end(), pictures.begin(), pictures.end());
    run = runExport(args);
    ASSERT_EQ(run.status, 0) << run.err;

    // The same frames' poses from position files, in one run.
    args.clear();
    for (int frame : InBetweenFrames) {
        const std::string pos = dir.file("f" + std::to_string(frame) + ".pos");
        writeExactPosition(animation.poseAt(frame, base), pos);
        args.push_back(pos);
    }
    args.insert(args.end(), {"--ray", dir.file("pose.ray"), "--bmp", dir.file("pose.bmp"), "--png", dir.file("pose.png"),
                             "--render", dir.file("render.png")});
    args.insert(args.end(), pictures.begin(), pictures.begin() + 2);
    args.insert(args.end(), pictures.begin() + 4, pictures.end());
    run = runExport(args);
    ASSERT_EQ(run.status, 0) << run.err;

    for (int frame : InBetweenFrames) {
        const std::string pose = "_f" + std::to_string(frame);
        const std::string ray = readFileText(dir.file(numbered("a", frame, ".ray")));
        EXPECT_FALSE(ray.empty());
        EXPECT_TRUE(ray == readFileText(dir.file("pose" + pose + ".ray"))) << "frame " << frame;
        if ((frame - 10) % 20 != 0) continue;  // pictures of 10, 30, 50 and 70
        char number[8];
        std::snprintf(number, sizeof number, "%04d", frame);
        expectSamePixels(dir.file(std::string("b") + number + ".bmp"), dir.file("pose" + pose + ".bmp"));
        expectSamePixels(dir.file(std::string("p") + number + ".png"), dir.file("pose" + pose + ".png"));
        expectSamePixels(dir.file(std::string("r") + number + ".png"), dir.file("render" + pose + ".png"));
    }
    // The frames differ from each other: the motion is there.
    EXPECT_NE(readFileText(dir.file(numbered("a", 10, ".ray"))), readFileText(dir.file(numbered("a", 30, ".ray"))));
    // A key's frame is the key's pose, and the step segment holds it.
    EXPECT_EQ(readFileText(dir.file(numbered("a", 60, ".ray"))), readFileText(dir.file(numbered("a", 79, ".ray"))));
}

INSTANTIATE_TEST_SUITE_P(Camera, KeyedExport,
                         ::testing::Values(CameraCase{"FromThePoseFile", false}, CameraCase{"Keyed", true}),
                         [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

TEST(AnimationExport, TheGltfIsTheViewersKeyedMotionWithTheCameraAndResizedPiecesAsChannels) {
    TempDir dir;
    const KeyedAnimation animation = saveAnimation(testAnimation(true), dir.file("walk.anim"));
    const ProgramRun run = runExport({"--animation", dir.file("walk.anim"), "--gltf", dir.file("walk.glb"), "--quality", "poor"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.substr(0, 31), "armaton-export: wrote 1 file in");  // no warning: the scale factor stays

    const KeyedGltfResult viewer = writeKeyedAnimationGltf(animation, Pose::initial(), 340.0 / 296, Poor,
                                                           dir.file("viewer.glb").c_str());
    ASSERT_TRUE(viewer.result.written());
    EXPECT_FALSE(viewer.held.changed);
    EXPECT_TRUE(readFileText(dir.file("walk.glb")) == readFileText(dir.file("viewer.glb")));

    tinygltf::Model model;
    ASSERT_TRUE(readGlb(dir.file("walk.glb"), model));
    ASSERT_EQ(model.animations.size(), 1u);
    const std::vector<float> times = accessorFloats(model, model.animations[0].samplers.at(0).input);
    ASSERT_EQ(times.size(), 81u);  // frames 0 to 80
    EXPECT_FLOAT_EQ(times.back(), 2.0f);
    // The camera follows its keys: its world matrix at frame 30 is where
    // the keys' camera is then.
    const int camera = findNode(model, "Camera");
    Matrix4 expected;
    ASSERT_TRUE(viewingTransform(animation.poseAt(30, Pose::initial()).camera).invertAffine(expected));
    EXPECT_LT(maxDifference(nodeWorld(model, camera, 30), toMatrix(expected.m)), 1e-5);
    // The eyes grow and the fins move: pieces whose sizes change have channels.
    std::vector<bool> animated(model.nodes.size(), false);
    for (const tinygltf::AnimationChannel& channel : model.animations[0].channels)
        animated[static_cast<size_t>(channel.target_node)] = true;
    int movingTriangles = 0;
    for (size_t n = 0; n < model.nodes.size(); ++n)
        if (animated[n] && model.nodes[n].name.compare(0, 8, "triangle") == 0) ++movingTriangles;
    EXPECT_GE(movingTriangles, 1);
    EXPECT_TRUE(animated[static_cast<size_t>(camera)]);
}

TEST(AnimationExport, AChangingFishScaleFactorIsHeldAtTheFirstFramesValueWithAWarning) {
    TempDir dir;
    KeyedAnimation animation = testAnimation(false);
    Pose bigger = animation.keyAt(40)->pose;
    bigger.controls[FishScaleFactor] = 0.953125;  // a longer fish: more pieces
    animation.setKey(40, bigger, Interpolation::Linear);
    animation = saveAnimation(animation, dir.file("grow.anim"));
    const ProgramRun run = runExport({"--animation", dir.file("grow.anim"), "--frames", "20:60:4", "--gltf",
                                      dir.file("grow.glb"), "--quality", "poor"});
    ASSERT_EQ(run.status, 0) << run.err;
    const double first = animation.poseAt(20, Pose::initial()).controls[FishScaleFactor];
    char value[32];
    std::snprintf(value, sizeof value, "%f", first);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
              "armaton-export: warning: glTF file '" + dir.file("grow.glb") +
                  "': Fish Scale Factor changes the number of the fish's pieces, which a glTF animation cannot; the "
                  "file holds its value at frame 20, " + value + ", in every frame\n");

    // The file is that of the same keys with the scale factor at frame 20's value throughout.
    KeyedAnimation held;
    for (const Key& key : animation.keys()) {
        Pose pose = key.pose;
        pose.controls[FishScaleFactor] = first;
        held.setKey(key.frame, pose, key.interpolation);
    }
    const FrameRange frames{20, 60, 4};
    const KeyedGltfResult expected = writeKeyedAnimationGltf(held, Pose::initial(), 340.0 / 296, Poor,
                                                             dir.file("held.glb").c_str(), &frames);
    ASSERT_TRUE(expected.result.written());
    EXPECT_TRUE(readFileText(dir.file("grow.glb")) == readFileText(dir.file("held.glb")));
    const KeyedGltfResult viewer = writeKeyedAnimationGltf(animation, Pose::initial(), 340.0 / 296, Poor,
                                                           dir.file("viewer.glb").c_str(), &frames);
    EXPECT_TRUE(viewer.held.changed);
    EXPECT_EQ(viewer.held.frame, 20);
    EXPECT_EQ(viewer.held.value, first);
    EXPECT_TRUE(readFileText(dir.file("viewer.glb")) == readFileText(dir.file("held.glb")));
}

TEST(AnimationExport, ResumedWithSkipExistingItWritesOnlyTheMissingFrames) {
    TempDir dir;
    saveAnimation(testAnimation(false), dir.file("walk.anim"));
    ProgramRun run = runExport({"--animation", dir.file("walk.anim"), "--frames", "0:39", "--ray", dir.file("a.ray")});
    ASSERT_EQ(run.status, 0) << run.err;
    run = runExport({"--animation", dir.file("walk.anim"), "--ray", dir.file("a.ray"), "--skip-existing"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.substr(0, 32), "armaton-export: wrote 41 files i");
    EXPECT_NE(run.err.find(", 40 skipped (already there)"), std::string::npos) << run.err;
    EXPECT_EQ(listFolder(dir.path()).size(), 82u);  // 81 ray files and the animation
}

TEST(AnimationExport, BadAnimationsAndOptionsThatDoNotGoTogetherAreRefusedWritingNothing) {
    TempDir dir;
    saveAnimation(testAnimation(false), dir.file("walk.anim"));
    saveAnimation(testAnimation(true), dir.file("camera.anim"));
    std::string text = readFileText(dir.file("walk.anim"));
    const size_t key = text.find("key 40 linear");
    ASSERT_NE(key, std::string::npos);
    std::string malformed = text;
    malformed.replace(key, 13, "key -4 linear");
    const int keyLine = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(key), '\n'));
    ASSERT_TRUE(writeFileText(dir.file("bad.anim"), malformed));
    ASSERT_TRUE(writeFileText(dir.file("empty.anim"), "Armaton animation 1\ncamera not keyed\n"));
    ASSERT_TRUE(writeFileText(dir.file("still.pos"), "0.2 3.1415927 -20 0 0 0 0\n"));
    const std::vector<std::string> before = listFolder(dir.path());
    const std::string out = dir.file("out.ray");

    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;  // the first line of standard error
    } cases[] = {
        {{"--animation", dir.file("bad.anim"), "--ray", out},
         1,
         dir.file("bad.anim") + ":" + std::to_string(keyLine) +
             ":5: expected a frame number from 0 to 1000000, found \"-4\" (nothing written)"},
        {{"--animation", dir.file("missing.anim"), "--ray", out},
         1,
         dir.file("missing.anim") + ": cannot be opened: No such file or directory (nothing written)"},
        {{"--animation", dir.file("empty.anim"), "--ray", out},
         1,
         dir.file("empty.anim") + ":3:1: expected a key (\"key FRAME INTERPOLATION\"), found the end of the file: an "
                                  "animation holds at least one key (nothing written)"},
        {{"--animation", dir.file("walk.anim"), "--frames", "0:2000000", "--ray", out},
         2,
         "bad value '0:2000000' for --frames: an animation's frames go from 0 to 1000000"},
        {{"--animation", dir.file("walk.anim"), "--animation", dir.file("camera.anim"), "--ray", out},
         2,
         "option '--animation' given twice ('" + dir.file("walk.anim") + "' and '" + dir.file("camera.anim") + "')"},
        {{dir.file("still.pos"), "--animation", dir.file("camera.anim"), "--ray", out},
         2,
         "animation file '" + dir.file("camera.anim") + "' keys the camera, so pose file '" + dir.file("still.pos") +
             "' would change nothing: give one or the other"},
        {{"--animation", dir.file("walk.anim")},
         2,
         "nothing to write: give --ray OUT, --bmp OUT, --png OUT, --gltf OUT and/or --render OUT"},
        {{"--animation", dir.path() + "/", "--ray", out}, 2, "bad value '" + dir.path() + "/' for --animation: it names no file"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runExport(c.args);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "armaton-export: " + c.message);
        // A usage error shows the usage; an unreadable file is said alone.
        EXPECT_EQ(run.err.find("usage: armaton-export") != std::string::npos, c.status == 2) << c.message;
        EXPECT_EQ(listFolder(dir.path()), before) << c.message;
    }
}
