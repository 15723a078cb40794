// The glTF writer on recordings made by hand: a joint placed by a scale that
// shears after a turn (not a translation, rotation and scale) becomes two
// nodes that compose to it, still and animated; a piece whose sizes change
// is one mesh that each frame's placement reshapes, vertex for vertex; a
// moving camera is sampled; frames that differ in their pieces, and times
// that do not increase, are refused; the file is written whole or not at all.
#include "draw/GltfFile.h"
#include "draw/PieceMesh.h"
#include "image/Png.h"
#include "math/Trs.h"
#include "support/GltfRead.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <cmath>

namespace {

Matrix4 identity() { return Matrix4(); }
Matrix4 scaling(double x, double y, double z) { return Matrix4::scaling(x, y, z); }
Matrix4 turnZ(double degrees) { return Matrix4::rotation(degrees, 0, 0, 1); }
Matrix4 moving(double x, double y, double z) { return Matrix4::translation(x, y, z); }

// The largest difference between a node's world matrix read back from the
// file and the placement it should have.
double maxDifference(const GltfMatrix& read, const Matrix4& expected) {
    return ::maxDifference(read, toMatrix(expected.m));
}

// One joint "Sheared" at `joint`, with a triangle under it placed `piece`
// further on, and a sphere at the root.
SceneRecording recording(const Matrix4& joint, const Matrix4& piece) {
    SceneRecording r;
    RecordedJoint j;
    j.name = "Sheared";
    j.matrix = joint;
    r.joints.push_back(j);
    RecordedPiece fin;
    fin.shape = PieceShape::Triangle;
    const double points[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::copy(points, points + 9, fin.size);
    fin.joint = 0;
    fin.matrix = joint * piece;
    const float colour[4] = {0.5f, 0.5f, 0.0f, 1.0f};
    std::copy(colour, colour + 4, fin.diffuse);
    std::copy(colour, colour + 4, fin.ambient);
    r.pieces.push_back(fin);
    RecordedPiece ball = fin;
    ball.shape = PieceShape::Sphere;
    ball.size[0] = 0.5;
    ball.joint = -1;
    ball.matrix = moving(3, 0, 0);
    r.pieces.push_back(ball);
    return r;
}

GltfScene sceneOf(std::vector<SceneRecording> frames) {
    GltfScene scene;
    scene.frames = std::move(frames);
    for (size_t i = 0; i < scene.frames.size() && scene.frames.size() > 1; ++i) scene.times.push_back(i / 40.0);
    scene.divisions = 8;
    const Matrix4 eye = moving(0, 0, 20);
    std::copy(eye.m, eye.m + 16, scene.camera.world);
    scene.camera.yfov = 0.5;
    scene.camera.aspect = 1.2;
    scene.camera.znear = 1;
    scene.camera.zfar = 100;
    return scene;
}

}  // namespace

TEST(GltfFile, APlacementThatShearsBecomesTwoNodesThatComposeToIt) {
    // A scale across a turned frame: no translation, rotation and scale makes it.
    const Matrix4 joint = moving(1, 2, 3) * scaling(1, 2, 0.5) * turnZ(30);
    Trs trs;
    ASSERT_FALSE(decomposeTrs(joint, trs));
    const Matrix4 piece = moving(0.5, 0, 0) * turnZ(10);
    std::string glb, problem;
    ASSERT_TRUE(buildGlb(sceneOf({recording(joint, piece)}), glb, problem)) << problem;
    tinygltf::Model model;
    ASSERT_TRUE(readGlbBytes(glb, model));

    const int outer = findNode(model, "Sheared"), inner = findNode(model, "Sheared (turn)");
    ASSERT_GE(outer, 0);
    ASSERT_GE(inner, 0);
    EXPECT_EQ(nodeParents(model)[static_cast<size_t>(inner)], outer);
    EXPECT_LT(maxDifference(nodeWorld(model, inner), joint), 1e-12);
    const int fin = findNode(model, "triangle 000");
    EXPECT_EQ(nodeParents(model)[static_cast<size_t>(fin)], inner);
    EXPECT_LT(maxDifference(nodeWorld(model, fin), joint * piece), 1e-12);
    EXPECT_LT(maxDifference(nodeWorld(model, findNode(model, "sphere 001")), moving(3, 0, 0)), 1e-12);
}

TEST(GltfFile, AShearingPlacementThatMovesIsSampledOnBothNodes) {
    std::vector<SceneRecording> frames;
    std::vector<Matrix4> joints;
    for (int f = 0; f < 5; ++f) {
        joints.push_back(moving(f * 0.1, 0, 0) * scaling(1, 2 + f * 0.25, 0.5) * turnZ(30 + 7 * f));
        frames.push_back(recording(joints.back(), moving(0.5, 0, 0)));
    }
    std::string glb, problem;
    ASSERT_TRUE(buildGlb(sceneOf(frames), glb, problem)) << problem;
    tinygltf::Model model;
    ASSERT_TRUE(readGlbBytes(glb, model));
    ASSERT_EQ(model.animations.size(), 1u);
    const int fin = findNode(model, "triangle 000");
    for (int f = 0; f < 5; ++f)
        EXPECT_LT(maxDifference(nodeWorld(model, fin, f), joints[static_cast<size_t>(f)] * moving(0.5, 0, 0)), 1e-6)
            << "frame " << f;
}

TEST(GltfFile, FramesThatDifferInTheirPiecesOrTimesAreRefused) {
    const SceneRecording one = recording(identity(), identity());
    SceneRecording fewer = one;
    fewer.pieces.pop_back();
    // A cylinder whose taper changes: no placement of one mesh shows both.
    SceneRecording cone = one;
    cone.pieces[1].shape = PieceShape::Cylinder;
    cone.pieces[1].size[0] = 1, cone.pieces[1].size[1] = 0.5, cone.pieces[1].size[2] = 0.25;
    SceneRecording steeper = cone;
    steeper.pieces[1].size[2] = 0.125;
    std::string glb, problem;
    EXPECT_FALSE(buildGlb(sceneOf({one, fewer}), glb, problem));
    EXPECT_EQ(problem, "the scene's joints or pieces differ between frames of the animation");
    EXPECT_FALSE(buildGlb(sceneOf({cone, steeper}), glb, problem));
    EXPECT_EQ(problem, "the scene's joints or pieces differ between frames of the animation");
    GltfScene oneCamera = sceneOf({one, one});
    oneCamera.cameraPlacements = {identity()};
    EXPECT_FALSE(buildGlb(oneCamera, glb, problem));
    EXPECT_EQ(problem, "one camera placement per frame is needed");
    GltfScene backwards = sceneOf({one, one});
    backwards.times = {1.0, 0.5};
    EXPECT_FALSE(buildGlb(backwards, glb, problem));
    EXPECT_EQ(problem, "the frames' times do not increase");
    EXPECT_FALSE(buildGlb(sceneOf({}), glb, problem));
    EXPECT_TRUE(glb.empty());
}

TEST(GltfFile, NumbersThatAreNotFiniteAreRefused) {
    // glTF's JSON has no infinity: an overflowing pose cannot be written.
    Matrix4 far = moving(1e39, 0, 0);
    far.m[12] = far.m[12] * 1e300 * 1e300;  // infinity
    std::string glb, problem;
    int error = 0;
    EXPECT_FALSE(buildGlb(sceneOf({recording(far, identity())}), glb, problem, &error));
    EXPECT_EQ(error, EDOM);
    SceneRecording huge = recording(identity(), identity());
    huge.pieces[1].size[0] = 1e300;  // a sphere whose vertices overflow single precision
    EXPECT_FALSE(buildGlb(sceneOf({huge}), glb, problem, &error));
    EXPECT_EQ(error, EDOM);
    EXPECT_TRUE(buildGlb(sceneOf({recording(identity(), identity())}), glb, problem, &error)) << problem;
    EXPECT_EQ(error, 0);
}

TEST(GltfFile, AFailedWriteLeavesTheFileThatWasThere) {
    TempDir dir;
    const std::string path = dir.file("kept.glb");
    ASSERT_TRUE(writeFileText(path, "an older file"));
    // Cleared so that the value checked below can only come from writeGlb.
    errno = 0;
    EXPECT_FALSE(writeGlb(sceneOf({}), path.c_str()));  // nothing recorded
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(readFileText(path), "an older file");
    // On Linux every write to /dev/full fails with ENOSPC, which imitates a full disk.
    EXPECT_FALSE(writeGlb(sceneOf({recording(identity(), identity())}), "/dev/full"));
    EXPECT_EQ(errno, ENOSPC);
    ASSERT_TRUE(writeGlb(sceneOf({recording(identity(), identity())}), path.c_str()));
    // A binary glTF file starts with these four letters, so the older text has been replaced.
    EXPECT_EQ(readFileText(path).compare(0, 4, "glTF"), 0);
    // Neither the refused write nor the successful one left a temporary file beside the target.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"kept.glb"});
}

namespace {

// A recording of one bear-textured sphere and one fish-textured cylinder.
SceneRecording texturedRecording() {
    SceneRecording r = recording(identity(), identity());
    r.pieces[1].texture = PieceTexture::Bear;  // the sphere
    RecordedPiece cylinder = r.pieces[1];
    cylinder.shape = PieceShape::Cylinder;
    cylinder.size[0] = 1;
    cylinder.size[1] = 0.5;
    cylinder.size[2] = 0.25;
    cylinder.texture = PieceTexture::Fish;
    r.pieces.push_back(cylinder);
    return r;
}

// A small image of one colour.
TextureImage plainImage(const char* fileName, unsigned char red) {
    TextureImage image;
    image.fileName = fileName;
    image.width = 2;
    image.height = 3;
    for (int i = 0; i < image.width * image.height; ++i) image.pixels.insert(image.pixels.end(), {red, 10, 20});
    return image;
}

std::string embeddedImage(const tinygltf::Model& model, const std::string& name) {
    for (const tinygltf::Image& image : model.images) {
        if (image.name != name) continue;
        const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(image.bufferView)];
        const auto& bytes = model.buffers[static_cast<size_t>(view.buffer)].data;
        return std::string(bytes.begin() + static_cast<long>(view.byteOffset),
                           bytes.begin() + static_cast<long>(view.byteOffset + view.byteLength));
    }
    return "";
}

bool textured(const tinygltf::Model& model, const std::string& nodeName) {
    const tinygltf::Node& node = model.nodes[static_cast<size_t>(findNode(model, nodeName))];
    const tinygltf::Primitive& primitive = model.meshes[static_cast<size_t>(node.mesh)].primitives[0];
    const tinygltf::Material& material = model.materials[static_cast<size_t>(primitive.material)];
    return material.pbrMetallicRoughness.baseColorTexture.index >= 0 && primitive.attributes.count("TEXCOORD_0") == 1;
}

}  // namespace

