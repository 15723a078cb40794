// The shapes the figure is built of, intersected exactly (no tessellation):
// a sphere about the origin, a box from the origin to its size, a truncated
// cone along z with a cap only where the drawer draws one (the bottom when
// r1 > 0, the top when r2 > 0), and a single triangle. Each sits under any
// affine placement, shear and non-uniform scale included: a ray is taken into
// the piece's own frame through the inverse placement (its parameter t is the
// same in both frames) and normals come back through the normal matrix.
// Texture coordinates are those GLU gives its quadrics.
#pragma once

#include "math/Matrix4.h"
#include "render/RenderMath.h"

namespace render {

enum class ShapeKind : uint8_t { Sphere, Box, Cone, Triangle };

// The largest coordinate a shape's world bounds may reach: boxes within it
// have finite extents, centres and areas (squares of extents may overflow:
// the hierarchy's costs are then infinite, never NaN).
constexpr double MaxWorldCoordinate = 1e150;

struct Bounds {
    Vector3 lo{1e300, 1e300, 1e300};
    Vector3 hi{-1e300, -1e300, -1e300};

    void add(const Vector3& p);
    void add(const Bounds& b);
    bool empty() const { return lo.x > hi.x; }
    Vector3 centre() const { return (lo + hi) * 0.5; }
    double area() const;  // surface area; 0 when empty
};

// One piece, ready to be hit.
struct Shape {
    ShapeKind kind = ShapeKind::Sphere;
    double size[3] = {};  // sphere: r; box: x, y, z; cone: h, r1, r2 (triangles use `points`)
    Matrix4 toWorld;      // the placement (affine)
    Matrix4 toLocal;      // its inverse
    Vector3 points[3];    // a triangle's corners, already placed in the world
    Vector3 normal;       // a triangle's u x v turned by the normal matrix, unit (as the view lights it)

    // False when the placement is not affine, not finite or singular, or
    // puts the shape beyond MaxWorldCoordinate (the shape is then not made).
    bool place(const Matrix4& placement);
    Bounds bounds() const;  // world-space, enclosing the shape
};

Shape makeSphere(double r);
Shape makeBox(double x, double y, double z);
Shape makeCone(double h, double r1, double r2);
Shape makeTriangle(const double* nine);  // three points in the piece's own frame; call place() after

struct SurfaceHit {
    double t = 0;            // along the ray's direction
    Vector3 normal;          // world space, unit, the surface's outward (or u x v) side
    Vector3 localPoint;      // in the piece's own frame
    double s = 0, tex = 0;   // texture coordinates (GL's: t = 0 is the image's bottom row)
    bool hasTexcoords = false;
};

// The nearest hit with t in (tMin, tMax), if any.
bool intersectShape(const Shape& shape, const Ray& ray, double tMin, double tMax, SurfaceHit& hit);

}  // namespace render
