// The CPU matrix stack against OpenGL's own: every operation the figure code
// makes on its stack (load, multiply, translate, rotate, scale, push, pop) is
// replayed on GL's modelview stack as it happens, and at every piece and
// every joint the placement the piece carries is compared with
// glGetDoublev(GL_MODELVIEW_MATRIX). For every frame of the whole animation
// cycle with the animation running, and for poses at the controls' extremes.
//
// Tolerance: Mesa keeps its matrix stack in single precision, rounding every
// element to a float after each operation, while ours stays in double. Each
// of the (at most about 40) operations above a piece adds a rounding of at
// most a few float steps (2^-24 = 6e-8) of the matrix's size, so GL's matrix
// is within 40 * 4 * 6e-8 = 1e-5 of the matrix's size from the exact one
// (the size being its largest element, translation included: the pieces sit
// up to 25 units from the eye). Our double-precision placements are exact by
// comparison (1e-16 per operation). The test records the worst difference
// seen (about 3e-7 of the size: roundings mostly cancel).
#include "draw/SceneJoint.h"
#include "draw/SceneSink.h"
#include "model/AnimatedJoints.h"
#include "model/Controls.h"
#include "model/Figure.h"
#include "model/Scene.h"
#include "support/GlTestWindow.h"
#include "view/OrbitCamera.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double RelativeTolerance = 1e-5;  // of the matrix's largest element; see above

// Replays each operation of the figure's stack on GL's modelview stack.
class GlReplay : public MatrixStackObserver {
public:
    void loaded(const Matrix4& m) override { glLoadMatrixd(m.m); }
    void multiplied(const Matrix4& m) override { glMultMatrixd(m.m); }
    void translated(double x, double y, double z) override { glTranslated(x, y, z); }
    void rotated(double degrees, double x, double y, double z) override { glRotated(degrees, x, y, z); }
    void scaled(double x, double y, double z) override { glScaled(x, y, z); }
    void pushed() override {
        glPushMatrix();
        deepest = std::max(deepest, ++depth);
    }
    void popped() override {
        glPopMatrix();
        --depth;
    }
    int depth = 0, deepest = 0;
};

// At each piece and joint: its placement against GL's modelview matrix.
class AgainstGl : public SceneSink {
public:
    void piece(const ScenePiece& piece) override {
        compare(piece.placement);
        ++pieces;
    }
    void beginJoint(const SceneJoint& joint) override {
        compare(joint.placement);
        ++joints;
    }

    void compare(const Matrix4& ours) {
        double gl[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, gl);
        double size = 0, difference = 0;
        for (int i = 0; i < 16; ++i) {
            size = std::max(size, std::fabs(ours.m[i]));
            difference = std::max(difference, std::fabs(ours.m[i] - gl[i]));
        }
        const double relative = difference / size;
        worst = std::max(worst, relative);
        if (!(relative <= RelativeTolerance) && failures++ < 10)
            ADD_FAILURE() << where << ", placement " << pieces + joints << ": differs from GL's by " << difference
                          << " at a size of " << size;
    }

    std::string where;
    int pieces = 0, joints = 0, failures = 0;
    double worst = 0;
};

class StackAgainstGl : public ::testing::Test {
protected:
    void SetUp() override {
        window.showAndMakeCurrent();
        glMatrixMode(GL_MODELVIEW);
        glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxDepth);
    }

    // One frame drawn on our stack and replayed on GL's, from the same base.
    void drawFrame(const Pose& pose, AnimationState animation, const Matrix4& base, const std::string& where) {
        const SceneSinks sinks{&check};
        Figure f(pose, animation, sinks, base);
        GlReplay replay;
        f.matrix().setObserver(&replay);
        glLoadMatrixd(base.m);
        GLint depthBefore = 0, depthAfter = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        check.where = where;
        const int piecesBefore = check.pieces;
        drawBearFishScene(f);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthAfter, depthBefore) << where;
        EXPECT_EQ(replay.depth, 0) << where;
        EXPECT_LT(replay.deepest, maxDepth) << where << ": GL's stack would overflow";
        EXPECT_GE(check.pieces - piecesBefore, 67) << where;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << where;
        // The base, which the figure leaves the fish's placement on, is GL's too.
        check.compare(f.matrix().top());
    }

    GlTestWindow window{64, 64};
    AgainstGl check;
    GLint maxDepth = 32;
};

}  // namespace

TEST_F(StackAgainstGl, EveryPieceOfEveryFrameOfTheAnimationCycle) {
    const Pose pose = Pose::initial();
    const Matrix4 base = viewingTransform(pose.camera);  // as the view draws it
    const int frames = wholeAnimationCycle();
    ASSERT_EQ(frames, 1200);
    for (int frame = 0; frame < frames; ++frame) {
        drawFrame(pose, AnimationState{true, frame}, base, "frame " + std::to_string(frame));
        if (check.failures > 10) break;
    }
    EXPECT_EQ(check.pieces, 67 * frames);
    RecordProperty("pieces_and_joints", check.pieces + check.joints);
    RecordProperty("worst_relative_difference", std::to_string(check.worst));
    std::printf("%d pieces and %d joints of %d frames: worst difference %.3g of the matrix's size\n", check.pieces,
                check.joints, frames, check.worst);
}

TEST_F(StackAgainstGl, PosesAtTheControlsExtremes) {
    ControlSpec table[ControlCount];
    fillControlTable(table);
    struct Extreme {
        const char* what;
        bool (*atMaximum)(int index);
    };
    const Extreme extremes[] = {
        {"every control at its minimum", [](int) { return false; }},
        {"every control at its maximum", [](int) { return true; }},
        {"even controls at their maximum", [](int i) { return i % 2 == 0; }},
        {"odd controls at their maximum", [](int i) { return i % 2 == 1; }},
        {"the fish's at their maximum", [](int i) { return i < 6 || i >= FishSegmentSize; }},
    };
    // Far and near cameras, turned and raised, looking off the origin.
    CameraPose far, near;
    far.dolly = -90;
    far.azimuth = 2.5f;
    far.elevation = 1.2f;
    near.dolly = -3;
    near.elevation = 5.9f;
    near.lookAt[0] = 4;
    near.lookAt[2] = -3;
    const struct { const char* what; Matrix4 base; } bases[] = {
        {"the scene's frame", Matrix4()},
        {"the default camera", viewingTransform(CameraPose())},
        {"a far camera", viewingTransform(far)},
        {"a near camera", viewingTransform(near)},
    };
    for (const Extreme& extreme : extremes) {
        Pose pose = Pose::initial();
        for (int i = 0; i < ControlCount; ++i)
            pose.controls[i] = extreme.atMaximum(i) ? table[i].maximum : table[i].minimum;
        for (const auto& b : bases)
            for (bool running : {false, true})
                drawFrame(pose, AnimationState{running, 777}, b.base,
                          std::string(extreme.what) + ", " + b.what + (running ? ", animated" : ""));
    }
    RecordProperty("worst_relative_difference", std::to_string(check.worst));
    std::printf("%d pieces and %d joints at the extremes: worst difference %.3g of the matrix's size\n",
                check.pieces, check.joints, check.worst);
}