TEST(GltfFile, TexturesAreTheImagesGivenWithTheSceneEmbeddedAsPng) {
    // The test's folder holds the real bear.bmp and fish.bmp: the file must
    // carry the images given, not what is on disk.
    GltfScene scene = sceneOf({texturedRecording()});
    scene.images = {plainImage("bear.bmp", 200), plainImage("fish.bmp", 90)};
    std::string glb, problem;
    ASSERT_TRUE(buildGlb(scene, glb, problem)) << problem;
    tinygltf::Model model;
    ASSERT_TRUE(readGlbBytes(glb, model));
    ASSERT_EQ(model.images.size(), 2u);
    for (const TextureImage& given : scene.images) {
        std::vector<unsigned char> png;
        ASSERT_TRUE(encodePNG(given.width, given.height, given.pixels.data(), png));
        EXPECT_EQ(embeddedImage(model, given.fileName), std::string(png.begin(), png.end())) << given.fileName;
    }
    EXPECT_TRUE(textured(model, "sphere 001"));
    EXPECT_TRUE(textured(model, "cylinder 002"));
}

TEST(GltfFile, AnImageNotGivenOrUnreadLeavesItsPiecesUntextured) {
    GltfScene scene = sceneOf({texturedRecording()});
    TextureImage unread;  // an image that could not be read: no pixels
    unread.fileName = "fish.bmp";
    scene.images = {plainImage("bear.bmp", 200), unread};
    std::string glb, problem;
    ASSERT_TRUE(buildGlb(scene, glb, problem)) << problem;
    tinygltf::Model model;
    ASSERT_TRUE(readGlbBytes(glb, model));
    EXPECT_EQ(model.images.size(), 1u);
    EXPECT_TRUE(textured(model, "sphere 001"));
    EXPECT_FALSE(textured(model, "cylinder 002"));
    scene.images.clear();
    ASSERT_TRUE(buildGlb(scene, glb, problem)) << problem;
    tinygltf::Model none;
    ASSERT_TRUE(readGlbBytes(glb, none));
    EXPECT_TRUE(none.images.empty());
    EXPECT_FALSE(textured(none, "sphere 001"));
}

