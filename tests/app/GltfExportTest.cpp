// The glTF scene read back with tinygltf, against what the view draws: a node
// for every joint of the figure with the pieces under their joints; every
// piece where the view draws it (its node's world matrix seen through the
// exported camera is the matrix the view draws it with); meshes, materials,
// textures, camera and lights as the view has them; the animation's samples
// reproducing each frame the view draws.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/FileCommands.h"
#include "draw/DrawState.h"
#include "draw/PieceMesh.h"
#include "draw/SceneRecording.h"
#include "model/AnimatedJoints.h"
#include "model/Animation.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/GltfRead.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"
#include "view/OrbitCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The file keeps the animation's samples (and the meshes) in single
// precision; the figure is about 12 units across.
constexpr double MatrixTolerance = 2e-4;

std::string pieceNodeName(const RecordedPiece& piece, size_t index) {
    char name[64];
    std::snprintf(name, sizeof name, "%s %03zu", pieceShapeName(piece.shape), index);
    return name;
}

class GltfExport : public ::testing::Test {
protected:
    void SetUp() override {
        windows = &showApplication();
        windows->view->animation.running = false;
    }

    // The pieces as the view draws them now: their matrices hold the
    // viewing transform.
    SceneRecording viewDraw() {
        SceneRecorder recorder;
        attachSceneSink(windows->view->sinks, &recorder);
        windows->view->make_current();
        windows->view->draw();
        detachSceneSink(windows->view->sinks, &recorder);
        return recorder.take();
    }

    void setAnimationFrame(int frame) {
        ArmatonApplication& app = ArmatonApplication::instance();
        Pose pose = app.currentPose();
        pose.controls[AnimateFrame] = animateValueForFrame(frame);
        app.applyPose(pose);
        windows->view->animation.running = false;
    }

    // The pose of an animation frame, as the view shows it.
    Pose poseOfFrame(int frame) {
        setAnimationFrame(frame);
        return ArmatonApplication::instance().currentPose();
    }

    double viewAspect() const { return static_cast<double>(windows->view->w()) / windows->view->h(); }

    // Every piece of `drawn` has its node, and the node's world matrix seen
    // through the file's camera is the matrix the view drew the piece with.
    void expectPiecesWhereTheViewDrawsThem(const tinygltf::Model& model, const SceneRecording& drawn, int sample) {
        const int camera = findNode(model, "Camera");
        ASSERT_GE(camera, 0);
        const GltfMatrix viewing = invertRigid(nodeWorld(model, camera));
        double worst = 0;
        for (size_t p = 0; p < drawn.pieces.size(); ++p) {
            const int node = findNode(model, pieceNodeName(drawn.pieces[p], p));
            ASSERT_GE(node, 0) << pieceNodeName(drawn.pieces[p], p);
            const GltfMatrix seen = multiply(viewing, nodeWorld(model, node, sample));
            const double d = maxDifference(seen, toMatrix(drawn.pieces[p].matrix.m));
            EXPECT_LT(d, MatrixTolerance) << pieceNodeName(drawn.pieces[p], p) << " at sample " << sample;
            worst = std::max(worst, d);
        }
        RecordProperty("worst_matrix_difference_sample_" + std::to_string(sample), std::to_string(worst));
    }

    ArmatonWindows* windows = nullptr;
    TempDir dir;
};

}  // namespace

TEST_F(GltfExport, EveryPieceIsUnderItsJointWhereTheViewDrawsIt) {
    // A pose away from the start: camera turned and moved, limbs bent.
    ArmatonApplication& app = ArmatonApplication::instance();
    Pose pose = app.currentPose();
    pose.controls[LeftUpperArmFront] = 40;
    pose.controls[RightLowerLegFront] = -30;
    pose.controls[NeckTwistAngle] = 25;
    pose.controls[FishRotateY] = 60;
    pose.camera.elevation = 0.5f;
    pose.camera.azimuth = 2.2f;
    pose.camera.dolly = -26;
    pose.camera.lookAt[0] = 1.5f;
    app.applyPose(pose);

    const std::string path = dir.file("pose.glb");
    ASSERT_TRUE(writeGltfFile(*windows->view, path.c_str(), High).written());
    tinygltf::Model model;
    ASSERT_TRUE(readGlb(path, model));
    const SceneRecording drawn = viewDraw();
    ASSERT_EQ(drawn.pieces.size(), 67u);
    expectPiecesWhereTheViewDrawsThem(model, drawn, -1);

    // The joints' tree: each joint's node under its parent joint's, and each
    // piece's node under its joint's.
    const std::vector<int> parents = nodeParents(model);
    const std::map<std::string, std::string> parentOf = {
        {"Body", "Bear"},           {"UpperBody", "Body"},       {"Head", "UpperBody"},
        {"LeftEar", "Head"},        {"RightEye", "Head"},        {"LeftShoulder", "UpperBody"},
        {"LeftElbow", "LeftShoulder"}, {"RightHip", "Body"},     {"RightKnee", "RightHip"},
        {"RightAnkle", "RightKnee"}, {"FishTail1", "Fish"},      {"FishHead2", "FishHead1"}};
    for (const auto& [child, parent] : parentOf) {
        const int node = findNode(model, child);
        ASSERT_GE(node, 0) << child;
        ASSERT_GE(parents[static_cast<size_t>(node)], 0) << child;
        EXPECT_EQ(model.nodes[static_cast<size_t>(parents[static_cast<size_t>(node)])].name, parent) << child;
    }
    const int head = findNode(model, "Head");
    const int paw = findNode(model, "sphere 020");  // the left paw
    ASSERT_GE(paw, 0);
    EXPECT_EQ(model.nodes[static_cast<size_t>(parents[static_cast<size_t>(paw)])].name, "LeftElbow");
    EXPECT_EQ(parents[static_cast<size_t>(findNode(model, "sphere 004"))], head);  // the head itself
    EXPECT_TRUE(model.animations.empty());
}

