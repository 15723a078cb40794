// Vector3 and Matrix4 against cases worked by hand: products, turns about
// each axis and an oblique one, exact quarter turns, gluLookAt's and
// gluPerspective's definitions, the affine inverse, the normal matrix, and
// the refusal of singular and non-finite placements.
#include "math/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double Pi = 3.14159265358979323846;
const double Nan = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// A matrix written as it reads on paper: four rows of four.
Matrix4 rows(std::initializer_list<double> values) {
    double v[16];
    int i = 0;
    for (double x : values) v[i++] = x;
    return Matrix4::fromRowMajor(v);
}

void expectNear(const Matrix4& got, const Matrix4& expected, double tolerance, const std::string& what = "") {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got(r, c), expected(r, c), tolerance) << what << " element (" << r << ", " << c << ")";
}

}  // namespace

TEST(Vector3, DotCrossLengthAndTheZeroVectorNormalised) {
    const Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    EXPECT_EQ(cross(x, y), z);  // right-handed
    EXPECT_EQ(cross(y, z), x);
    EXPECT_EQ(cross(z, x), y);
    EXPECT_EQ(cross(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(-3, 6, -3));  // 2*6-3*5, 3*4-1*6, 1*5-2*4
    EXPECT_EQ(dot(Vector3(1, 2, 3), Vector3(4, -5, 6)), 12.0);
    EXPECT_EQ(length(Vector3(2, 3, 6)), 7.0);
    EXPECT_EQ(normalized(Vector3(0, 3, 4)), Vector3(0, 0.6, 0.8));
    EXPECT_EQ(normalized(Vector3()), Vector3());  // no NaN
    EXPECT_FALSE(isFinite(Vector3(1, Nan, 0)));
    EXPECT_TRUE(isFinite(Vector3(1, 2, 3)));
}

TEST(Matrix4, IsColumnMajorAsGlStoresIt) {
    const Matrix4 m = rows({1, 2, 3, 4,  5, 6, 7, 8,  9, 10, 11, 12,  13, 14, 15, 16});
    const double columnMajor[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], columnMajor[i]) << i;
    EXPECT_EQ(Matrix4::fromColumnMajor(columnMajor), m);
    EXPECT_EQ(m.column(3), Vector3(4, 8, 12));
    EXPECT_EQ(Matrix4::translation(1, 2, 3).translationPart(), Vector3(1, 2, 3));
    EXPECT_EQ(Matrix4(), rows({1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1}));
}

TEST(Matrix4, ProductsWorkedByHand) {
    const struct { const char* what; Matrix4 a, b, product; } cases[] = {
        {"general", rows({1, 2, 0, 1,  0, 1, 3, 0,  2, 0, 1, 0,  0, 0, 0, 1}),
                    rows({2, 0, 1, 0,  1, 1, 0, 2,  0, 3, 1, 0,  0, 0, 0, 1}),
                    // row i of a times column j of b
                    rows({4, 2, 1, 5,  1, 10, 3, 2,  4, 3, 3, 0,  0, 0, 0, 1})},
        {"translate then scale", Matrix4::translation(1, 2, 3), Matrix4::scaling(2, 4, 8),
                    rows({2, 0, 0, 1,  0, 4, 0, 2,  0, 0, 8, 3,  0, 0, 0, 1})},
        {"scale then translate", Matrix4::scaling(2, 4, 8), Matrix4::translation(1, 2, 3),
                    rows({2, 0, 0, 2,  0, 4, 0, 8,  0, 0, 8, 24,  0, 0, 0, 1})},
        {"projective rows", rows({1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, -1, 0}),
                    Matrix4::translation(0, 0, -5),
                    rows({1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, -5,  0, 0, -1, 5})},
    };
    for (const auto& c : cases) EXPECT_EQ(c.a * c.b, c.product) << c.what;
    // The point (1, 1, 1) through "translate then scale": scaled first, then moved.
    EXPECT_EQ((Matrix4::translation(1, 2, 3) * Matrix4::scaling(2, 4, 8)).transformPoint({1, 1, 1}),
              Vector3(3, 6, 11));
    EXPECT_EQ(Matrix4::translation(1, 2, 3).transformDirection({1, 1, 1}), Vector3(1, 1, 1));
}