TEST(GltfFile, NumbersThatSinglePrecisionCannotHoldAreRefused) {
    // Finite in double, but glTF's readers read floats: 1e39 would be infinity.
    std::string glb, problem;
    int error = 0;
    EXPECT_FALSE(buildGlb(sceneOf({recording(moving(1e39, 0, 0), identity())}), glb, problem, &error));
    EXPECT_EQ(error, EDOM);
    EXPECT_TRUE(buildGlb(sceneOf({recording(moving(3e38, 0, 0), identity())}), glb, problem, &error)) << problem;
}

TEST(GltfFile, OnlyThePartsOfAPlacementThatMoveAreAnimated) {
    // A joint that only turns: one rotation channel for it, none for its
    // translation or scale, none for the pieces that stand still.
    std::vector<SceneRecording> frames;
    for (int f = 0; f < 4; ++f) frames.push_back(recording(moving(1, 2, 3) * turnZ(10.0 * f), identity()));
    std::string glb, problem;
    ASSERT_TRUE(buildGlb(sceneOf(frames), glb, problem)) << problem;
    tinygltf::Model model;
    ASSERT_TRUE(readGlbBytes(glb, model));
    ASSERT_EQ(model.animations.size(), 1u);
    const auto& channels = model.animations[0].channels;
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].target_node, findNode(model, "Sheared"));
    EXPECT_EQ(channels[0].target_path, "rotation");
}

