// The scene's full trace, as a ray file of the initial pose written in the
// scene's own frame (the camera's viewing transform left out, so a record's
// transform is the piece's placement in the scene): every piece in drawing
// order with its shape, size, material and placement, checked against values
// derived by hand from the figure's construction. Needs no display: the
// scene is data.
#include "draw/RayFile.h"
#include "draw/SceneRecording.h"
#include "model/Animation.h"
#include "model/Controls.h"
#include "model/Figure.h"
#include "model/Fish.h"
#include "model/Scene.h"
#include "support/RayRecords.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Tolerance = 2e-5;  // the file holds six decimals

struct Point {
    double x, y, z;
};

// A still pose: the animated joints follow their own controls.
const AnimationState Still{false, 0};

class SceneTrace : public ::testing::Test {
protected:
    // The ray file of the pose in the scene's frame, as text.
    std::string exportText(const Pose& pose) {
        const std::string path = dir.file("scene.ray");
        RayFileWriter writer;
        EXPECT_TRUE(writer.open(path.c_str()));
        drawBearFishScene(pose, Still, Matrix4(), SceneSinks{&writer});
        EXPECT_TRUE(writer.commit());
        return readFileText(path);
    }
    std::vector<RayRecord> exportScene(const Pose& pose = Pose::initial()) {
        return parseRayRecords(exportText(pose));
    }

    // Where a record's local origin lies in the scene: its transform's last column.
    static Point sceneOrigin(const RayRecord& record) {
        return {record.matrix[3], record.matrix[7], record.matrix[11]};
    }

    void expectPoint(const Point& got, double x, double y, double z, const std::string& what) {
        EXPECT_NEAR(got.x, x, 1e-4) << what;
        EXPECT_NEAR(got.y, y, 1e-4) << what;
        EXPECT_NEAR(got.z, z, 1e-4) << what;
    }

    static Pose withControl(ControlId id, double value) {
        Pose pose = Pose::initial();
        pose.controls[id] = value;
        return pose;
    }

    TempDir dir;
};

// Counts the placements pushed while a figure draws.
class Watch : public MatrixStackObserver {
public:
    void loaded(const Matrix4&) override {}
    void multiplied(const Matrix4&) override {}
    void translated(double, double, double) override {}
    void rotated(double, double, double, double) override {}
    void scaled(double, double, double) override {}
    void pushed() override { deepest = std::max(deepest, ++depth); }
    void popped() override { --depth; }
    int depth = 0, deepest = 0;
};

std::string shapes(const std::vector<RayRecord>& records, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to && i < records.size(); ++i) s += records[i].shape.substr(0, 1);
    return s;
}

// Index of the fish's central sphere: 40 bear pieces, then the tail chain
// (10 pieces at the initial scale factor) and the central body's cylinder.
constexpr size_t FishCentreSphere = 40 + 10 + 1;

}  // namespace

TEST_F(SceneTrace, TheInitialPoseIsFortyBearPiecesThenTwentySevenFishPieces) {
    const std::vector<RayRecord> records = exportScene();
    ASSERT_EQ(records.size(), 67u);
    // s = sphere, c = cone (cylinder), p = polymesh (triangle).
    EXPECT_EQ(shapes(records, 0, 16), "scccsccccsssscss");   // belly .. nose
    EXPECT_EQ(shapes(records, 16, 26), "scscsscscs");        // left arm, right arm
    EXPECT_EQ(shapes(records, 26, 40), "scscscsscscscs");    // left leg, right leg
    EXPECT_EQ(shapes(records, 40, 50), "scscscsppp");        // tail chain and its fins
    EXPECT_EQ(shapes(records, 50, 52), "cs");                // central body
    EXPECT_EQ(shapes(records, 52, 65), "scscscssssspp");    // head chain, eyes, side fins
    EXPECT_EQ(shapes(records, 65, 67), "pp");                // dorsal fin
}