TEST(Matrix4, TurnsAboutEachAxisAndAnObliqueOne) {
    const double c = std::cos(30 * Pi / 180), s = 0.5;  // a 30-degree turn
    const struct { const char* what; double x, y, z; Matrix4 expected; } cases[] = {
        {"x", 1, 0, 0, rows({1, 0, 0, 0,  0, c, -s, 0,  0, s, c, 0,  0, 0, 0, 1})},
        {"y", 0, 1, 0, rows({c, 0, s, 0,  0, 1, 0, 0,  -s, 0, c, 0,  0, 0, 0, 1})},
        {"z", 0, 0, 1, rows({c, -s, 0, 0,  s, c, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1})},
        {"z, an axis of any length", 0, 0, 7.5, rows({c, -s, 0, 0,  s, c, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1})},
        {"-z is the turn the other way", 0, 0, -1, rows({c, s, 0, 0,  -s, c, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1})},
    };
    for (const auto& t : cases) expectNear(Matrix4::rotation(30, t.x, t.y, t.z), t.expected, 1e-15, t.what);
    // A third of a turn about (1, 1, 1) takes x to y, y to z and z to x.
    expectNear(Matrix4::rotation(120, 1, 1, 1), rows({0, 0, 1, 0,  1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 0, 1}), 1e-15,
               "oblique");
    // It keeps its axis and the length of whatever it turns.
    const Matrix4 oblique = Matrix4::rotation(37, 2, -1, 0.5);
    const Vector3 axis = oblique.transformDirection({2, -1, 0.5});
    EXPECT_NEAR(axis.x, 2, 1e-15);
    EXPECT_NEAR(axis.y, -1, 1e-15);
    EXPECT_NEAR(axis.z, 0.5, 1e-15);
    EXPECT_NEAR(length(oblique.transformDirection({3, 4, 12})), 13, 1e-14);
    EXPECT_NEAR(oblique.linearDeterminant(), 1, 1e-15);
    // No axis: no turn.
    EXPECT_EQ(Matrix4::rotation(45, 0, 0, 0), Matrix4());
}

TEST(Matrix4, WholeQuarterTurnsAreExact) {
    // (degrees, sine, cosine): exactly 0 and +-1, never 6e-17.
    const struct { double degrees, s, c; } cases[] = {
        {0, 0, 1},    {90, 1, 0},   {180, 0, -1},  {270, -1, 0}, {360, 0, 1},
        {-90, -1, 0}, {450, 1, 0},  {-720, 0, 1},  {-180, 0, -1}, {1e6 * 90, 0, 1},
    };
    for (const auto& t : cases) {
        const Matrix4 z = Matrix4::rotation(t.degrees, 0, 0, 1);
        EXPECT_EQ(z, rows({t.c, -t.s, 0, 0,  t.s, t.c, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1})) << t.degrees;
        const Matrix4 x = Matrix4::rotation(t.degrees, 1, 0, 0);
        EXPECT_EQ(x, rows({1, 0, 0, 0,  0, t.c, -t.s, 0,  0, t.s, t.c, 0,  0, 0, 0, 1})) << t.degrees;
    }
    // The figure's "rotate -90 about x, move, rotate 90 about x" is an exact move.
    const Matrix4 m = Matrix4::rotation(-90, 1, 0, 0) * Matrix4::translation(0, 3, 0) * Matrix4::rotation(90, 1, 0, 0);
    EXPECT_EQ(m, Matrix4::translation(0, 0, -3));
}