namespace {

// A piece's vertices as the file shows them at sample `sample`: its mesh's
// positions through its node's world matrix (the inner node's when split).
std::vector<Vector3> shownVertices(const tinygltf::Model& model, const std::string& name, int sample) {
    int node = findNode(model, name);
    if (model.nodes.at(static_cast<size_t>(node)).mesh < 0) node = findNode(model, name + " (turn)");
    const tinygltf::Node& n = model.nodes.at(static_cast<size_t>(node));
    const tinygltf::Mesh& mesh = model.meshes.at(static_cast<size_t>(n.mesh));
    const std::vector<float> positions = accessorFloats(model, mesh.primitives.at(0).attributes.at("POSITION"));
    const GltfMatrix world = nodeWorld(model, node, sample);
    const Matrix4 m = Matrix4::fromColumnMajor(world.data());
    std::vector<Vector3> shown;
    for (size_t i = 0; i + 2 < positions.size(); i += 3)
        shown.push_back(m.transformPoint(Vector3(positions[i], positions[i + 1], positions[i + 2])));
    return shown;
}

// The vertices the piece has when drawn at `size` and placed by `placement`.
std::vector<Vector3> drawnVertices(PieceShape shape, const double* size, const Matrix4& placement) {
    const PieceMesh mesh = pieceMesh(shape, size, 8);
    std::vector<Vector3> drawn;
    for (size_t i = 0; i + 2 < mesh.positions.size(); i += 3)
        drawn.push_back(placement.transformPoint(Vector3(mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2])));
    return drawn;
}

double largestDistance(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    if (a.size() != b.size()) return 1e300;
    double worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, length(a[i] - b[i]));
    return worst;
}

}  // namespace