TEST_F(SceneTrace, BearPiecesCarryTheirSizesAndColours) {
    const std::vector<RayRecord> records = exportScene();
    ASSERT_EQ(records.size(), 67u);
    const struct { size_t index; std::vector<double> numbers; double diffuse; } pieces[] = {
        {0, {1.636, 1.636, 1.636}, 0.5},              // belly
        {1, {0.18, 0.36, 0.36}, 0.5},                 // tail
        {2, {4, 1.02, 1.636}, 0.5},                   // torso
        {3, {0.756, 1.02, 1.02}, 0.5},                // neck
        {4, {1.6, 1.6, 1.6}, 0.5},                    // head
        {5, {0.36, 0.54, 0.54}, 0.5},                 // first ear
        {6, {0.017982, 0.486, 0.486}, 0},             // inner ear, black
        {9, {0.18, 0.18, 0.18}, 0},                   // eyeball, black
        {10, {0.036, 0.036, 0.036}, 1},               // highlight, white
        {13, {1.4908, 1.0666667, 0.44724}, 0.5},      // snout
        {14, {0.34780364, 0.34780364, 0.34780364}, 0},  // nose
        {16, {0.64, 0.64, 0.64}, 0.5},                // left shoulder
        {17, {1.3333333, 0.64, 0.5485714}, 0.5},      // upper arm
        {19, {1.3333333, 0.5485714, 0.4702041}, 0.5}, // forearm
        {26, {0.8, 0.8, 0.8}, 0.5},                   // left hip
        {27, {1, 0.8, 0.6857143}, 0.5},               // thigh
        {31, {0.4571429, 1.3714286, 1.3714286}, 0.5}, // foot
        {32, {1.3714286, 1.3714286, 1.3714286}, 0.5}, // foot sphere
    };
    for (const auto& piece : pieces) {
        const RayRecord& r = records[piece.index];
        for (size_t i = 0; i < piece.numbers.size(); ++i)
            EXPECT_NEAR(r.shapeNumbers[i], piece.numbers[i], Tolerance) << "piece " << piece.index;
        EXPECT_NEAR(r.diffuse[0], piece.diffuse, 1e-6) << "piece " << piece.index;
        EXPECT_NEAR(r.diffuse[2], piece.diffuse == 0.5 ? 0 : piece.diffuse, 1e-6) << "piece " << piece.index;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(r.ambient[c], r.diffuse[c]) << "piece " << piece.index;
    }
}

TEST_F(SceneTrace, BellyAndHipsSitWhereTheWholeFigureFramePutsThem) {
    const std::vector<RayRecord> records = exportScene();
    ASSERT_EQ(records.size(), 67u);
    // Whole figure: scale (0.8, 0.7, 1) after turning 90 + 1 degrees about x.
    const double a = 91 * Pi / 180;
    auto figure = [&](double x, double y, double z) {
        return Point{0.8 * x, 0.7 * (y * std::cos(a) - z * std::sin(a)), y * std::sin(a) + z * std::cos(a)};
    };
    const Point belly = figure(0, 0, 4);
    expectPoint(sceneOrigin(records[0]), belly.x, belly.y, belly.z, "belly");
    const double hipDepth = 4 + 2 * 1.636 / 3;
    const Point leftHip = figure(0.818, 0, hipDepth);
    const Point rightHip = figure(-0.818, 0, hipDepth);
    expectPoint(sceneOrigin(records[26]), leftHip.x, leftHip.y, leftHip.z, "left hip");
    expectPoint(sceneOrigin(records[33]), rightHip.x, rightHip.y, rightHip.z, "right hip");
}

TEST_F(SceneTrace, TheFishCentreIsAtZeroMinusThreeFiveOfTheScene) {
    const std::vector<RayRecord> records = exportScene();
    ASSERT_EQ(records.size(), 67u);
    expectPoint(sceneOrigin(records[FishCentreSphere]), 0, -3, 5, "fish centre");
    EXPECT_NEAR(records[FishCentreSphere].shapeNumbers[0], 0.8, Tolerance);
}

