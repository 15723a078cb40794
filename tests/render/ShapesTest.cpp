// Each shape's intersection against its analytic definition, under random
// affine placements (shear and non-uniform scale included, mirrors too):
// rays aimed at points of the surface hit them with the defined normal,
// rays from inside leave through the surface, grazing rays just outside miss
// and just inside hit, the cone's caps are where the drawer draws them, and
// the texture coordinates are GLU's at every vertex GLU makes.
#include "draw/PieceMesh.h"
#include "render/Shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

using namespace render;

namespace {

// A random affine placement: rotation, non-uniform scale, shear,
// translation; a mirror in some.
Matrix4 randomPlacement(std::mt19937& rng, bool mirror) {
    std::uniform_real_distribution<double> angle(-180, 180), scale(0.3, 3), shear(-0.6, 0.6), move(-5, 5), axis(-1, 1);
    Matrix4 shearing;
    shearing(0, 1) = shear(rng);
    shearing(1, 2) = shear(rng);
    shearing(0, 2) = shear(rng);
    Matrix4 m = Matrix4::translation(move(rng), move(rng), move(rng)) *
                Matrix4::rotation(angle(rng), axis(rng), axis(rng), axis(rng) + 1.5) * shearing *
                Matrix4::scaling(scale(rng) * (mirror ? -1 : 1), scale(rng), scale(rng));
    return m;
}

Vector3 normalOf(const Matrix4& placement, const Vector3& localGradient) {
    return normalized(placement.normalMatrix().transformDirection(localGradient));
}

struct ShapeCase {
    const char* name;
    Shape shape;
    // A point of the surface for (u, v) in [0, 1)^2, its outward gradient in
    // the piece's frame, and whether the point is one a ray from outside
    // along the normal reaches first.
    void (*surface)(const Shape& s, double u, double v, Vector3& p, Vector3& g);
};

void sphereSurface(const Shape& s, double u, double v, Vector3& p, Vector3& g) {
    const double r = s.size[0], z = 2 * v - 1, ring = std::sqrt(1 - z * z), phi = 2 * Pi * u;
    g = Vector3(ring * std::cos(phi), ring * std::sin(phi), z);
    p = g * r;
}

void boxSurface(const Shape& s, double u, double v, Vector3& p, Vector3& g) {
    const int face = static_cast<int>(u * 6);
    const double a = u * 6 - face;
    const int axis = face % 3;
    const double side = face < 3 ? 0 : 1;
    Vector3 q;
    q[axis] = side;
    q[(axis + 1) % 3] = 0.05 + 0.9 * a;
    q[(axis + 2) % 3] = 0.05 + 0.9 * v;
    p = Vector3(q.x * s.size[0], q.y * s.size[1], q.z * s.size[2]);
    g = Vector3();
    g[axis] = (side == 0 ? -1 : 1) * (s.size[axis] < 0 ? -1 : 1);  // a negative size mirrors the box
}

// The cone's side, away from its ends.
void coneSurface(const Shape& s, double u, double v, Vector3& p, Vector3& g) {
    const double h = s.size[0], r1 = s.size[1], r2 = s.size[2];
    const double z = h * (0.05 + 0.9 * v), k = (r2 - r1) / h, r = r1 + k * z, phi = 2 * Pi * u;
    p = Vector3(r * std::cos(phi), r * std::sin(phi), z);
    g = Vector3(p.x, p.y, -k * r);
}

void triangleSurface(const Shape& s, double u, double v, Vector3& p, Vector3& g) {
    if (u + v > 1) {
        u = 1 - u;
        v = 1 - v;
    }
    // The triangle's corners in its own frame are kept in size[] by the case below.
    const Vector3 a(0, 0, 0), b(s.size[0], 0, 0), c(0, s.size[1], s.size[2]);
    p = a + (b - a) * u + (c - a) * v;
    g = cross(b - a, c - a);
}

Shape triangleCase() {
    const double nine[9] = {0, 0, 0, 2, 0, 0, 0, 1.5, 0.5};
    Shape t = makeTriangle(nine);
    t.size[0] = 2;
    t.size[1] = 1.5;
    t.size[2] = 0.5;
    return t;
}

const ShapeCase shapeCases[] = {
    {"Sphere", makeSphere(1.3), sphereSurface},
    {"Box", makeBox(1.0, 2.0, 0.5), boxSurface},
    {"MirroredBox", makeBox(-1.0, 2.0, 0.7), boxSurface},
    {"Cylinder", makeCone(2.0, 0.7, 0.7), coneSurface},
    {"TruncatedCone", makeCone(1.5, 1.0, 0.4), coneSurface},
    {"WideningCone", makeCone(1.0, 0.2, 0.9), coneSurface},
    {"Triangle", triangleCase(), triangleSurface},
};

class ShapeUnderPlacement : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeUnderPlacement, RaysAimedAtSurfacePointsHitThemWithTheDefinedNormal) {
    const ShapeCase& c = GetParam();
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> unit(0, 1);
    int hits = 0;
    for (int placementIndex = 0; placementIndex < 40; ++placementIndex) {
        const Matrix4 placement = randomPlacement(rng, placementIndex % 4 == 3);
        Shape shape = c.shape;
        if (shape.kind == ShapeKind::Triangle) {
            const double nine[9] = {0, 0, 0, c.shape.size[0], 0, 0, 0, c.shape.size[1], c.shape.size[2]};
            shape = makeTriangle(nine);
        }
        ASSERT_TRUE(shape.place(placement));
        for (int k = 0; k < 25; ++k) {
            Vector3 p, g;
            c.surface(c.shape, unit(rng), unit(rng), p, g);
            const Vector3 world = placement.transformPoint(p);
            const Vector3 n = normalOf(placement, g);
            // From outside, along the normal (plus a tilt), towards the point.
            const Vector3 tilt(unit(rng) - 0.5, unit(rng) - 0.5, unit(rng) - 0.5);
            Vector3 from = world + (n + tilt * 0.6) * 4.0;
            if (dot(from - world, n) <= 0) from = world + n * 4.0;
            const Ray ray{from, (world - from) * 0.37};  // not unit length: t is along it
            SurfaceHit hit;
            if (!intersectShape(shape, ray, 1e-9, 1e300, hit)) {
                // Only another part of a non-convex cone could be in the way; none of ours are.
                ADD_FAILURE() << c.name << ": ray towards a surface point missed (placement " << placementIndex << ")";
                continue;
            }
            const Vector3 at = ray.origin + ray.direction * hit.t;
            const double scale = length(world - from);
            // Convex shapes: the aimed point is the first one met.
            EXPECT_LT(length(at - world), 1e-9 * scale) << c.name;
            EXPECT_LT(length(hit.normal - n), 1e-9) << c.name << " normal";
            EXPECT_NEAR(length(hit.normal), 1.0, 1e-12);
            EXPECT_LT(length(hit.localPoint - p), 1e-8) << c.name << " local point";
            ++hits;
        }
    }
    EXPECT_EQ(hits, 40 * 25);
}