// gluLookAt as its manual defines it: f = normalised (centre - eye),
// s = f x normalised(up), u = normalised(s) x f, the rows s, u, -f, then a
// move by -eye.
Matrix4 lookAtByDefinition(Vector3 eye, Vector3 centre, Vector3 up) {
    Vector3 f = centre - eye;
    f = f / std::sqrt(dot(f, f));
    up = up / std::sqrt(dot(up, up));
    Vector3 s = {f.y * up.z - f.z * up.y, f.z * up.x - f.x * up.z, f.x * up.y - f.y * up.x};
    s = s / std::sqrt(dot(s, s));
    const Vector3 u = {s.y * f.z - s.z * f.y, s.z * f.x - s.x * f.z, s.x * f.y - s.y * f.x};
    const Matrix4 rotation = rows({s.x, s.y, s.z, 0,  u.x, u.y, u.z, 0,  -f.x, -f.y, -f.z, 0,  0, 0, 0, 1});
    return rotation * Matrix4::translation(-eye.x, -eye.y, -eye.z);
}

TEST(Matrix4, LookAtIsGluLookAt) {
    // Worked by hand: from (5, 0, 0) at the origin, up y: f = -x, s = f x y = -z,
    // u = s x f = y; the rows -z, y, x, and the origin 5 units ahead.
    expectNear(Matrix4::lookAt({5, 0, 0}, {0, 0, 0}, {0, 1, 0}),
               rows({0, 0, -1, 0,  0, 1, 0, 0,  1, 0, 0, -5,  0, 0, 0, 1}), 1e-15, "from +x");
    EXPECT_EQ(Matrix4::lookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0}), Matrix4::translation(0, 0, -5));
    // Any up not along the view gives the same view as its part across it.
    expectNear(Matrix4::lookAt({0, 0, 5}, {0, 0, 0}, {0, 3, 1}), Matrix4::translation(0, 0, -5), 1e-15, "tilted up");

    const struct { Vector3 eye, centre, up; } cases[] = {
        {{0, 3.9733866, 19.601332}, {0, 0, 0}, {0, 1, 0}},  // the default camera
        {{1.5, -2, 7}, {0.25, 1, -3}, {0.1, 1, 0.2}},
        {{-4, 10, -6}, {2, 2, 2}, {0, -1, 0}},              // over the top: up is -y
    };
    for (const auto& t : cases) {
        const Matrix4 m = Matrix4::lookAt(t.eye, t.centre, t.up);
        expectNear(m, lookAtByDefinition(t.eye, t.centre, t.up), 1e-14);
        // The eye goes to the origin, the centre straight ahead (-z).
        const Vector3 eye = m.transformPoint(t.eye), centre = m.transformPoint(t.centre);
        EXPECT_NEAR(length(eye), 0, 1e-14);
        EXPECT_NEAR(centre.x, 0, 1e-14);
        EXPECT_NEAR(centre.y, 0, 1e-14);
        EXPECT_NEAR(centre.z, -length(t.centre - t.eye), 1e-13);
    }
    // The eye on the centre: what is finite is kept, nothing becomes NaN.
    EXPECT_TRUE(Matrix4::lookAt({1, 2, 3}, {1, 2, 3}, {0, 1, 0}).isFinite());
    EXPECT_TRUE(Matrix4::lookAt({0, 0, 5}, {0, 0, 0}, {0, 0, 1}).isFinite());  // up along the view
}

TEST(Matrix4, PerspectiveIsGluPerspective) {
    // 90 degrees, twice as wide as high, near 1, far 3: f = cot 45 = 1.
    expectNear(Matrix4::perspective(90, 2, 1, 3),
               rows({0.5, 0, 0, 0,  0, 1, 0, 0,  0, 0, -2, -3,  0, 0, -1, 0}), 1e-15, "90 degrees");
    // The view's: 30 degrees, near 1, far 100; the near plane's centre goes to depth -1, the far's to +1.
    const Matrix4 p = Matrix4::perspective(30, 340.0 / 296.0, 1, 100);
    const double f = 1 / std::tan(15 * Pi / 180);
    EXPECT_NEAR(p(1, 1), f, 1e-14);
    EXPECT_NEAR(p(0, 0), f * 296.0 / 340.0, 1e-14);
    const auto depth = [&](double z) { return (p(2, 2) * z + p(2, 3)) / (p(3, 2) * z); };
    EXPECT_NEAR(depth(-1), -1, 1e-14);
    EXPECT_NEAR(depth(-100), 1, 1e-14);
}

