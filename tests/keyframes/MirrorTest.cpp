// Mirror Pose: the table is its own inverse and mirroring twice gives the
// pose back bit for bit; the mirrored pose's scene is the original's
// reflected across x = 0, each piece against its partner on the other side
// (found by joint name and order), within 1e-6, for the initial pose and
// random poses. The figure's own asymmetries are the table of exceptions
// below, each checked in the way its reason allows (docs/animation.md).
#include "KeyframeTestSupport.h"

#include "app/PositionFile.h"  // for: formatPosition()
#include "math/Matrix4.h"
#include "model/AnimatedJoints.h"
#include "model/Mirror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double Tolerance = 1e-6;

// The reflection across the scene's x = 0 plane.
const Matrix4 reflection = Matrix4::scaling(-1, 1, 1);

// ---------------------------------------------------------------- the table

TEST(MirrorTable, EveryControlHasOnePartnerThatGivesItBackTheSameWay) {
    const MirrorRow* table = mirrorTable();
    std::vector<int> taken(ControlCount, 0);
    for (int c = 0; c < ControlCount; ++c) {
        ASSERT_EQ(table[c].control, c) << "rows in index order";
        const MirrorRow& partner = table[table[c].partner];
        EXPECT_EQ(partner.partner, c) << c;
        EXPECT_EQ(partner.value, table[c].value) << c;
        ++taken[table[c].partner];
    }
    for (int c = 0; c < ControlCount; ++c) EXPECT_EQ(taken[c], 1) << c;
}

TEST(MirrorTable, LeftAndRightControlsArePartners) {
    const MirrorRow* table = mirrorTable();
    EXPECT_EQ(table[LeftUpperArmLateral].partner, RightUpperArmLateral);
    EXPECT_EQ(table[LeftLowerLegFront].partner, RightLowerLegFront);  // indices 33 and 32
    EXPECT_EQ(table[FishLeftFinAxis2].partner, FishRightFinAxis2);
    EXPECT_EQ(table[BearRightEyeAxis1].partner, BearLeftEyeAxis1);
    EXPECT_EQ(table[AnimateFrame].partner, AnimateFrame);
    EXPECT_EQ(table[AnimateFrame].value, MirrorValue::Same);
}

// The arms' initial pose is already a mirror image: -68 and 68 sideways,
// -67 and -67 forwards.
TEST(MirrorPose, TheInitialArmsAreTheirOwnMirrorImage) {
    const Pose mirrored = mirrorPose(Pose::initial());
    for (ControlId c : {LeftUpperArmLateral, RightUpperArmLateral, LeftLowerArmFront, RightLowerArmFront})
        EXPECT_EQ(mirrored.controls[c], Pose::initial().controls[c]) << c;
    EXPECT_EQ(mirrored.controls[NeckLateralAngle], -1);
    EXPECT_TRUE(mirrored.camera == Pose::initial().camera);
}

TEST(MirrorPose, TwiceIsTheIdentityBitForBit) {
    std::mt19937_64 random(29);
    std::vector<Pose> poses{Pose::initial()};
    for (int i = 0; i < 500; ++i) poses.push_back(randomPose(random));
    // Values no slider gives: the ends of the ranges, signed zeros, the
    // smallest and largest doubles, numbers with every binary digit.
    const double odd[] = {0.0, -0.0, 360.0, -360.0, 180.0, 0.1, 359.9, 1e-300, -1e-300, 4.9e-324, 1e308, -1e308,
                          123.456789012345678, -0.1, 720.5, -359.99999999999994, std::nan("")};
    for (double v : odd) {
        Pose pose = Pose::initial();
        for (double& c : pose.controls) c = v;
        poses.push_back(pose);
    }
    for (const Pose& pose : poses) {
        const Pose twice = mirrorPose(mirrorPose(pose));
        ASSERT_EQ(std::memcmp(twice.controls, pose.controls, sizeof pose.controls), 0);
        ASSERT_TRUE(twice.camera == pose.camera);
    }
}