TEST_F(SceneTrace, FishPlacementControlsMoveAndSwingTheFishAboutItsPivot) {
    const struct { ControlId id; double value; Point origin; } cases[] = {
        {FishRotateY, 180, {4, -1, 5}}, {FishRotateZ, 180, {4, -3, -1}}, {FishRotateX, 180, {0, -1, -1}},
        {FishYPosition, 1, {0, -3, 6}}, {FishZPosition, 1, {0, -4, 5}},  {FishXPosition, 1, {1, -3, 5}},
    };
    for (const auto& c : cases) {
        const std::vector<RayRecord> records = exportScene(withControl(c.id, c.value));
        ASSERT_EQ(records.size(), 67u);
        expectPoint(sceneOrigin(records[FishCentreSphere]), c.origin.x, c.origin.y, c.origin.z,
                    std::string("control ") + std::to_string(c.id));
        expectPoint(sceneOrigin(records[0]), 0, -0.7 * 4 * std::sin(91 * Pi / 180),
                    4 * std::cos(91 * Pi / 180), "the bear does not move");
    }
}

TEST_F(SceneTrace, TheHeadChainTapersAndEndsInItsCapAtDepthThree) {
    const std::vector<RayRecord> records = exportScene();
    ASSERT_EQ(records.size(), 67u);
    const size_t head = 52;
    const double joints[3] = {0.64, 0.8, 0.8};
    const double wide[3] = {0.8, 0.8, 0.64};
    const double narrow[3] = {0.8, 0.64, 0.4096};
    for (int level = 0; level < 3; ++level) {
        EXPECT_NEAR(records[head + 2 * level].shapeNumbers[0], joints[level], Tolerance) << level;
        EXPECT_NEAR(records[head + 2 * level + 1].shapeNumbers[0], 0.2, Tolerance) << level;
        EXPECT_NEAR(records[head + 2 * level + 1].shapeNumbers[1], wide[level], Tolerance) << level;
        EXPECT_NEAR(records[head + 2 * level + 1].shapeNumbers[2], narrow[level], Tolerance) << level;
    }
    EXPECT_NEAR(records[head + 6].shapeNumbers[0], 0.405504, Tolerance);  // cap
    // Eyes by level 2 (a = 0.64): eyeball 0.2a, highlight 0.05a.
    EXPECT_NEAR(records[head + 7].shapeNumbers[0], 0.128, Tolerance);
    EXPECT_NEAR(records[head + 8].shapeNumbers[0], 0.032, Tolerance);
    // Left side fin with the fin angles at 0: f = 1.5a = 0.96.
    const std::vector<double> leftFin = {1.44, 0.576, -0.96, 0.32, 0, 0, 1.44, -0.576, -0.96};
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(records[head + 11].shapeNumbers[i], leftFin[i], Tolerance) << i;
    EXPECT_NEAR(records[head + 12].shapeNumbers[0], -1.44, Tolerance);
    EXPECT_NEAR(records[head + 12].shapeNumbers[3], -0.32, Tolerance);
}

TEST_F(SceneTrace, TheTailFinsUseTheChainsEndDepth) {
    const std::vector<RayRecord> records = exportScene();
    ASSERT_EQ(records.size(), 67u);
    // Tail fin at the end (a = 0.4096 * 0.8^... = radius at depth 3).
    const double endRadius = 0.8 * std::pow(0.8, 3);
    const RayRecord& tailFin = records[47];
    EXPECT_NEAR(tailFin.shapeNumbers[4], 2 * endRadius, Tolerance);
    // Upper fin by level 2 (a = 0.64), middle point at y = 0.97^3 * 0.64.
    EXPECT_NEAR(records[48].shapeNumbers[1], 0.64, Tolerance);
    EXPECT_NEAR(records[48].shapeNumbers[4], std::pow(0.97, 3) * 0.64, Tolerance);
    // Lower fin by level 1 (a = 0.8).
    EXPECT_NEAR(records[49].shapeNumbers[1], -0.8, Tolerance);
    EXPECT_NEAR(records[49].shapeNumbers[4], -std::pow(0.97, 3) * 0.8, Tolerance);
}