TEST_F(GltfExport, MeshesMaterialsAndTexturesAreTheViews) {
    windows->view->drawState().quality = Low;  // the file's tessellation comes from the argument, not the View menu
    const std::string path = dir.file("start.glb");
    ASSERT_TRUE(writeGltfFile(*windows->view, path.c_str(), Medium).written());
    tinygltf::Model model;
    ASSERT_TRUE(readGlb(path, model));
    const SceneRecording drawn = viewDraw();

    std::map<int, int> useOfMesh;
    for (size_t p = 0; p < drawn.pieces.size(); ++p) {
        const RecordedPiece& piece = drawn.pieces[p];
        const tinygltf::Node& node = model.nodes[static_cast<size_t>(findNode(model, pieceNodeName(piece, p)))];
        ASSERT_GE(node.mesh, 0) << p;
        ++useOfMesh[node.mesh];
        const tinygltf::Primitive& primitive = model.meshes[static_cast<size_t>(node.mesh)].primitives.at(0);
        const PieceMesh mesh = pieceMesh(piece.shape, piece.size, 20);  // Medium
        EXPECT_EQ(model.accessors[static_cast<size_t>(primitive.attributes.at("POSITION"))].count, mesh.vertexCount()) << p;
        EXPECT_EQ(model.accessors[static_cast<size_t>(primitive.indices)].count, mesh.indices.size()) << p;
        const tinygltf::Material& material = model.materials.at(static_cast<size_t>(primitive.material));
        const auto& pbr = material.pbrMetallicRoughness;
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(pbr.baseColorFactor[static_cast<size_t>(i)], piece.diffuse[i]) << p;
        EXPECT_EQ(pbr.baseColorFactor[3], 1.0);
        EXPECT_EQ(pbr.metallicFactor, 0.0);
        EXPECT_EQ(pbr.roughnessFactor, 1.0);
        EXPECT_TRUE(material.doubleSided);
        if (piece.texture == PieceTexture::None) {
            EXPECT_LT(pbr.baseColorTexture.index, 0) << p;
            EXPECT_EQ(primitive.attributes.count("TEXCOORD_0"), 0u) << p;
            continue;
        }
        ASSERT_GE(pbr.baseColorTexture.index, 0) << p;
        EXPECT_EQ(primitive.attributes.count("TEXCOORD_0"), 1u) << p;
        const tinygltf::Texture& texture = model.textures.at(static_cast<size_t>(pbr.baseColorTexture.index));
        EXPECT_EQ(model.images.at(static_cast<size_t>(texture.source)).name, textureFileName(piece.texture)) << p;
        // glTF's v runs down from the image's top row: v = 1 - t
        const std::vector<float> uv = accessorFloats(model, primitive.attributes.at("TEXCOORD_0"));
        ASSERT_EQ(uv.size(), mesh.texcoords.size());
        for (size_t i = 0; i < uv.size(); i += 2) {
            EXPECT_EQ(uv[i], mesh.texcoords[i]);
            EXPECT_FLOAT_EQ(uv[i + 1], 1.0f - mesh.texcoords[i + 1]);
        }
    }
    // Pieces of one shape, size and colour share a mesh (the two nose spheres, the paws...)
    EXPECT_LT(model.meshes.size(), drawn.pieces.size());
    EXPECT_EQ(useOfMesh.size(), model.meshes.size());

    // Both images, as PNG, with the view's sampler.
    ASSERT_EQ(model.images.size(), 2u);
    for (const tinygltf::Image& image : model.images) EXPECT_EQ(image.mimeType, "image/png");
    ASSERT_EQ(model.samplers.size(), 1u);
    EXPECT_EQ(model.samplers[0].magFilter, TINYGLTF_TEXTURE_FILTER_LINEAR);
    EXPECT_EQ(model.samplers[0].minFilter, TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(model.samplers[0].wrapS, TINYGLTF_TEXTURE_WRAP_REPEAT);
}

TEST_F(GltfExport, CameraAndLightsAreTheViews) {
    const std::string path = dir.file("start.glb");
    ASSERT_TRUE(writeGltfFile(*windows->view, path.c_str(), Poor).written());
    tinygltf::Model model;
    ASSERT_TRUE(readGlb(path, model));

    ASSERT_EQ(model.cameras.size(), 1u);
    EXPECT_EQ(model.cameras[0].type, "perspective");
    EXPECT_NEAR(model.cameras[0].perspective.yfov, 30.0 * 3.14159265358979 / 180.0, 1e-12);
    EXPECT_NEAR(model.cameras[0].perspective.aspectRatio, 340.0 / 296.0, 1e-12);
    EXPECT_EQ(model.cameras[0].perspective.znear, 1.0);
    EXPECT_EQ(model.cameras[0].perspective.zfar, 100.0);
    // At the orbit camera's eye.
    const GltfMatrix camera = nodeWorld(model, findNode(model, "Camera"));
    const Vec3 eye = windows->view->camera->getPosition();
    EXPECT_NEAR(camera[12], eye.x, 1e-5);
    EXPECT_NEAR(camera[13], eye.y, 1e-5);
    EXPECT_NEAR(camera[14], eye.z, 1e-5);

    EXPECT_EQ(model.extensionsUsed, std::vector<std::string>{"KHR_lights_punctual"});
    ASSERT_EQ(model.lights.size(), 2u);
    const float* positions[2] = {ArmatonView::light0Position, ArmatonView::light1Position};
    for (int i = 0; i < 2; ++i) {
        const tinygltf::Light& light = model.lights[static_cast<size_t>(i)];
        EXPECT_EQ(light.type, "directional");
        EXPECT_EQ(light.color, (std::vector<double>{1, 1, 1}));
        const int node = findNode(model, "Light " + std::to_string(i));
        ASSERT_GE(node, 0);
        EXPECT_EQ(model.nodes[static_cast<size_t>(node)].extensions.at("KHR_lights_punctual").Get("light").GetNumberAsInt(), i);
        // It shines down its -z, away from where GL's light is placed.
        const GltfMatrix world = nodeWorld(model, node);
        const float* p = positions[i];
        const double length = std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(-world[static_cast<size_t>(8 + k)], -p[k] / length, 1e-9) << i;
    }
}

TEST_F(GltfExport, AnimationSamplesAreTheFramesTheViewDraws) {
    const std::vector<int> frames = {0, 1, 7, 30, 133, 250};
    const std::string path = dir.file("walk.glb");
    int framesDone = 0;
    const CommandResult result = writeGltfAnimation(
        frames, [&](int frame) { return poseOfFrame(frame); }, viewAspect(), path.c_str(), Poor,
        [&] { ++framesDone; });
    ASSERT_TRUE(result.written());
    EXPECT_EQ(framesDone, 6);
    tinygltf::Model model;
    ASSERT_TRUE(readGlb(path, model));
    ASSERT_EQ(model.animations.size(), 1u);
    const tinygltf::Animation& animation = model.animations[0];
    ASSERT_FALSE(animation.samplers.empty());
    const std::vector<float> times = accessorFloats(model, animation.samplers[0].input);
    ASSERT_EQ(times.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_FLOAT_EQ(times[i], frames[i] / 40.0f);  // 40 frames a second

    // Only joints move: every channel drives a joint's node, never a piece's.
    std::map<std::string, int> animatedJoints;
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
        const std::string& name = model.nodes[static_cast<size_t>(channel.target_node)].name;
        EXPECT_EQ(name.find(' '), std::string::npos) << name << " " << channel.target_path;
        EXPECT_EQ(animation.samplers[static_cast<size_t>(channel.sampler)].interpolation, "LINEAR");
        ++animatedJoints[name];
    }
    for (const char* joint : {"UpperBody", "LeftShoulder", "RightShoulder", "LeftHip", "RightHip", "LeftKnee",
                              "RightKnee", "FishHead1", "FishTail1"})
        EXPECT_EQ(animatedJoints.count(joint), 1u) << joint;

    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(frames[i]));
        setAnimationFrame(frames[i]);
        expectPiecesWhereTheViewDrawsThem(model, viewDraw(), static_cast<int>(i));
    }
}

TEST_F(GltfExport, APoseWhoseFileCannotBeMadeIsReportedWithNothingWritten) {
    const std::string missing = dir.file("no/such/folder/a.glb");
    const CommandResult result = writeGltfFile(*windows->view, missing.c_str(), High);
    EXPECT_EQ(result.status, CommandResult::Status::NotCreated);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_TRUE(listFolder(dir.path()).empty());
    int framesDone = 0;
    const CommandResult animation = writeGltfAnimation(
        {0, 1}, [&](int frame) { return poseOfFrame(frame); }, viewAspect(), missing.c_str(), High,
        [&] { ++framesDone; });
    EXPECT_EQ(animation.status, CommandResult::Status::NotCreated);
    EXPECT_EQ(framesDone, 0);  // known before any frame is drawn
}