// A pose that is its own mirror image mirrors to itself bit for bit: a
// negated 0 stays 0 (a -0 would be the same turn, but a position file
// prints it "-0.000000" and the viewer would take the mirror of a
// symmetric pose for a change).
TEST(MirrorPose, ASymmetricPoseIsItsOwnMirrorToTheBit) {
    const Pose symmetric = poseWith({{NeckLateralAngle, 0}, {NeckTwistAngle, 0}, {LeftLowerArmLateral, 0},
                                     {RightLowerArmLateral, 0}, {BodyLateralAngle, 0}, {BodyTwistAngle, 0},
                                     {LeftUpperLegFront, 0}, {RightUpperLegFront, 0}, {LeftLowerLegFront, 0},
                                     {RightLowerLegFront, 0}, {LeftFootFront, 0}, {RightFootFront, 0}});
    const Pose mirrored = mirrorPose(symmetric);
    EXPECT_EQ(std::memcmp(mirrored.controls, symmetric.controls, sizeof symmetric.controls), 0);
    EXPECT_EQ(formatPosition(mirrorPose(Pose::initial())).find("-0.000000"), std::string::npos);
    EXPECT_TRUE(std::signbit(mirroredValue(MirrorValue::Negated, -0.0))) << "-0 is kept as it is";
    EXPECT_EQ(mirroredValue(MirrorValue::Negated, 2.5), -2.5);
}

// The eyes' first axis runs over [0, 360]: the mirrored turn stays in that
// range for the values sliders and position files give, and is the same
// turn as -v for every value.
TEST(MirrorPose, EyeTurnsStayInTheirRangeAndTurnTheOtherWay) {
    std::mt19937_64 random(31);
    std::uniform_real_distribution<float> anyFloat(0, 360);
    std::vector<double> values;
    for (int degree = 0; degree <= 360; ++degree) values.push_back(degree);
    for (int i = 0; i < 1000; ++i) values.push_back(anyFloat(random));
    for (double v : values) {
        const double m = mirroredTurn(v);
        ASSERT_GE(m, 0) << v;
        ASSERT_LE(m, 360) << v;
        ASSERT_NEAR(std::remainder(m + v, 360), 0, 1e-12) << v;
    }
    EXPECT_EQ(mirroredTurn(90), 270);
    EXPECT_EQ(mirroredTurn(0), 0);
    EXPECT_EQ(mirroredTurn(360), 360);
    // A double whose 360 - v cannot be held exactly turns by -v instead.
    EXPECT_EQ(mirroredTurn(0.1), -0.1);
    EXPECT_NEAR(std::remainder(mirroredTurn(-30.5) - 30.5, 360), 0, 1e-12);
}

// ---------------------------------------------------------------- the scene

// Pieces are matched by joint and order: a piece of joint "LeftElbow" has its
// partner in "RightElbow" at the same place in that joint's pieces; a piece
// of a centre-line joint is its own partner, but for the left-right pairs
// that such joints hold, listed here by their order in the joint (negative:
// counted from the joint's last piece).
struct PairsInJoint {
    const char* joint;  // "FishHead*": the fish head joint that holds the side fins
    std::vector<std::pair<int, int>> pairs;
};
const PairsInJoint pairsInJoints[] = {
    {"Body", {{2, 3}}},                              // the hip spheres
    {"UpperBody", {{2, 3}}},                         // the shoulder spheres
    {"Head", {{2, 3}}},                              // the two nose spheres
    {"FishHead*", {{-6, -4}, {-5, -3}, {-2, -1}}},   // eyeballs, highlights, side fins
};

std::string otherSide(const std::string& joint) {
    if (joint.rfind("Left", 0) == 0) return "Right" + joint.substr(4);
    if (joint.rfind("Right", 0) == 0) return "Left" + joint.substr(5);
    return joint;
}

struct PieceRef {
    std::string joint;
    int order;  // among the pieces of its joint
};

std::string jointName(const SceneRecording& scene, const RecordedPiece& piece) {
    return piece.joint < 0 ? "" : scene.joints[static_cast<size_t>(piece.joint)].name;
}

