// Tests of Vec3 and Mat4: component access, vector arithmetic, the matrices
// the camera composes and the point transform.
#include <gtest/gtest.h>

#include <cmath>

#include "view/Mat4.h"
#include "view/Vec3.h"

namespace {

// The float nearest pi/2 lies about 4.4e-8 above it, so its cosine is about -4.4e-8 instead of 0,
// and components that a quarter turn should clear come out that small. This is why the rotation
// cases compare with a tolerance.
const float kHalfPi = 1.5707964f;  // pi/2 in single precision
const float kTolerance = 1e-6f;    // single-precision rounding of sin/cos near pi/2

// EXPECT_NEAR accepts a difference equal to the tolerance, so passing 0.0f asks for equality. The
// translation tests do that because small integers add exactly in float. A NaN component fails
// whatever the tolerance.
void expectNear(const Vec3& expected, const Vec3& actual, float tolerance) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// One row of the rotation table: matrix * point must give expected, and name labels a failure.
struct RotationCase {
    const char* name;
    Mat4 matrix;
    Vec3 point;
    Vec3 expected;
};

}  // namespace

TEST(Vec3Test, DefaultIsZeroAndThreeFloatConstructorStoresInOrder) {
    const Vec3 zero;
    EXPECT_EQ(0.0f, zero.x);
    EXPECT_EQ(0.0f, zero.y);
    EXPECT_EQ(0.0f, zero.z);
    const Vec3 v(1.5f, -2.0f, 3.25f);
    EXPECT_EQ(1.5f, v.x);
    EXPECT_EQ(-2.0f, v.y);
    EXPECT_EQ(3.25f, v.z);
}

TEST(Vec3Test, IndexZeroOneTwoAreXYZAndWritableOnNonConstVector) {
    Vec3 v(1.0f, 2.0f, 3.0f);
    // Reading through a const reference requires indexing to work on a const vector; the writes
    // below go through the non-const v.
    const Vec3& c = v;
    EXPECT_EQ(1.0f, c[0]);
    EXPECT_EQ(2.0f, c[1]);
    EXPECT_EQ(3.0f, c[2]);
    v[0] = 7.0f;
    v[1] = 8.0f;
    v[2] = 9.0f;
    EXPECT_EQ(7.0f, v.x);
    EXPECT_EQ(8.0f, v.y);
    EXPECT_EQ(9.0f, v.z);
    // Equal addresses show that indexing returns a reference to the member itself, not to a copy.
    EXPECT_EQ(&v.y, &v[1]);
}

TEST(Vec3Test, SumDifferenceAndScaleAreComponentwise) {
    const Vec3 a(1.0f, 2.0f, 3.0f);
    // Inputs and results here are exact in binary floating point, so EXPECT_EQ is enough and no
    // tolerance is needed.
    const Vec3 b(0.5f, -4.0f, 10.0f);
    const Vec3 sum = a + b;
    EXPECT_EQ(1.5f, sum.x);
    EXPECT_EQ(-2.0f, sum.y);
    EXPECT_EQ(13.0f, sum.z);
    const Vec3 difference = a - b;
    EXPECT_EQ(0.5f, difference.x);
    EXPECT_EQ(6.0f, difference.y);
    EXPECT_EQ(-7.0f, difference.z);
    const Vec3 scaled = a * -2.5;
    EXPECT_EQ(-2.5f, scaled.x);
    EXPECT_EQ(-5.0f, scaled.y);
    EXPECT_EQ(-7.5f, scaled.z);
}

TEST(Vec3Test, ScaleByDoubleIsRoundedOnceToFloat) {
    // 9 * 0.1 formed in double and rounded once (0.9f) differs from the float
    // product 9.0f * 0.1f, so this tells the two roundings apart.
    const Vec3 scaled = Vec3(9.0f, 1.0f, 0.0f) * 0.1;
    EXPECT_EQ(0.9f, scaled.x);
    EXPECT_NE(9.0f * 0.1f, scaled.x);
    // With a component of 1 the product is 0.1 itself, so what remains is the single rounding from
    // double to float.
    EXPECT_EQ(static_cast<float>(0.1), scaled.y);
    EXPECT_EQ(0.0f, scaled.z);
}