// The closed shapes (a triangle has no inside).
class ClosedShapeUnderPlacement : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ClosedShapeUnderPlacement, RaysFromInsideLeaveThroughTheSurface) {
    const ShapeCase& c = GetParam();
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int placementIndex = 0; placementIndex < 20; ++placementIndex) {
        const Matrix4 placement = randomPlacement(rng, placementIndex % 2 == 1);
        Shape shape = c.shape;
        ASSERT_TRUE(shape.place(placement));
        // A point inside in the piece's frame.
        Vector3 inside;
        if (shape.kind == ShapeKind::Sphere) inside = Vector3(0.1, -0.2, 0.3);
        if (shape.kind == ShapeKind::Box) inside = Vector3(shape.size[0] * 0.4, shape.size[1] * 0.6, shape.size[2] * 0.5);
        if (shape.kind == ShapeKind::Cone) inside = Vector3(0.05, 0.05, shape.size[0] * 0.5);
        const Vector3 origin = placement.transformPoint(inside);
        for (int k = 0; k < 30; ++k) {
            const Vector3 d(unit(rng) - 0.5, unit(rng) - 0.5, unit(rng) - 0.5);
            SurfaceHit hit;
            ASSERT_TRUE(intersectShape(shape, {origin, d}, 1e-12, 1e300, hit)) << c.name;
            EXPECT_GT(hit.t, 0);
            // The hit lies on the surface: the shape's definition holds there.
            const Vector3 q = shape.toLocal.transformPoint(origin + d * hit.t);
            if (shape.kind == ShapeKind::Sphere) {
                EXPECT_NEAR(length(q), shape.size[0], 1e-9);
            }
            if (shape.kind == ShapeKind::Box) {
                double onFace = 1e300;
                for (int a = 0; a < 3; ++a) {
                    onFace = std::fmin(onFace, std::fmin(std::fabs(q[a]), std::fabs(q[a] - shape.size[a])));
                    EXPECT_GE(q[a], std::fmin(0.0, shape.size[a]) - 1e-9);
                    EXPECT_LE(q[a], std::fmax(0.0, shape.size[a]) + 1e-9);
                }
                EXPECT_LT(onFace, 1e-9);
            }
            if (shape.kind == ShapeKind::Cone) {
                const double h = shape.size[0], r1 = shape.size[1], r2 = shape.size[2];
                const double r = r1 + (r2 - r1) * q.z / h;
                const bool side = std::fabs(std::sqrt(q.x * q.x + q.y * q.y) - r) < 1e-9;
                const bool cap = std::fabs(q.z) < 1e-9 || std::fabs(q.z - h) < 1e-9;
                EXPECT_TRUE(side || cap) << c.name << " at " << q.x << "," << q.y << "," << q.z;
            }
            // Leaving: the outward normal points along the ray.
            EXPECT_GT(dot(hit.normal, d), 0) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeUnderPlacement, ::testing::ValuesIn(shapeCases),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Shapes, ClosedShapeUnderPlacement, ::testing::ValuesIn(shapeCases, shapeCases + 6),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(Sphere, GrazingRaysJustOutsideMissAndJustInsideHit) {
    std::mt19937 rng(7);
    for (int i = 0; i < 30; ++i) {
        const Matrix4 placement = randomPlacement(rng, i % 2 == 0);
        Shape sphere = makeSphere(2.0);
        ASSERT_TRUE(sphere.place(placement));
        // In the sphere's own frame a ray along x at height y = r (1 +- e) passes just outside or inside.
        for (double e : {1e-6, -1e-6}) {
            const Vector3 o = placement.transformPoint(Vector3(-10, 2.0 * (1 + e), 0));
            const Vector3 d = placement.transformDirection(Vector3(1, 0, 0));
            SurfaceHit hit;
            EXPECT_EQ(intersectShape(sphere, {o, d}, 1e-9, 1e300, hit), e < 0) << "offset " << e;
        }
    }
}

TEST(Box, GrazingRaysAlongAFaceJustOutsideMissAndJustInsideHit) {
    const Matrix4 placement = Matrix4::rotation(30, 1, 2, 3) * Matrix4::scaling(2, 0.5, 1);
    Shape box = makeBox(1, 1, 1);
    ASSERT_TRUE(box.place(placement));
    for (double e : {1e-7, -1e-7}) {
        const Vector3 o = placement.transformPoint(Vector3(-5, 1 + e, 0.5));
        const Vector3 d = placement.transformDirection(Vector3(1, 0, 0));
        SurfaceHit hit;
        EXPECT_EQ(intersectShape(box, {o, d}, 1e-9, 1e300, hit), e < 0) << "offset " << e;
    }
}

// The cone's caps: a ray along the axis from below meets the bottom cap only
// when r1 > 0, from above the top cap only when r2 > 0; otherwise it goes on
// to the side, or through the open end.
struct CapCase {
    double r1, r2;
    bool bottomCap, topCap;
};

class ConeCaps : public ::testing::TestWithParam<CapCase> {};

TEST_P(ConeCaps, AreWhereTheDrawerDrawsThem) {
    const CapCase& c = GetParam();
    const double h = 2;
    const Matrix4 placement = Matrix4::translation(1, 2, 3) * Matrix4::rotation(40, 1, 1, 0) * Matrix4::scaling(1.5, 0.5, 2);
    Shape cone = makeCone(h, c.r1, c.r2);
    ASSERT_TRUE(cone.place(placement));
    SurfaceHit hit;
    // From below, along +z, a little off the axis.
    const double offBelow = 0.25 * std::fmax(std::fabs(c.r1), std::fabs(c.r2));
    const Ray up{placement.transformPoint(Vector3(offBelow, 0, -3)), placement.transformDirection(Vector3(0, 0, 1))};
    const bool hitUp = intersectShape(cone, up, 1e-9, 1e300, hit);
    if (c.bottomCap) {
        ASSERT_TRUE(hitUp);
        EXPECT_NEAR(hit.localPoint.z, 0, 1e-12);
        EXPECT_LT(length(hit.normal - normalOf(placement, Vector3(0, 0, -1))), 1e-12);
    } else if (hitUp) {
        EXPECT_GT(hit.localPoint.z, 1e-6) << "no bottom cap: the ray goes on to the side";
    }
    // From above, along -z.
    const Ray down{placement.transformPoint(Vector3(offBelow, 0, h + 3)), placement.transformDirection(Vector3(0, 0, -1))};
    const bool hitDown = intersectShape(cone, down, 1e-9, 1e300, hit);
    if (c.topCap) {
        ASSERT_TRUE(hitDown);
        EXPECT_NEAR(hit.localPoint.z, h, 1e-12);
        EXPECT_LT(length(hit.normal - normalOf(placement, Vector3(0, 0, 1))), 1e-12);
    } else if (hitDown) {
        EXPECT_LT(hit.localPoint.z, h - 1e-6) << "no top cap: the ray goes on to the side";
    }
}

INSTANTIATE_TEST_SUITE_P(Caps, ConeCaps,
                         ::testing::Values(CapCase{0.8, 0.8, true, true}, CapCase{0.8, 0.0, true, false},
                                           CapCase{0.0, 0.8, false, true}, CapCase{-0.5, 0.8, false, true},
                                           CapCase{0.8, -0.3, true, false}, CapCase{0.0, 0.0, false, false}));

TEST(ConeCaps, AnOpenTubeSeenAlongItsAxisIsSeenThrough) {
    Shape tube = makeCone(1, 0, 0);  // drawCylinder(h, 0, 0): a degenerate side, no caps
    ASSERT_TRUE(tube.place(Matrix4()));
    SurfaceHit hit;
    EXPECT_FALSE(intersectShape(tube, {{0.01, 0, -5}, {0, 0, 1}}, 1e-9, 1e300, hit));
}

// Texture coordinates: at every vertex of GLU's sphere, cylinder and disks
// (as the view draws them, draw/PieceMesh), the exact shape gives the
// vertex's texture coordinates (the seam's s = 1 is s = 0 again).
double wrapDistance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::fmin(d, std::fabs(d - 1));
}

// `rims`: skip the vertices on a cone's end rings, where side and cap meet
// (either may be hit there).
void expectMeshTexcoords(const Shape& shape, const PieceMesh& mesh, const char* what, bool skipPoles, bool rims = false) {
    ASSERT_FALSE(mesh.texcoords.empty());
    int checked = 0;
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vector3 p(mesh.positions[3 * i], mesh.positions[3 * i + 1], mesh.positions[3 * i + 2]);
        const Vector3 n(mesh.normals[3 * i], mesh.normals[3 * i + 1], mesh.normals[3 * i + 2]);
        const double s = mesh.texcoords[2 * i], t = mesh.texcoords[2 * i + 1];
        if (skipPoles && std::fabs(n.z) > 0.9999) continue;  // s is meaningless at a pole
        if (rims) {
            const double h = shape.size[0], rho = std::sqrt(p.x * p.x + p.y * p.y);
            if ((std::fabs(p.z) < 1e-6 && std::fabs(rho - shape.size[1]) < 1e-4) ||
                (std::fabs(p.z - h) < 1e-6 && std::fabs(rho - shape.size[2]) < 1e-4))
                continue;
        }
        // A ray onto the vertex from outside along its normal.
        SurfaceHit hit;
        const Vector3 from = p + n * 0.5;
        ASSERT_TRUE(intersectShape(shape, {from, p - from}, 1e-9, 1e300, hit)) << what << " vertex " << i;
        EXPECT_LT(wrapDistance(hit.s, s), 2e-6) << what << " s at vertex " << i;
        EXPECT_NEAR(hit.tex, t, 2e-6) << what << " t at vertex " << i;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST(Texcoords, SphereGivesGlusAtEveryVertex) {
    Shape sphere = makeSphere(1.5);
    ASSERT_TRUE(sphere.place(Matrix4()));
    expectMeshTexcoords(sphere, sphereMesh(1.5, 32), "sphere", true);
}

TEST(Texcoords, CylinderSideAndCapsGiveGlusAtEveryVertex) {
    Shape cone = makeCone(2.0, 1.0, 0.6);
    ASSERT_TRUE(cone.place(Matrix4()));
    // The side's and the caps' vertices (the mesh holds both), but for the rims where they meet.
    PieceMesh side = cylinderMesh(2.0, 1.0, 0.6, 20);
    expectMeshTexcoords(cone, side, "cylinder", false, true);
}

TEST(Texcoords, DisksLayTheTextureFlat) {
    Shape cone = makeCone(1.0, 0.8, 0.0);  // the bottom cap only
    ASSERT_TRUE(cone.place(Matrix4()));
    const PieceMesh disk = diskMesh(0.8, 12, false);
    for (size_t i = 0; i < disk.vertexCount(); ++i) {
        const Vector3 p(disk.positions[3 * i], disk.positions[3 * i + 1], 0);
        if (std::fabs(std::sqrt(p.x * p.x + p.y * p.y) - 0.8) < 1e-6) continue;  // the rim: the side is there too
        SurfaceHit hit;
        ASSERT_TRUE(intersectShape(cone, {p - Vector3(0, 0, 1), {0, 0, 1}}, 1e-9, 1e300, hit));
        EXPECT_NEAR(hit.s, disk.texcoords[2 * i], 2e-6);
        EXPECT_NEAR(hit.tex, disk.texcoords[2 * i + 1], 2e-6);
    }
}

TEST(Shape, ASingularOrNonFinitePlacementIsRefused) {
    Shape s = makeSphere(1);
    EXPECT_FALSE(s.place(Matrix4::scaling(1, 0, 1)));
    Matrix4 infinite;
    infinite(0, 3) = INFINITY;
    EXPECT_FALSE(s.place(infinite));
    Matrix4 projective;
    projective(3, 0) = 0.5;
    EXPECT_FALSE(s.place(projective));
}

TEST(Shape, BoundsEncloseEveryHit) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (const ShapeCase& c : shapeCases) {
        for (int i = 0; i < 10; ++i) {
            const Matrix4 placement = randomPlacement(rng, i % 3 == 0);
            Shape shape = c.shape;
            ASSERT_TRUE(shape.place(placement));
            const Bounds b = shape.bounds();
            for (int k = 0; k < 200; ++k) {
                const Vector3 o = placement.translationPart() + Vector3(unit(rng), unit(rng), unit(rng)) * 20;
                const Vector3 d = placement.translationPart() + Vector3(unit(rng), unit(rng), unit(rng)) - o;
                SurfaceHit hit;
                if (!intersectShape(shape, {o, d}, 1e-9, 1e300, hit)) continue;
                const Vector3 p = o + d * hit.t;
                for (int a = 0; a < 3; ++a) {
                    EXPECT_GE(p[a], b.lo[a]) << c.name;
                    EXPECT_LE(p[a], b.hi[a]) << c.name;
                }
            }
        }
    }
}

}  // namespace