TEST_F(SceneTrace, EveryPieceIsDrawnWithTheBodyColourExceptEyesInnerEarsAndNose) {
    const std::vector<RayRecord> records = exportScene();
    ASSERT_EQ(records.size(), 67u);
    const std::vector<size_t> black = {6, 8, 9, 11, 14, 15, 59, 61};
    const std::vector<size_t> white = {10, 12, 60, 62};
    for (size_t i = 0; i < records.size(); ++i) {
        const double* d = records[i].diffuse;
        if (std::find(black.begin(), black.end(), i) != black.end()) {
            EXPECT_TRUE(d[0] == 0 && d[1] == 0 && d[2] == 0) << "piece " << i;
        } else if (std::find(white.begin(), white.end(), i) != white.end()) {
            EXPECT_TRUE(d[0] == 1 && d[1] == 1 && d[2] == 1) << "piece " << i;
        } else {
            EXPECT_TRUE(d[0] == 0.5 && d[1] == 0.5 && d[2] == 0) << "piece " << i;
        }
    }
}

TEST_F(SceneTrace, TwoExportsOfOnePoseAreIdentical) {
    EXPECT_EQ(exportText(Pose::initial()), exportText(Pose::initial()));
}

TEST_F(SceneTrace, ChainEndDepthFollowsTheScaleFactor) {
    const struct { float scale; int depth; } cases[] = {
        {0.80f, 3}, {0.88f, 3}, {0.89f, 4}, {0.94f, 4}, {0.95f, 5}, {0.96f, 5}, {0.97f, 6}, {0.98f, 7}};
    SceneRecorder recorder;
    const SceneSinks sinks{&recorder};
    for (const auto& c : cases) {
        const Pose pose = withControl(FishScaleFactor, c.scale);
        Figure f(pose, Still, sinks, Matrix4());
        EXPECT_EQ(drawHeadSegment(f, 0.8, 0.56, 0), c.depth) << c.scale;
        EXPECT_EQ(drawTailSegment(f, 0.8, 0.56, 0), c.depth) << c.scale;
    }
}

TEST_F(SceneTrace, AScaleFactorOfOneOrMoreEndsTheChainAtTheDepthBound) {
    SceneRecorder recorder;
    const SceneSinks sinks{&recorder};
    for (double scale : {1.0, 1.5, std::nan(""), 1e30}) {
        const Pose pose = withControl(FishScaleFactor, scale);
        Watch watch;
        Figure f(pose, Still, sinks, Matrix4());
        f.matrix().setObserver(&watch);
        drawBearFishScene(f);
        EXPECT_EQ(watch.depth, 0) << "every push has its pop; scale " << scale;
        EXPECT_GE(watch.deepest, MaxFishChainDepth) << "one placement pushed per level; scale " << scale;
        EXPECT_EQ(f.matrix().depth(), 1) << scale;
        // Each chain has MaxFishChainDepth levels of a joint and a segment.
        const std::vector<RayRecord> records = exportScene(pose);
        EXPECT_GT(records.size(), static_cast<size_t>(40 + 4 * MaxFishChainDepth)) << scale;
        Figure chain(pose, Still, sinks, Matrix4());
        EXPECT_EQ(drawHeadSegment(chain, 0.8, 0.56, 0), MaxFishChainDepth) << scale;
    }
    // A huge or negative segment size changes lengths, not the depth.
    for (double seg : {1e30, -0.5}) EXPECT_EQ(exportScene(withControl(FishSegmentSize, seg)).size(), 67u) << seg;
}
