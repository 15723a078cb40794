// Quaternions and placements split into translation, turn and scale, against
// cases worked by hand: turns to quaternions and back (every branch of the
// conversion), slerp halfway and the short way round, TRS decomposed and
// recomposed, the singular value split of sheared placements recomposing to
// the original, and the refusal of singular and non-finite placements.
#include "math/Quaternion.h"
#include "math/Trs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double Pi = 3.14159265358979323846;
const double Nan = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

Matrix4 rows(std::initializer_list<double> values) {
    double v[16];
    int i = 0;
    for (double x : values) v[i++] = x;
    return Matrix4::fromRowMajor(v);
}

// The largest difference of two matrices, element by element.
double difference(const Matrix4& a, const Matrix4& b) {
    double d = 0;
    for (int i = 0; i < 16; ++i) d = std::max(d, std::fabs(a.m[i] - b.m[i]));
    return d;
}

// Equal as turns: q and -q are the same turn.
void expectSameTurn(const Quaternion& a, const Quaternion& b, double tolerance, const std::string& what = "") {
    const double sign = dot(a, b) < 0 ? -1 : 1;
    EXPECT_NEAR(a.x, sign * b.x, tolerance) << what;
    EXPECT_NEAR(a.y, sign * b.y, tolerance) << what;
    EXPECT_NEAR(a.z, sign * b.z, tolerance) << what;
    EXPECT_NEAR(a.w, sign * b.w, tolerance) << what;
}

// A turn about the unit axis by `degrees`: (axis sin(a/2), cos(a/2)).
Quaternion byHand(double degrees, double x, double y, double z) {
    const double half = degrees * Pi / 360;
    return {x * std::sin(half), y * std::sin(half), z * std::sin(half), std::cos(half)};
}

}  // namespace

TEST(Quaternion, TurnsBecomeTheQuaternionsWorkedByHandAndComeBack) {
    const double r = 1 / std::sqrt(3.0);
    // Small turns take the trace branch; half turns about x, y and z each
    // take the branch of their largest diagonal element.
    const struct { double degrees, x, y, z; } cases[] = {
        {0, 0, 0, 1},   {30, 1, 0, 0},   {90, 0, 0, 1},  {-45, 0, 1, 0}, {120, r, r, r},
        {180, 1, 0, 0}, {180, 0, 1, 0},  {180, 0, 0, 1}, {179, 0.6, 0, 0.8}, {200, 0, 0.8, -0.6},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.degrees) + " degrees";
        const Matrix4 turn = Matrix4::rotation(c.degrees, c.x, c.y, c.z);
        const Quaternion q = Quaternion::fromRotation(turn);
        expectSameTurn(q, byHand(c.degrees, c.x, c.y, c.z), 1e-15, what);
        EXPECT_NEAR(q.lengthSquared(), 1, 1e-15) << what;
        EXPECT_LT(difference(q.matrix(), turn), 1e-15) << what;
        EXPECT_LT(difference(Quaternion::fromAxisAngle({c.x, c.y, c.z}, c.degrees * Pi / 180).matrix(), turn), 1e-15)
            << what;
    }
    // A quarter turn about z: (0, 0, sin 45, cos 45).
    const Quaternion quarter = Quaternion::fromRotation(Matrix4::rotation(90, 0, 0, 1));
    EXPECT_NEAR(quarter.z, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(quarter.w, std::sqrt(0.5), 1e-15);
    // matrix() needs no unit length: twice the quaternion is the same turn.
    const Quaternion q = byHand(70, 0, 0.6, 0.8);
    EXPECT_LT(difference(Quaternion{2 * q.x, 2 * q.y, 2 * q.z, 2 * q.w}.matrix(), q.matrix()), 1e-15);
}

TEST(Quaternion, ProductsComposeTurnsInTheOrderOfMatrices) {
    const Quaternion a = byHand(30, 1, 0, 0), b = byHand(50, 0, 0.6, 0.8);
    EXPECT_LT(difference((a * b).matrix(), a.matrix() * b.matrix()), 1e-15);
    // Two quarter turns about z are a half turn.
    expectSameTurn(byHand(90, 0, 0, 1) * byHand(90, 0, 0, 1), byHand(180, 0, 0, 1), 1e-15);
}

TEST(Quaternion, SlerpHalfwayTheShortWayRoundAndAtItsEnds) {
    const Quaternion identity;
    const Quaternion quarter = byHand(90, 0, 0, 1);
    // Halfway from no turn to a quarter turn about z: an eighth turn.
    expectSameTurn(slerp(identity, quarter, 0.5), byHand(45, 0, 0, 1), 1e-15, "halfway");
    expectSameTurn(slerp(identity, quarter, 0.25), byHand(22.5, 0, 0, 1), 1e-15, "a quarter of the way");
    expectSameTurn(slerp(identity, quarter, 0), identity, 1e-15, "start");
    expectSameTurn(slerp(identity, quarter, 1), quarter, 1e-15, "end");
    // -q is the same turn: the way is still the short one (45 degrees, not 135).
    expectSameTurn(slerp(identity, quarter.negated(), 0.5), byHand(45, 0, 0, 1), 1e-15, "short way round");
    // From 170 to -170 degrees about y the short way crosses 180.
    expectSameTurn(slerp(byHand(170, 0, 1, 0), byHand(-170, 0, 1, 0), 0.5), byHand(180, 0, 1, 0), 1e-15,
                   "across the half turn");
    // Turns so close that the arc is a line still give a unit quaternion between them.
    const Quaternion nearly = byHand(0.001, 1, 0, 0);
    const Quaternion between = slerp(identity, nearly, 0.5);
    EXPECT_NEAR(between.lengthSquared(), 1, 1e-15);
    expectSameTurn(between, byHand(0.0005, 1, 0, 0), 1e-12, "nearly equal turns");
}