// Whether the piece hangs (at any depth) from a joint whose name starts with one of `roots`.
bool under(const SceneRecording& scene, const RecordedPiece& piece, const std::vector<std::string>& roots) {
    for (int j = piece.joint; j >= 0; j = scene.joints[static_cast<size_t>(j)].parent)
        for (const std::string& root : roots)
            if (scene.joints[static_cast<size_t>(j)].name.rfind(root, 0) == 0) return true;
    return false;
}

// For every piece of `scene`, the index of its partner in a scene of the same structure.
std::vector<size_t> partners(const SceneRecording& scene) {
    std::map<std::string, std::vector<size_t>> byJoint;
    for (size_t i = 0; i < scene.pieces.size(); ++i) byJoint[jointName(scene, scene.pieces[i])].push_back(i);
    std::string finJoint;
    for (const auto& [joint, pieces] : byJoint)
        if (joint.rfind("FishHead", 0) == 0)
            for (size_t i : pieces)
                if (scene.pieces[i].shape == PieceShape::Triangle) finJoint = joint;

    std::vector<size_t> partner(scene.pieces.size());
    for (const auto& [joint, pieces] : byJoint) {
        const std::vector<size_t>& others = byJoint[otherSide(joint)];
        EXPECT_EQ(others.size(), pieces.size()) << joint;
        std::vector<int> order(pieces.size());
        for (size_t k = 0; k < pieces.size(); ++k) order[k] = static_cast<int>(k);
        for (const PairsInJoint& p : pairsInJoints) {
            if (joint != p.joint && !(std::string(p.joint) == "FishHead*" && joint == finJoint)) continue;
            const int n = static_cast<int>(pieces.size());
            for (auto [a, b] : p.pairs) {
                if (a < 0) a += n;
                if (b < 0) b += n;
                order[static_cast<size_t>(a)] = b;
                order[static_cast<size_t>(b)] = a;
            }
        }
        for (size_t k = 0; k < pieces.size() && k < others.size(); ++k)
            partner[pieces[k]] = others[static_cast<size_t>(order[k])];
    }
    return partner;
}

Vector3 point(const double* size, int i) { return Vector3(size[3 * i], size[3 * i + 1], size[3 * i + 2]); }

double largestDifference(const Matrix4& a, const Matrix4& b) {
    double worst = 0;
    for (int i = 0; i < 16; ++i) worst = std::max(worst, std::fabs(a.m[i] - b.m[i]));
    return worst;
}

// How far the mirrored piece is from the reflection of the original one,
// the reflection's placement first multiplied by `adjust` (in the scene).
// Spheres, cylinders and boxes are symmetric across their own x = 0, so
// their reflected placement is reflection * P * reflection; triangles are
// compared by their corners in the scene.
double mirrorError(const RecordedPiece& original, const RecordedPiece& mirrored, const Matrix4& adjust,
                   const Matrix4& pieceTurn = Matrix4::identity()) {
    if (original.shape != mirrored.shape) return HUGE_VAL;
    if (original.shape == PieceShape::Triangle) {
        double worst = 0;
        for (int i = 0; i < 3; ++i) {
            const Vector3 expected = adjust.transformPoint(reflection.transformPoint(original.matrix.transformPoint(point(original.size, i))));
            const Vector3 got = mirrored.matrix.transformPoint(point(mirrored.size, i));
            worst = std::max(worst, length(expected - got));
        }
        return worst;
    }
    double worst = 0;
    for (int i = 0; i < 9; ++i) worst = std::max(worst, std::fabs(original.size[i] - mirrored.size[i]));
    return std::max(worst, largestDifference(adjust * reflection * original.matrix * reflection * pieceTurn,
                                             mirrored.matrix));
}

// The exceptions: pieces the figure itself does not let mirror through the
// controls, with what is checked of them instead.
//
// 1. The tail is drawn from the centre line out to the bear's left (+x):
//    the mirrored pose's tail is the reflection turned half a turn about
//    its own y axis at its base (it still points to +x).
bool isTail(const SceneRecording& scene, size_t i) {
    return jointName(scene, scene.pieces[i]) == "Body" && i == 1 && scene.pieces[i].shape == PieceShape::Cylinder;
}
const Matrix4 halfTurnAboutY = Matrix4::rotation(180, 0, 1, 0);

