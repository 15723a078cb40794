// armaton-export's --png and --gltf: the PNG is the BMP's picture, pixel for
// pixel as ImageMagick reads it, at any size and mode and for every frame;
// the glTF is one file per pose (with --frames, one file holding the
// animation) at High quality unless --quality says otherwise; an output that
// cannot be written is reported with its reason, leaves nothing behind and
// an old file as it was, and exits with 1.
#include "ExportRun.h"
#include "ImageTestSupport.h"

#include "app/ExportOptions.h"
#include "draw/PieceMesh.h"
#include "image/Bmp.h"
#include "support/GltfRead.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

const char* const TurnedPose =
    "0.600000 2.000000 -22.000000 0.000000 1.000000 0.500000 0.000000\n"
    "17 -45.000000\n"
    "30 40.000000\n";

// The BMP's pixels and the PNG's pixels as ImageMagick decodes it.
void expectSamePicture(const std::string& bmp, const std::string& png) {
    int bw = 0, bh = 0, pw = 0, ph = 0;
    std::unique_ptr<unsigned char[]> bmpPixels(readBMP(bmp.c_str(), bw, bh));
    ASSERT_NE(bmpPixels, nullptr) << bmp;
    Bytes pngPixels;
    ASSERT_TRUE(pixelsByImageMagick(png, pw, ph, pngPixels)) << png;
    ASSERT_EQ(pw, bw);
    ASSERT_EQ(ph, bh);
    EXPECT_EQ(pngPixels, Bytes(bmpPixels.get(), bmpPixels.get() + pngPixels.size())) << png;
    std::string kind;
    ASSERT_TRUE(runConvert(shellQuote(png) + " -format '%m %z %[channels]' info:-", &kind));
    EXPECT_EQ(kind, "PNG 8 srgb");
}

// The number of vertices of the first sphere's mesh: tells the tessellation.
size_t firstSphereVertices(const tinygltf::Model& model) {
    const tinygltf::Node& node = model.nodes.at(static_cast<size_t>(findNode(model, "sphere 000")));
    return model.accessors.at(static_cast<size_t>(
                                  model.meshes.at(static_cast<size_t>(node.mesh)).primitives.at(0).attributes.at("POSITION")))
        .count;
}

}  // namespace

TEST(GltfPngExport, ThePngIsTheBmpsPictureAtAnySizeModeAndFrame) {
    ASSERT_IMAGEMAGICK();
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("turned.pos"), TurnedPose));
    const struct { std::vector<std::string> args; } cases[] = {
        {{}},
        {{dir.file("turned.pos"), "--size", "123x77", "--mode", "flat", "--quality", "poor"}},
        {{"--mode", "wireframe", "--frames", "250:250"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string bmp = dir.file("p" + std::to_string(n) + ".bmp"), png = dir.file("p" + std::to_string(n) + ".png");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--bmp", bmp, "--png", png});
        const bool frames = std::find(args.begin(), args.end(), "--frames") != args.end();
        const ProgramRun run = runExport(args);
        ASSERT_EQ(run.status, 0) << run.err;
        if (frames)
            expectSamePicture(dir.file("p" + std::to_string(n) + "_0250.bmp"), dir.file("p" + std::to_string(n) + "_0250.png"));
        else
            expectSamePicture(bmp, png);
        ++n;
    }
}

TEST(GltfPngExport, OneGltfPerPoseAndWithFramesOneHoldingTheAnimation) {
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("turned.pos"), TurnedPose));
    ASSERT_TRUE(writeFileText(dir.file("sit.pos"), "0.2 3.1415927 -20 0 0 0 0\n23 30\n"));
    ProgramRun run = runExport({dir.file("turned.pos"), dir.file("sit.pos"), "--gltf", dir.file("scene.glb")});
    ASSERT_EQ(run.status, 0) << run.err;
    run = runExport({"--frames", "0:40:4", "--gltf", dir.file("walk.glb"), "--ray", dir.file("walk.ray"), "--quality", "poor"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "armaton-export: wrote 12 files in " + run.err.substr(34));  // 11 ray files and one glTF
    std::vector<std::string> expected = {"scene_sit.glb", "scene_turned.glb", "sit.pos", "turned.pos", "walk.glb"};
    for (int f = 0; f <= 40; f += 4) {
        char name[32];
        std::snprintf(name, sizeof name, "walk_%04d.ray", f);
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listFolder(dir.path()), expected);

    tinygltf::Model still, walk;
    ASSERT_TRUE(readGlb(dir.file("scene_sit.glb"), still));
    EXPECT_TRUE(still.animations.empty());
    EXPECT_EQ(firstSphereVertices(still), sphereMesh(1, 32).vertexCount());  // High unless told
    ASSERT_TRUE(readGlb(dir.file("walk.glb"), walk));
    EXPECT_EQ(firstSphereVertices(walk), sphereMesh(1, 8).vertexCount());  // --quality poor
    ASSERT_EQ(walk.animations.size(), 1u);
    const std::vector<float> times = accessorFloats(walk, walk.animations[0].samplers.at(0).input);
    ASSERT_EQ(times.size(), 11u);
    EXPECT_FLOAT_EQ(times.back(), 1.0f);  // frame 40 at 40 frames a second
}