TEST(GltfFile, APieceWhoseSizesChangeIsOneMeshThatEachFramesPlacementReshapes) {
    // The fin's corners move (a fin angle keyed), the ball grows (a size
    // keyed), and a cylinder gets longer and wider in one ratio (a segment's
    // size): each frame's vertices are those the view draws at its sizes.
    std::vector<SceneRecording> frames;
    for (int f = 0; f < 4; ++f) {
        SceneRecording r = recording(moving(0, f * 0.5, 0) * turnZ(20.0 * f), moving(0.5, 0, 0));
        const double corners[9] = {0, 0, 0, 1 + 0.25 * f, 0.5 * f, 0, 0.2 * f, 1, -0.3 * f};
        std::copy(corners, corners + 9, r.pieces[0].size);
        r.pieces[1].size[0] = 0.5 + 0.25 * f;
        RecordedPiece segment = r.pieces[1];
        segment.shape = PieceShape::Cylinder;
        segment.size[0] = 1 + f, segment.size[1] = 0.5 * (1 + 0.1 * f), segment.size[2] = 0.25 * (1 + 0.1 * f);
        segment.matrix = moving(-2, 0, 0) * turnZ(-15.0 * f);
        r.pieces.push_back(segment);
        frames.push_back(r);
    }
    std::string glb, problem;
    ASSERT_TRUE(buildGlb(sceneOf(frames), glb, problem)) << problem;
    tinygltf::Model model;
    ASSERT_TRUE(readGlbBytes(glb, model));
    EXPECT_EQ(model.meshes.size(), 3u);  // one mesh each, whatever their sizes
    const char* const names[3] = {"triangle 000", "sphere 001", "cylinder 002"};
    for (int f = 0; f < 4; ++f)
        for (size_t p = 0; p < 3; ++p) {
            const RecordedPiece& piece = frames[static_cast<size_t>(f)].pieces[p];
            EXPECT_LT(largestDistance(shownVertices(model, names[p], f), drawnVertices(piece.shape, piece.size, piece.matrix)),
                      1e-5)
                << names[p] << " at frame " << f;
        }
}

TEST(GltfFile, APieceKeyedToNoSizeShowsNothingInThatFrame) {
    std::vector<SceneRecording> frames(3, recording(identity(), identity()));
    frames[1].pieces[1].size[0] = 0;  // the ball
    frames[2].pieces[1].size[0] = 1;
    std::string glb, problem;
    ASSERT_TRUE(buildGlb(sceneOf(frames), glb, problem)) << problem;
    tinygltf::Model model;
    ASSERT_TRUE(readGlbBytes(glb, model));
    for (const Vector3& v : shownVertices(model, "sphere 001", 1)) EXPECT_LT(length(v - Vector3(3, 0, 0)), 1e-12);
    EXPECT_LT(largestDistance(shownVertices(model, "sphere 001", 0), drawnVertices(PieceShape::Sphere, frames[0].pieces[1].size,
                                                                                   moving(3, 0, 0))),
              1e-5);
}

TEST(GltfFile, AMovingCameraIsSampledAndAStillOneIsNot) {
    std::vector<SceneRecording> frames(3, recording(identity(), identity()));
    GltfScene scene = sceneOf(frames);
    std::vector<Matrix4> cameras;
    for (int f = 0; f < 3; ++f)
        cameras.push_back(moving(0, f, 20 - 2 * f) * Matrix4::rotation(25.0 * f, 0, 1, 0) *
                          Matrix4::rotation(-10.0 * f, 1, 0, 0));
    std::copy(cameras[0].m, cameras[0].m + 16, scene.camera.world);
    scene.cameraPlacements = cameras;
    std::string glb, problem;
    ASSERT_TRUE(buildGlb(scene, glb, problem)) << problem;
    tinygltf::Model model;
    ASSERT_TRUE(readGlbBytes(glb, model));
    const int camera = findNode(model, "Camera");
    for (int f = 0; f < 3; ++f)
        EXPECT_LT(maxDifference(nodeWorld(model, camera, f), cameras[static_cast<size_t>(f)]), 1e-6) << "frame " << f;

    scene.cameraPlacements.assign(3, cameras[0]);  // it stays: no channel of its own
    ASSERT_TRUE(buildGlb(scene, glb, problem)) << problem;
    tinygltf::Model still;
    ASSERT_TRUE(readGlbBytes(glb, still));
    EXPECT_TRUE(still.animations.empty());
}