TEST(Matrix4, AffineInverseTimesTheMatrixIsTheIdentity) {
    const Matrix4 cases[] = {
        Matrix4::translation(1, -2, 3),
        Matrix4::rotation(33, 1, 2, 3) * Matrix4::translation(4, 5, 6),
        Matrix4::translation(0.5, 0, -20) * Matrix4::scaling(0.8, 0.7, 1) * Matrix4::rotation(91, 1, 0, 0),
        rows({1, 0.5, 0, 2,  0, 1, 0, 0,  0, 0.25, 3, -1,  0, 0, 0, 1}),  // a shear
        Matrix4::scaling(-1, 2, 0.001),                                    // a mirror, flat but not flattened
    };
    for (const Matrix4& m : cases) {
        Matrix4 inverse;
        ASSERT_TRUE(m.invertAffine(inverse));
        expectNear(inverse * m, Matrix4(), 1e-12);
        expectNear(m * inverse, Matrix4(), 1e-12);
    }
    // By hand: the inverse of "scale by 2, then move by (1, 2, 3)".
    Matrix4 inverse;
    ASSERT_TRUE((Matrix4::translation(1, 2, 3) * Matrix4::scaling(2, 2, 2)).invertAffine(inverse));
    EXPECT_EQ(inverse, rows({0.5, 0, 0, -0.5,  0, 0.5, 0, -1,  0, 0, 0.5, -1.5,  0, 0, 0, 1}));
}

TEST(Matrix4, SingularAndNonFinitePlacementsAreRefusedAndLeaveTheResultAlone) {
    const Matrix4 sentinel = Matrix4::translation(7, 7, 7);
    const struct { const char* what; Matrix4 m; } cases[] = {
        {"flattened", Matrix4::scaling(1, 0, 1)},
        {"two equal columns", rows({1, 1, 0, 0,  2, 2, 0, 0,  3, 3, 1, 0,  0, 0, 0, 1})},
        {"NaN", Matrix4::scaling(1, Nan, 1)},
        {"infinite", Matrix4::scaling(Inf, 1, 1)},
        {"an infinite move", Matrix4::translation(Inf, 0, 0)},
        {"too small to invert", Matrix4::scaling(1e-200, 1e-200, 1e-200)},
    };
    for (const auto& c : cases) {
        Matrix4 inverse = sentinel;
        EXPECT_FALSE(c.m.invertAffine(inverse)) << c.what;
        EXPECT_EQ(inverse, sentinel) << c.what;
    }
    EXPECT_FALSE(Matrix4::scaling(1, Nan, 1).isFinite());
    EXPECT_TRUE(Matrix4::scaling(1, 2, 1).isAffine());
    EXPECT_FALSE(Matrix4::perspective(30, 1, 1, 100).isAffine());
}

TEST(Matrix4, TheNormalMatrixTurnsNormalsAsTheSurfaceTurns) {
    // A scale's normal matrix is its inverse scale.
    expectNear(Matrix4::scaling(2, 4, 8).normalMatrix(), Matrix4::scaling(0.5, 0.25, 0.125), 1e-15, "scale");
    // A turn's is the turn; a move does not count.
    const Matrix4 turn = Matrix4::rotation(40, 1, -2, 0.5);
    expectNear((Matrix4::translation(3, 4, 5) * turn).normalMatrix(), turn, 1e-15, "turn");
    // The shear x' = x + y: the plane x = y (normal (1, -1, 0)) goes to the
    // plane x' = 2 y', normal (1, -2, 0): (M^-1)^T (1, -1, 0) = (1, -2, 0).
    const Matrix4 shear = rows({1, 1, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1});
    const Vector3 n = shear.normalMatrix().transformDirection({1, -1, 0});
    EXPECT_EQ(n, Vector3(1, -2, 0));
    // A flattened placement has none: the identity.
    EXPECT_EQ(Matrix4::scaling(1, 0, 1).normalMatrix(), Matrix4());
}