// 2. The fish turns about y and z about a pivot 2 units to the side of its
//    centre line: the mirrored fish is turned the mirrored way but stands
//    4 (x - R' x) away from the reflection, R' the mirrored turns, in the
//    frame of its placement (the scene's x, z, -y). Every fish piece is checked against
//    the reflection moved by that offset (zero when the y and z turns are).
Matrix4 fishOffset(const Pose& pose) {
    const Matrix4 turns = Matrix4::rotation(pose.controls[FishRotateX], 1, 0, 0) *
                          Matrix4::rotation(-pose.controls[FishRotateY], 0, 1, 0) *
                          Matrix4::rotation(-pose.controls[FishRotateZ], 0, 0, 1);
    const Vector3 inPlacement = (Vector3(1, 0, 0) - turns.transformDirection(Vector3(1, 0, 0))) * 4;
    return Matrix4::translation(Matrix4::rotation(90, 1, 0, 0).transformDirection(inPlacement));
}

bool isFish(const SceneRecording& scene, size_t i) { return under(scene, scene.pieces[i], {"Fish"}); }

// 3. "ANIMATE" (not 0) drives the built-in motion, which is not symmetric:
//    the arms swing in opposite phase, both hips turn the same way and the
//    fish wriggles. The mirror keeps "ANIMATE", so the pieces hanging from
//    the shoulders, the hips and the fish's segments are left out there;
//    every other piece (the shoulder and hip spheres, the upper body,
//    whose rocking is symmetric, the head, the fish's centre) is checked.
const std::vector<std::string> animatedAsymmetric = {"LeftShoulder", "RightShoulder", "LeftHip", "RightHip",
                                                     "FishHead", "FishTail"};

struct MirrorReport {
    double worst = 0;      // over the pieces checked
    int checked = 0;
    int leftOut = 0;       // pieces of exception 3
    double leftOutWorst = 0;
    std::string worstPiece;
};

// The same joints and the same pieces (shapes, joints, textures) in the
// same order; the sizes of the side fins differ, being the other side's.
bool sameFigure(const SceneRecording& a, const SceneRecording& b) {
    if (a.joints.size() != b.joints.size() || a.pieces.size() != b.pieces.size()) return false;
    for (size_t i = 0; i < a.joints.size(); ++i)
        if (a.joints[i].name != b.joints[i].name || a.joints[i].parent != b.joints[i].parent) return false;
    for (size_t i = 0; i < a.pieces.size(); ++i)
        if (a.pieces[i].shape != b.pieces[i].shape || a.pieces[i].joint != b.pieces[i].joint ||
            a.pieces[i].texture != b.pieces[i].texture)
            return false;
    return true;
}

MirrorReport compareMirrored(const Pose& pose) {
    const SceneRecording original = recordScene(pose);
    const SceneRecording mirrored = recordScene(mirrorPose(pose));
    MirrorReport report;
    EXPECT_TRUE(sameFigure(original, mirrored));
    if (!sameFigure(original, mirrored)) return report;
    const std::vector<size_t> partner = partners(original);
    const bool animated = pose.controls[AnimateFrame] != 0;
    const Matrix4 offset = fishOffset(pose);
    for (size_t i = 0; i < original.pieces.size(); ++i) {
        const RecordedPiece& piece = original.pieces[i];
        const RecordedPiece& other = mirrored.pieces[partner[i]];
        const Matrix4 adjust = isFish(original, i) ? offset : Matrix4::identity();
        const double error = mirrorError(piece, other, adjust, isTail(original, i) ? halfTurnAboutY : Matrix4::identity());
        if (animated && under(original, piece, animatedAsymmetric)) {
            ++report.leftOut;
            report.leftOutWorst = std::max(report.leftOutWorst, error);
            continue;
        }
        ++report.checked;
        if (error > report.worst) {
            report.worst = error;
            report.worstPiece = "piece " + std::to_string(i) + " of joint \"" + jointName(original, piece) + "\"";
        }
    }
    return report;
}

TEST(MirrorScene, TheInitialPoseMirrorsPieceByPiece) {
    const MirrorReport report = compareMirrored(Pose::initial());
    EXPECT_LE(report.worst, Tolerance) << report.worstPiece;
    EXPECT_EQ(report.checked, static_cast<int>(recordScene(Pose::initial()).pieces.size()));
}