TEST(Vec3Test, DivideAssignDividesInPlaceAndReturnsTheVector) {
    Vec3 v(2.0f, -4.0f, 8.0f);
    // Binding to a non-const reference needs /= to return an lvalue, and the address check shows
    // that it is v. Dividing by 4, a power of two, is exact.
    Vec3& result = (v /= 4.0f);
    EXPECT_EQ(&v, &result);
    EXPECT_EQ(0.5f, v.x);
    EXPECT_EQ(-1.0f, v.y);
    EXPECT_EQ(2.0f, v.z);
}

TEST(Vec3Test, DotIsSumOfComponentProducts) {
    // Worked sums: 4 + 10 + 18 = 32, 0 for perpendicular axes, and -1 - 4 - 9 = -14 for opposite
    // directions.
    EXPECT_EQ(32.0f, dot(Vec3(1.0f, 2.0f, 3.0f), Vec3(4.0f, 5.0f, 6.0f)));
    EXPECT_EQ(0.0f, dot(Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f)));
    EXPECT_EQ(-14.0f, dot(Vec3(1.0f, 2.0f, 3.0f), Vec3(-1.0f, -2.0f, -3.0f)));
}

TEST(Vec3Test, CrossProductsFollowTheRightHandRule) {
    // Three cyclic axis pairs, one reversed pair that flips the sign, a general pair and a
    // parallel pair that gives zero. The general one is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3,
    // 6, -3).
    const struct {
        Vec3 a, b, expected;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
        {{2, 0, 0}, {4, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 r = cross(c.a, c.b);
        SCOPED_TRACE(testing::Message() << "(" << c.a.x << "," << c.a.y << "," << c.a.z
                                        << ") x (" << c.b.x << "," << c.b.y << "," << c.b.z << ")");
        // EXPECT_EQ compares with ==, so a zero component passes whether it comes out as 0 or -0.
        EXPECT_EQ(c.expected.x, r.x);
        EXPECT_EQ(c.expected.y, r.y);
        EXPECT_EQ(c.expected.z, r.z);
    }
}

TEST(Vec3Test, NormalisingTheZeroVectorGivesNaN) {
    // The math layer has no guard: 0 / sqrt(0) is 0 / 0.
    Vec3 v;
    v /= std::sqrt(dot(v, v));
    // NaN is unequal even to itself, so EXPECT_EQ could not check this result.
    EXPECT_TRUE(std::isnan(v.x));
    EXPECT_TRUE(std::isnan(v.y));
    EXPECT_TRUE(std::isnan(v.z));
}

TEST(Mat4Test, DefaultIsIdentity) {
    const Mat4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(r == c ? 1.0f : 0.0f, m[r][c]) << r << "," << c;
}

TEST(Mat4Test, RowsAreContiguousRowMajor) {
    Mat4 m;
    m[2][3] = 5.0f;
    m[1][0] = 7.0f;
    // Row-major order puts [2][3] at flat index 11 and [1][0] at 4; column-major storage would put
    // them at 14 and 1.
    EXPECT_EQ(5.0f, m.m[4 * 2 + 3]);
    EXPECT_EQ(7.0f, m.m[4 * 1 + 0]);
}

TEST(Mat4Test, TranslationSitsInLastColumnOfIdentity) {
    const Mat4 t = Mat4::translation(Vec3(1.0f, 2.0f, 3.0f));
    const Mat4 identity;
    // The loop stops before column 3, which is checked separately below. It does cover the bottom
    // row, whose first three entries must stay 0.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(identity[r][c], t[r][c]);
    EXPECT_EQ(1.0f, t[0][3]);
    EXPECT_EQ(2.0f, t[1][3]);
    EXPECT_EQ(3.0f, t[2][3]);
    EXPECT_EQ(1.0f, t[3][3]);
}

TEST(Mat4Test, TranslationMovesPoints) {
    const Mat4 t = Mat4::translation(Vec3(1.0f, 2.0f, 3.0f));
    expectNear(Vec3(1, 2, 3), t * Vec3(), 0.0f);
    expectNear(Vec3(2, 3, 4), t * Vec3(1, 1, 1), 0.0f);
}

TEST(Mat4Test, RotationsAboutXAndYTurnCounterClockwiseSeenFromThePositiveAxis) {
    // Positive and negative quarter turns, plus points on the axis, which must not move. For
    // Y(pi/2), x goes to (cos, 0, -sin), about (0, 0, -1), and z goes to (sin, 0, cos), about (1,
    // 0, 0).
    const RotationCase cases[] = {
        {"Y(pi/2) x", Mat4::rotationY(kHalfPi), {1, 0, 0}, {0, 0, -1}},
        {"Y(pi/2) z", Mat4::rotationY(kHalfPi), {0, 0, 1}, {1, 0, 0}},
        {"Y(pi/2) y", Mat4::rotationY(kHalfPi), {0, 1, 0}, {0, 1, 0}},
        {"Y(-pi/2) x", Mat4::rotationY(-kHalfPi), {1, 0, 0}, {0, 0, 1}},
        {"X(pi/2) y", Mat4::rotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
        {"X(pi/2) z", Mat4::rotationX(kHalfPi), {0, 0, 1}, {0, -1, 0}},
        {"X(pi/2) x", Mat4::rotationX(kHalfPi), {1, 0, 0}, {1, 0, 0}},
        {"X(-pi/2) y", Mat4::rotationX(-kHalfPi), {0, 1, 0}, {0, 0, -1}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(c.expected, c.matrix * c.point, kTolerance);
    }
}

TEST(Mat4Test, RotationEntriesAreSingleRoundedSineAndCosine) {
    const float angle = 0.2f;
    // The sine is taken in double and rounded once. A sine computed in float could differ in the
    // last bit, and the exact comparisons below would then fail.
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const Mat4 rx = Mat4::rotationX(angle);
    EXPECT_EQ(c, rx[1][1]);
    EXPECT_EQ(-s, rx[1][2]);
    EXPECT_EQ(s, rx[2][1]);
    EXPECT_EQ(c, rx[2][2]);
    EXPECT_EQ(1.0f, rx[0][0]);
    EXPECT_EQ(1.0f, rx[3][3]);
    const Mat4 ry = Mat4::rotationY(angle);
    // The negative sine sits below the diagonal at [2][0] for Y, but above it at [1][2] for X.
    // Swapping the two signs would reverse the direction of the turn.
    EXPECT_EQ(c, ry[0][0]);
    EXPECT_EQ(s, ry[0][2]);
    EXPECT_EQ(-s, ry[2][0]);
    EXPECT_EQ(c, ry[2][2]);
    EXPECT_EQ(1.0f, ry[1][1]);
    EXPECT_EQ(1.0f, ry[3][3]);
}

TEST(Mat4Test, PointTransformIgnoresTheFourthRow) {
    Mat4 m = Mat4::translation(Vec3(1.0f, 2.0f, 3.0f));
    // The fourth row becomes (5, 0, 0, 4), so a full homogeneous product would give w = 5 * 1 + 4
    // = 9 for this point. The expected (2, 4, 6) is the plain sum without that division.
    m[3][0] = 5.0f;
    m[3][3] = 4.0f;  // would halve or quarter the result if w were divided out
    expectNear(Vec3(2, 4, 6), m * Vec3(1, 2, 3), 0.0f);
}

TEST(Mat4Test, PointTransformUsesAllThreeColumnsAndTheTranslation) {
    Mat4 m;
    // Twelve different values fill the first three rows, so a mixed-up index changes the result;
    // the fourth row keeps its identity values. The expected point works out to (9, 21, 33).
    const float values[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int i = 0; i < 12; ++i) m.m[i] = values[i];
    // rows dotted with (1, -1, 2, 1)
    expectNear(Vec3(1 - 2 + 6 + 4, 5 - 6 + 14 + 8, 9 - 10 + 22 + 12), m * Vec3(1, -1, 2), 0.0f);
}
