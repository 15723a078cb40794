// The glTF writer on recordings made by hand: a joint placed by a scale that
// shears after a turn (not a translation, rotation and scale) becomes two
// nodes that compose to it, still and animated; frames that differ in their
// pieces, and times that do not increase, are refused; the file is written
// whole or not at all.
#include "draw/GltfFile.h"
#include "support/GltfRead.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

namespace {

// Column-major matrices.
Matrix4 identity() {
    // Empty braces zero all sixteen elements, so only the diagonal has to be set.
    Matrix4 m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    return m;
}

Matrix4 scaling(double x, double y, double z) {
    Matrix4 m = identity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

// A counter-clockwise turn about z: turnZ(90) puts cos = 0 and sin = 1 in the first column, so the
// x axis lands on (0, 1, 0).
Matrix4 turnZ(double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180;
    Matrix4 m = identity();
    m[0] = std::cos(a);
    m[1] = std::sin(a);
    m[4] = -std::sin(a);
    m[5] = std::cos(a);
    return m;
}

// The offset goes in the last column, which in column-major order is elements 12 to 14.
Matrix4 moving(double x, double y, double z) {
    Matrix4 m = identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// One joint "Sheared" at `joint`, with a triangle under it placed `piece`
// further on, and a sphere at the root.
SceneRecording recording(const Matrix4& joint, const Matrix4& piece) {
    SceneRecording r;
    RecordedJoint j;
    j.name = "Sheared";
    std::copy(joint.begin(), joint.end(), j.matrix);
    r.joints.push_back(j);
    RecordedPiece fin;
    fin.shape = PieceShape::Triangle;
    const double points[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::copy(points, points + 9, fin.size);
    // Indexes r.joints, where the one joint was just pushed.
    fin.joint = 0;
    // A piece's matrix is recorded in world coordinates, not relative to its joint, so the writer
    // has to take the joint's placement out again when it hangs the piece under the joint's node.
    const Matrix4 world = multiply(joint, piece);
    std::copy(world.begin(), world.end(), fin.matrix);
    const float colour[4] = {0.5f, 0.5f, 0.0f, 1.0f};
    std::copy(colour, colour + 4, fin.diffuse);
    std::copy(colour, colour + 4, fin.ambient);
    r.pieces.push_back(fin);
    // The copy keeps the colours and the rest of the size array; just the shape, the first size
    // (the radius), the joint and the matrix are changed for the sphere.
    RecordedPiece ball = fin;
    ball.shape = PieceShape::Sphere;
    ball.size[0] = 0.5;
    // -1 stands for no joint.
    ball.joint = -1;
    const Matrix4 at = moving(3, 0, 0);
    std::copy(at.begin(), at.end(), ball.matrix);
    r.pieces.push_back(ball);
    return r;
}

// Wraps recordings in a scene with a fixed camera and tessellation, so that the tests differ only
// in their frames.
GltfScene sceneOf(std::vector<SceneRecording> frames) {
    GltfScene scene;
    scene.frames = std::move(frames);
    // Times are given only to a scene of several frames: two frames get 0 and 0.025, while a
    // single frame leaves the list empty and the scene still.
    for (size_t i = 0; i < scene.frames.size() && scene.frames.size() > 1; ++i) scene.times.push_back(i / 40.0);
    scene.divisions = 8;
    const Matrix4 eye = moving(0, 0, 20);
    std::copy(eye.begin(), eye.end(), scene.camera.world);
    scene.camera.yfov = 0.5;
    scene.camera.aspect = 1.2;
    scene.camera.znear = 1;
    scene.camera.zfar = 100;
    return scene;
}

}  // namespace

TEST(GltfFile, APlacementThatShearsBecomesTwoNodesThatComposeToIt) {
    // A scale across a turned frame: no translation, rotation and scale makes it.
    const Matrix4 joint = multiply(moving(1, 2, 3), multiply(scaling(1, 2, 0.5), turnZ(30)));
    // The scale acts after the turn, so the first two columns become about (0.87, 1, 0) and (-0.5,
    // 1.73, 0). Their dot product is about 1.3 rather than 0, and axes that are not perpendicular
    // cannot come from a turn and a scale along its own axes. The refusal asserted next proves
    // that the test really reaches the two-node path.
    double t[3], q[4], s[3];
    ASSERT_FALSE(decomposePlacement(joint.data(), t, q, s));
    const Matrix4 piece = multiply(moving(0.5, 0, 0), turnZ(10));
    std::string glb, problem;
    ASSERT_TRUE(buildGlb(sceneOf({recording(joint, piece)}), glb, problem)) << problem;
    tinygltf::Model model;
    ASSERT_TRUE(readGlbBytes(glb, model));

    const int outer = findNode(model, "Sheared"), inner = findNode(model, "Sheared (turn)");
    ASSERT_GE(outer, 0);
    ASSERT_GE(inner, 0);
    EXPECT_EQ(nodeParents(model)[static_cast<size_t>(inner)], outer);
    EXPECT_LT(maxDifference(nodeWorld(model, inner), joint), 1e-12);
    // Piece nodes are named by shape and by position in the recording, so the triangle is 000 and
    // the sphere 001.
    const int fin = findNode(model, "triangle 000");
    // The piece must hang under the inner node; under the outer one it would miss the turn.
    EXPECT_EQ(nodeParents(model)[static_cast<size_t>(fin)], inner);
    EXPECT_LT(maxDifference(nodeWorld(model, fin), multiply(joint, piece)), 1e-12);
    EXPECT_LT(maxDifference(nodeWorld(model, findNode(model, "sphere 001")), moving(3, 0, 0)), 1e-12);
}

TEST(GltfFile, AShearingPlacementThatMovesIsSampledOnBothNodes) {
    std::vector<SceneRecording> frames;
    std::vector<Matrix4> joints;
    for (int f = 0; f < 5; ++f) {
        // Translation, scale and turn all change: frame 0 has y scale 2 and 30 degrees, frame 4
        // has y scale 3 and 58 degrees. A node left unsampled would therefore show up as a wrong
        // placement.
        joints.push_back(multiply(moving(f * 0.1, 0, 0), multiply(scaling(1, 2 + f * 0.25, 0.5), turnZ(30 + 7 * f))));
        frames.push_back(recording(joints.back(), moving(0.5, 0, 0)));
    }
    std::string glb, problem;
    ASSERT_TRUE(buildGlb(sceneOf(frames), glb, problem)) << problem;
    tinygltf::Model model;
    ASSERT_TRUE(readGlbBytes(glb, model));
    ASSERT_EQ(model.animations.size(), 1u);
    // The tolerance below is looser than for the still scene because glTF keeps animated
    // translations and scales as single-precision floats, while a still node's numbers are JSON
    // text.
    const int fin = findNode(model, "triangle 000");
    for (int f = 0; f < 5; ++f)
        EXPECT_LT(maxDifference(nodeWorld(model, fin, f), multiply(joints[static_cast<size_t>(f)], moving(0.5, 0, 0))), 1e-6)
            << "frame " << f;
}

TEST(GltfFile, FramesThatDifferInTheirPiecesOrTimesAreRefused) {
    const SceneRecording one = recording(identity(), identity());
    SceneRecording fewer = one;
    fewer.pieces.pop_back();
    SceneRecording bigger = one;
    // The same number of pieces and the same shapes, with only the sphere's radius changed from
    // 0.5, so comparing counts alone would not catch it.
    bigger.pieces[1].size[0] = 0.7;
    std::string glb, problem;
    EXPECT_FALSE(buildGlb(sceneOf({one, fewer}), glb, problem));
    EXPECT_EQ(problem, "the scene's joints or pieces differ between frames of the animation");
    EXPECT_FALSE(buildGlb(sceneOf({one, bigger}), glb, problem));
    GltfScene backwards = sceneOf({one, one});
    // Replaces the increasing times that sceneOf filled in.
    backwards.times = {1.0, 0.5};
    EXPECT_FALSE(buildGlb(backwards, glb, problem));
    EXPECT_EQ(problem, "the frames' times do not increase");
    EXPECT_FALSE(buildGlb(sceneOf({}), glb, problem));
    // The string began empty and every call above was refused, so a refusal hands back no partial
    // output.
    EXPECT_TRUE(glb.empty());
}

TEST(GltfFile, NumbersThatAreNotFiniteAreRefused) {
    // glTF's JSON has no infinity: an overflowing pose cannot be written.
    Matrix4 far = moving(1e39, 0, 0);
    // 1e39 still fits a double, but the first multiplication would give 1e339, beyond the double
    // range of about 1.8e308.
    far[12] = far[12] * 1e300 * 1e300;  // infinity
    std::string glb, problem;
    int error = 0;
    EXPECT_FALSE(buildGlb(sceneOf({recording(far, identity())}), glb, problem, &error));
    EXPECT_EQ(error, EDOM);
    SceneRecording huge = recording(identity(), identity());
    huge.pieces[1].size[0] = 1e300;  // a sphere whose vertices overflow single precision
    EXPECT_FALSE(buildGlb(sceneOf({huge}), glb, problem, &error));
    EXPECT_EQ(error, EDOM);
    EXPECT_TRUE(buildGlb(sceneOf({recording(identity(), identity())}), glb, problem, &error)) << problem;
    // Success resets the code, which still held EDOM from the call before.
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