TEST(MirrorScene, RandomPosesMirrorPieceByPiece) {
    std::mt19937_64 random(37);
    for (int i = 0; i < 200; ++i) {
        Pose pose = randomPose(random);
        pose.controls[AnimateFrame] = 0;  // the built-in motion off: exception 3 has its own test
        const MirrorReport report = compareMirrored(pose);
        ASSERT_LE(report.worst, Tolerance) << "pose " << i << ": " << report.worstPiece;
        ASSERT_EQ(report.leftOut, 0);
    }
}

// Poses made only of slider values (each a whole number of its steps), the
// eye turns whole degrees: the mirror stays within every control's range.
TEST(MirrorScene, SliderPosesMirrorWithinTheControlsRanges) {
    std::mt19937_64 random(41);
    for (int i = 0; i < 50; ++i) {
        Pose pose = randomPose(random);
        for (int c = 0; c < ControlCount; ++c)
            pose.controls[c] = std::clamp(std::round(pose.controls[c] / controlStep(c)) * controlStep(c),
                                          controlMinimum(c), controlMaximum(c));
        pose.controls[AnimateFrame] = 0;
        const Pose mirrored = mirrorPose(pose);
        for (int c = 0; c < ControlCount; ++c) {
            ASSERT_GE(mirrored.controls[c], controlMinimum(c)) << c;
            ASSERT_LE(mirrored.controls[c], controlMaximum(c)) << c;
        }
        ASSERT_LE(compareMirrored(pose).worst, Tolerance) << i;
    }
}

// Exception 2 measured: with the fish turned about y, the mirror through
// the controls alone is off by the pivot's offset, which the check adds.
TEST(MirrorScene, TheFishsSideTurnsNeedTheirPivotsOffset) {
    const Pose pose = poseWith({{FishRotateY, 30}, {FishRotateZ, -50}, {FishXPosition, 1.5}});
    const Matrix4 offset = fishOffset(pose);
    EXPECT_GT(length(offset.translationPart()), 1.0);
    EXPECT_LE(compareMirrored(pose).worst, Tolerance);
    const Matrix4 none = fishOffset(poseWith({{FishRotateX, 70}, {FishXPosition, 3}}));
    EXPECT_LE(length(none.translationPart()), 1e-12);
}

// Exception 3: with "ANIMATE" driving the built-in motion, everything but
// the animated arms, legs and fish segments still mirrors exactly; those do
// not (measured: they are off by far more than the tolerance).
TEST(MirrorScene, WithTheBuiltInMotionAllButTheSwingingLimbsAndFishMirror) {
    std::mt19937_64 random(43);
    double leftOutWorst = 0;
    for (double frame : {0.5, 1.0, 25.0, 100.0, 150.0, 333.0}) {
        Pose pose = randomPose(random);
        pose.controls[AnimateFrame] = frame;
        const MirrorReport report = compareMirrored(pose);
        EXPECT_LE(report.worst, Tolerance) << "ANIMATE " << frame << ": " << report.worstPiece;
        EXPECT_GT(report.checked, 20) << frame;
        EXPECT_GT(report.leftOut, 0) << frame;
        leftOutWorst = std::max(leftOutWorst, report.leftOutWorst);
    }
    EXPECT_GT(leftOutWorst, 0.1);
}

// Exception 1 measured: the tail compared as any other piece is off by its
// length's worth; turned half a turn about its base it matches.
TEST(MirrorScene, TheTailPointsToTheSameSideInBothPoses) {
    const SceneRecording original = recordScene(Pose::initial());
    const SceneRecording mirrored = recordScene(mirrorPose(Pose::initial()));
    ASSERT_TRUE(isTail(original, 1));
    EXPECT_GT(mirrorError(original.pieces[1], mirrored.pieces[1], Matrix4::identity()), 0.5);
    EXPECT_LE(mirrorError(original.pieces[1], mirrored.pieces[1], Matrix4::identity(), halfTurnAboutY), Tolerance);
}

}  // namespace