TEST(Trs, DecomposedAndRecomposed) {
    const struct { const char* what; Vector3 t; double degrees; Vector3 axis; Vector3 s; } cases[] = {
        {"a move", {1, -2, 3}, 0, {0, 0, 1}, {1, 1, 1}},
        {"a turn and a scale", {0, 0, 0}, 30, {1, 0, 0}, {2, 0.5, 4}},
        {"all three", {-0.5, 0.25, -20}, 131, {0.6, 0, 0.8}, {0.8, 0.7, 1}},
        {"a half turn", {4, 5, 6}, 180, {0, 1, 0}, {1, 3, 1}},
        {"a mirror", {1, 1, 1}, 45, {0, 0, 1}, {-2, 1, 1}},
    };
    for (const auto& c : cases) {
        const Matrix4 m = Matrix4::translation(c.t) * Matrix4::rotation(c.degrees, c.axis.x, c.axis.y, c.axis.z) *
                          Matrix4::scaling(c.s.x, c.s.y, c.s.z);
        Trs trs;
        ASSERT_TRUE(decomposeTrs(m, trs)) << c.what;
        EXPECT_EQ(trs.translation, c.t) << c.what;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(trs.scale[i], c.s[i], 1e-15) << c.what << " scale " << i;
        expectSameTurn(trs.rotation, byHand(c.degrees, c.axis.x, c.axis.y, c.axis.z), 1e-15, c.what);
        EXPECT_LT(difference(trs.matrix(), m), 1e-14) << c.what;
        EXPECT_TRUE(trs.isFinite());
    }
}

TEST(Trs, AShearIsNoTrsAndItsSingularValueSplitRecomposesIt) {
    // Placements that shear: a scale after a turn (as the figure's whole-body
    // frame and its joints make them), a plain shear, one with a mirror.
    const Matrix4 cases[] = {
        Matrix4::scaling(0.8, 0.7, 1) * Matrix4::rotation(91, 1, 0, 0),
        Matrix4::translation(2, -3, 5) * Matrix4::scaling(1, 2, 0.5) * Matrix4::rotation(30, 0, 0, 1) *
            Matrix4::scaling(3, 1, 1),
        rows({1, 0.5, 0, 2,  0, 1, 0, 0,  0, 0.25, 3, -1,  0, 0, 0, 1}),
        Matrix4::scaling(-1, 2, 1) * Matrix4::rotation(60, 1, 1, 0) * Matrix4::scaling(4, 0.25, 1),  // a mirror too
        Matrix4::scaling(1e-3, 1, 1) * Matrix4::rotation(45, 0, 1, 0),  // nearly flat, not flattened
    };
    int index = 0;
    for (const Matrix4& m : cases) {
        const std::string what = "case " + std::to_string(index++);
        Trs trs;
        EXPECT_FALSE(decomposeTrs(m, trs)) << what << ": a shear is not a turn and a scale";
        Trs outer, inner;
        ASSERT_TRUE(splitTrs(m, outer, inner)) << what;
        // Within 1e-12 of the placement's own size.
        double size = 1;
        for (double x : m.m) size = std::max(size, std::fabs(x));
        EXPECT_LT(difference(outer.matrix() * inner.matrix(), m), 1e-12 * size) << what;
        // The inner part is a pure turn; the outer scales along its own axes.
        EXPECT_EQ(inner.translation, Vector3()) << what;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fabs(inner.scale[i]), 1, 1e-12) << what;
        EXPECT_EQ(outer.translation, m.translationPart()) << what;
    }
    // A placement that is a TRS splits too, into itself and no turn at all.
    const Matrix4 plain = Matrix4::translation(1, 2, 3) * Matrix4::rotation(20, 0, 1, 0) * Matrix4::scaling(2, 2, 2);
    Trs outer, inner;
    ASSERT_TRUE(splitTrs(plain, outer, inner));
    EXPECT_LT(difference(outer.matrix() * inner.matrix(), plain), 1e-12 * 3);
}

TEST(Trs, SingularAndNonFinitePlacementsAreRefused) {
    const struct { const char* what; Matrix4 m; } cases[] = {
        {"flattened", Matrix4::scaling(1, 0, 1)},
        {"flattened after a turn", Matrix4::rotation(30, 1, 1, 0) * Matrix4::scaling(0, 2, 2)},
        {"NaN", Matrix4::scaling(Nan, 1, 1)},
        {"infinite", Matrix4::scaling(1, Inf, 1)},
        {"a column of infinities", rows({Inf, 0, 0, 0,  Inf, 1, 0, 0,  Inf, 0, 1, 0,  0, 0, 0, 1})},
    };
    for (const auto& c : cases) {
        Trs trs, outer, inner;
        EXPECT_FALSE(decomposeTrs(c.m, trs)) << c.what;
        EXPECT_FALSE(splitTrs(c.m, outer, inner)) << c.what;
    }
    Trs nan;
    nan.translation.x = Nan;
    EXPECT_FALSE(nan.isFinite());
}