TEST(GltfPngExport, AFolderWithoutTexturesStillEmbedsBothImages) {
    // Started where no bear.bmp or fish.bmp is: the images installed with the
    // program (in a build tree, the copies beside it) go into the file.
    TempDir dir;
    const ProgramRun run = runExport({"--gltf", "scene.glb", "--quality", "poor"}, {dir.path(), false, {}});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    tinygltf::Model model;
    ASSERT_TRUE(readGlb(dir.file("scene.glb"), model));
    ASSERT_EQ(model.images.size(), 2u);
    EXPECT_EQ(model.images[0].name, "bear.bmp");
    EXPECT_EQ(model.images[1].name, "fish.bmp");
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"scene.glb"});
}

TEST(GltfPngExport, UnwritableOutputsAreReportedAndLeaveNothingBehind) {
    TempDir dir;
    const std::string missing = dir.file("no/scene.glb");
    // A missing folder is said once, for the first output that goes there.
    ProgramRun run = runExport({"--gltf", missing, "--png", dir.file("no/a.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "armaton-export: can't write PNG files in folder '" + dir.file("no") +
                           "': No such file or directory (nothing written)\n");
    run = runExport({"--gltf", "/dev/full"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "armaton-export: couldn't write glTF file '/dev/full': No space left on device (no file written or changed)\n");
    run = runExport({"--png", "/dev/full"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "armaton-export: couldn't write PNG file '/dev/full': No space left on device (no file written or changed)\n");
    // An animation whose glTF has no folder draws no frame and writes no other file.
    run = runExport({"--frames", "0:2", "--gltf", missing, "--ray", dir.file("f.ray")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "armaton-export: can't write glTF files in folder '" + dir.file("no") +
                           "': No such file or directory (nothing written)\n");
    EXPECT_TRUE(listFolder(dir.path()).empty());
}

TEST(GltfPngExport, APoseTooExtremeForGltfIsReportedAndWritesNothing) {
    // A position file can hold any float: placements beyond single precision
    // are no glTF numbers (the ray file, a text, still holds them).
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("far.pos"), "0.2 3.1415927 -20 0 0 0 0\n"
                                                   "0 300000000000000000000000000000000000000.0\n"
                                                   "38 300000000000000000000000000000000000000.0\n"));
    ASSERT_TRUE(writeFileText(dir.file("far.glb"), "old scene\n"));
    const ProgramRun run = runExport({dir.file("far.pos"), "--gltf", dir.file("far.glb"), "--ray", dir.file("far.ray")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "armaton-export: couldn't write glTF file '" + dir.file("far.glb") +
                                      "': Numerical argument out of domain (no file written or changed)\n"))
        << run.err;
    EXPECT_EQ(readFileText(dir.file("far.glb")), "old scene\n");
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"far.glb", "far.pos", "far.ray"}));
}

TEST(GltfPngExport, AFullDiskKeepsTheOldScenesByteForByte) {
    TempDir dir;
    ScratchFileSystem small(dir.path(), "size=64k");
    if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // The scene (megabytes) does not fit; its animation is known to fail only at the end.
    ASSERT_TRUE(writeFileText(dir.file("a.glb"), "old scene\n"));
    ASSERT_TRUE(writeFileText(dir.file("b.glb"), "old animation\n"));
    ProgramRun run = runExport({"--gltf", dir.file("a.glb")});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "armaton-export: couldn't write glTF file '" + dir.file("a.glb") +
                           "': No space left on device (no file written or changed)\n");
    run = runExport({"--gltf", dir.file("b.glb"), "--frames", "0:20"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(contains(run.err, "couldn't write glTF file '" + dir.file("b.glb") + "': No space left on device"))
        << run.err;
    EXPECT_EQ(readFileText(dir.file("a.glb")), "old scene\n");
    EXPECT_EQ(readFileText(dir.file("b.glb")), "old animation\n");
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"a.glb", "b.glb"}));
}

TEST(GltfPngExport, OutputsThatNameOneFileAreRefused) {
    const struct { std::vector<std::string> args; std::string error; } cases[] = {
        {{"--bmp", "a.x", "--png", "a.x"}, "--bmp and --png name the same file 'a.x'"},
        {{"--ray", "s.glb", "--gltf", "s.glb"}, "--ray and --gltf name the same file 's.glb'"},
        {{"--png", "f%d.png", "--bmp", "f%i.png", "--frames", "0:1"}, "--bmp and --png name the same files ('f0.png')"},
        {{"--png", "f%s.png", "--frames", "0:1"}, "bad value 'f%s.png' for --png: "},
        {{"--gltf", "out/"}, "bad value 'out/' for --gltf: it names no file"},
    };
    for (const auto& c : cases) {
        const ParsedArguments parsed = parseExportArguments(c.args);
        EXPECT_FALSE(parsed.ok) << c.error;
        EXPECT_EQ(parsed.error.compare(0, c.error.size(), c.error), 0) << parsed.error;
    }
    // A glTF name is used as given with --frames: it is one file.
    const ParsedArguments animation = parseExportArguments({"--gltf", "100%.glb", "--frames", "0:1"});
    EXPECT_TRUE(animation.ok) << animation.error;
}
