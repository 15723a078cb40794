// Exact ray intersection of the four shapes in their own frames, and their
// world bounds.
#include "render/Shapes.h"

#include <cmath>  // for: sqrt(), fabs()

namespace render {

namespace {

// Normals are covectors: they turn by the transposed inverse of the placement.
Vector3 normalToWorld(const Matrix4& toLocal, const Vector3& g) {
    return normalized(Vector3(toLocal(0, 0) * g.x + toLocal(1, 0) * g.y + toLocal(2, 0) * g.z,
                              toLocal(0, 1) * g.x + toLocal(1, 1) * g.y + toLocal(2, 1) * g.z,
                              toLocal(0, 2) * g.x + toLocal(1, 2) * g.y + toLocal(2, 2) * g.z));
}

// The roots of a t^2 + 2 b t + c = 0, smaller first; false when none are real.
bool solveQuadratic(double a, double b, double c, double& t0, double& t1) {
    if (a == 0) {
        if (b == 0) return false;
        t0 = t1 = -c / (2 * b);
        return true;
    }
    const double disc = b * b - a * c;
    if (disc < 0) return false;
    const double root = std::sqrt(disc);
    const double q = b < 0 ? -b + root : -b - root;  // no cancellation
    if (q == 0) {
        t0 = t1 = 0;
        return true;
    }
    t0 = q / a;
    t1 = c / q;
    if (t0 > t1) {
        const double swap = t0;
        t0 = t1;
        t1 = swap;
    }
    return true;
}

// GLU's angular coordinate: s runs from 1 down to 0 as the angle from +y
// turns towards +x (its slices start at +y and turn through +x).
double aroundZ(double x, double y) {
    double angle = arcTan2(x, y);  // 0 at +y, pi/2 at +x
    if (angle < 0) angle += 2 * Pi;
    return 1 - angle / (2 * Pi);
}

bool sphereHit(const Shape& shape, const Vector3& o, const Vector3& d, double tMin, double tMax, SurfaceHit& hit) {
    const double r = shape.size[0];
    double t0, t1;
    if (!solveQuadratic(dot(d, d), dot(o, d), dot(o, o) - r * r, t0, t1)) return false;
    double t = t0;
    if (!(t > tMin && t < tMax)) {
        t = t1;
        if (!(t > tMin && t < tMax)) return false;
    }
    const Vector3 p = o + d * t;
    hit.t = t;
    hit.localPoint = p;
    hit.normal = normalToWorld(shape.toLocal, p);
    // GLU's sphere: s around z, t from the -z pole (0) to the +z pole (1). A
    // negative radius mirrors the vertices, which p / r undoes.
    const Vector3 u = p / r;
    double z = u.z;
    if (z > 1) z = 1;
    if (z < -1) z = -1;
    hit.s = aroundZ(u.x, u.y);
    hit.tex = 1 - arcTan2(std::sqrt(1 - z * z), z) / Pi;
    hit.hasTexcoords = true;
    return true;
}

bool boxHit(const Shape& shape, const Vector3& o, const Vector3& d, double tMin, double tMax, SurfaceHit& hit) {
    double enter = tMin, exit = tMax;
    int enterAxis = -1, exitAxis = -1;
    double enterSign = 0, exitSign = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const double lo = shape.size[axis] < 0 ? shape.size[axis] : 0;
        const double hi = shape.size[axis] < 0 ? 0 : shape.size[axis];
        if (d[axis] == 0) {
            if (o[axis] < lo || o[axis] > hi) return false;
            continue;
        }
        double tNear = (lo - o[axis]) / d[axis], tFar = (hi - o[axis]) / d[axis];
        double nearSign = -1, farSign = 1;  // the face's outward side along the axis
        if (tNear > tFar) {
            const double swap = tNear;
            tNear = tFar;
            tFar = swap;
            nearSign = 1;
            farSign = -1;
        }
        if (tNear > enter) {
            enter = tNear;
            enterAxis = axis;
            enterSign = nearSign;
        }
        if (tFar < exit) {
            exit = tFar;
            exitAxis = axis;
            exitSign = farSign;
        }
        if (enter > exit) return false;
    }
    // The entry face when it lies ahead; else (the ray starts inside) the exit face.
    double t;
    int axis;
    double sign;
    if (enterAxis >= 0 && enter > tMin) {
        t = enter;
        axis = enterAxis;
        sign = enterSign;
    } else if (exitAxis >= 0 && exit < tMax) {
        t = exit;
        axis = exitAxis;
        sign = exitSign;
    } else {
        return false;
    }
    Vector3 g;
    g[axis] = sign;
    hit.t = t;
    hit.localPoint = o + d * t;
    hit.normal = normalToWorld(shape.toLocal, g);
    hit.hasTexcoords = false;
    return true;
}

// A disk of radius `radius` in the plane z = `z`, facing `facing` (+1 or -1).
bool diskHit(double z, double radius, double facing, const Shape& shape, const Vector3& o, const Vector3& d,
             double tMin, double tMax, SurfaceHit& hit) {
    if (d.z == 0) return false;
    const double t = (z - o.z) / d.z;
    if (!(t > tMin && t < tMax)) return false;
    const Vector3 p = o + d * t;
    if (p.x * p.x + p.y * p.y > radius * radius) return false;
    hit.t = t;
    hit.localPoint = Vector3(p.x, p.y, z);
    hit.normal = normalToWorld(shape.toLocal, Vector3(0, 0, facing));
    // GLU's disk: the texture laid flat across it.
    hit.s = p.x / (2 * radius) + 0.5;
    hit.tex = p.y / (2 * radius) + 0.5;
    hit.hasTexcoords = true;
    return true;
}

bool coneSideHit(const Shape& shape, const Vector3& o, const Vector3& d, double tMin, double tMax, SurfaceHit& hit) {
    const double h = shape.size[0], r1 = shape.size[1], r2 = shape.size[2];
    if (h == 0) {
        // GLU's side of height 0 is the flat ring between the two radii.
        if (d.z == 0) return false;
        const double t = -o.z / d.z;
        if (!(t > tMin && t < tMax)) return false;
        const Vector3 p = o + d * t;
        const double rr = p.x * p.x + p.y * p.y;
        const double a = std::fabs(r1), b = std::fabs(r2);
        const double inner = a < b ? a : b, outer = a < b ? b : a;
        if (rr < inner * inner || rr > outer * outer) return false;
        hit.t = t;
        hit.localPoint = Vector3(p.x, p.y, 0);
        hit.normal = normalToWorld(shape.toLocal, Vector3(0, 0, r1 > r2 ? 1 : -1));
        hit.s = aroundZ(p.x, p.y);
        hit.tex = 0;
        hit.hasTexcoords = true;
        return true;
    }
    // x^2 + y^2 = (r1 + k z)^2 for z between 0 and h.
    const double k = (r2 - r1) / h;
    const double rAtO = r1 + k * o.z;
    const double a = d.x * d.x + d.y * d.y - k * k * d.z * d.z;
    const double b = o.x * d.x + o.y * d.y - k * d.z * rAtO;
    const double c = o.x * o.x + o.y * o.y - rAtO * rAtO;
    double roots[2];
    if (!solveQuadratic(a, b, c, roots[0], roots[1])) return false;
    const double zLo = h < 0 ? h : 0, zHi = h < 0 ? 0 : h;
    for (double t : roots) {
        if (!(t > tMin && t < tMax)) continue;
        const Vector3 p = o + d * t;
        if (p.z < zLo || p.z > zHi) continue;
        const double radius = r1 + k * p.z;
        hit.t = t;
        hit.localPoint = p;
        hit.normal = normalToWorld(shape.toLocal, Vector3(p.x, p.y, -k * radius));
        if (radius != 0) {
            hit.s = aroundZ(p.x / radius, p.y / radius);
        } else {
            hit.s = 0;
        }
        hit.tex = p.z / h;
        hit.hasTexcoords = true;
        return true;
    }
    return false;
}

bool coneHit(const Shape& shape, const Vector3& o, const Vector3& d, double tMin, double tMax, SurfaceHit& hit) {
    const double h = shape.size[0], r1 = shape.size[1], r2 = shape.size[2];
    bool found = coneSideHit(shape, o, d, tMin, tMax, hit);
    double nearest = found ? hit.t : tMax;
    // The drawer's caps: the bottom disk facing down when r1 > 0, the top one facing up when r2 > 0.
    if (r1 > 0 && diskHit(0, r1, -1, shape, o, d, tMin, nearest, hit)) {
        found = true;
        nearest = hit.t;
    }
    if (r2 > 0 && diskHit(h, r2, 1, shape, o, d, tMin, nearest, hit)) found = true;
    return found;
}

bool triangleHit(const Shape& shape, const Ray& ray, double tMin, double tMax, SurfaceHit& hit) {
    // Moeller and Trumbore, on the placed corners.
    const Vector3 e1 = shape.points[1] - shape.points[0], e2 = shape.points[2] - shape.points[0];
    const Vector3 pv = cross(ray.direction, e2);
    const double det = dot(e1, pv);
    if (det == 0) return false;
    const double inv = 1 / det;
    const Vector3 tv = ray.origin - shape.points[0];
    const double u = dot(tv, pv) * inv;
    if (u < 0 || u > 1) return false;
    const Vector3 qv = cross(tv, e1);
    const double v = dot(ray.direction, qv) * inv;
    if (v < 0 || u + v > 1) return false;
    const double t = dot(e2, qv) * inv;
    if (!(t > tMin && t < tMax)) return false;
    hit.t = t;
    hit.localPoint = shape.toLocal.transformPoint(ray.origin + ray.direction * t);
    hit.normal = shape.normal;
    hit.hasTexcoords = false;
    return true;
}

}  // namespace

void Bounds::add(const Vector3& p) {
    for (int i = 0; i < 3; ++i) {
        if (p[i] < lo[i]) lo[i] = p[i];
        if (p[i] > hi[i]) hi[i] = p[i];
    }
}

void Bounds::add(const Bounds& b) {
    if (b.empty()) return;
    add(b.lo);
    add(b.hi);
}

double Bounds::area() const {
    if (empty()) return 0;
    const Vector3 e = hi - lo;
    return 2 * (e.x * e.y + e.y * e.z + e.z * e.x);
}

Shape makeSphere(double r) {
    Shape s;
    s.kind = ShapeKind::Sphere;
    s.size[0] = r;
    return s;
}

Shape makeBox(double x, double y, double z) {
    Shape s;
    s.kind = ShapeKind::Box;
    s.size[0] = x;
    s.size[1] = y;
    s.size[2] = z;
    return s;
}

Shape makeCone(double h, double r1, double r2) {
    Shape s;
    s.kind = ShapeKind::Cone;
    s.size[0] = h;
    s.size[1] = r1;
    s.size[2] = r2;
    return s;
}

Shape makeTriangle(const double* p) {
    Shape s;
    s.kind = ShapeKind::Triangle;
    for (int k = 0; k < 3; ++k) s.points[k] = Vector3(p[3 * k], p[3 * k + 1], p[3 * k + 2]);
    return s;
}

bool Shape::place(const Matrix4& placement) {
    if (!placement.isAffine() || !placement.isFinite()) return false;
    Matrix4 inverse;
    if (!placement.invertAffine(inverse)) return false;
    toWorld = placement;
    toLocal = inverse;
    if (kind == ShapeKind::Triangle) {
        normal = normalToWorld(toLocal, cross(points[1] - points[0], points[2] - points[0]));
        for (Vector3& p : points) p = placement.transformPoint(p);
    }
    // A shape whose world extent overflows (a scale of 1e200 under a turn)
    // has no box to put in the hierarchy, nor hit points to shade.
    const Bounds box = bounds();
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(box.lo[i]) <= MaxWorldCoordinate && std::fabs(box.hi[i]) <= MaxWorldCoordinate)) return false;
    return true;
}

Bounds Shape::bounds() const {
    Bounds b;
    const Matrix4& m = toWorld;
    // The extent along world axis i of a disk of radius r spanned by the
    // placement's first two columns (a sphere: all three).
    auto rowLength = [&](int i, int columns) {
        double sum = 0;
        for (int c = 0; c < columns; ++c) sum += m(i, c) * m(i, c);
        return std::sqrt(sum);
    };
    switch (kind) {
    case ShapeKind::Sphere: {
        const Vector3 c = m.translationPart();
        const double r = std::fabs(size[0]);
        const Vector3 e(r * rowLength(0, 3), r * rowLength(1, 3), r * rowLength(2, 3));
        b.add(c - e);
        b.add(c + e);
        break;
    }
    case ShapeKind::Box:
        for (int corner = 0; corner < 8; ++corner)
            b.add(m.transformPoint(Vector3(corner & 1 ? size[0] : 0, corner & 2 ? size[1] : 0, corner & 4 ? size[2] : 0)));
        break;
    case ShapeKind::Cone:
        for (int end = 0; end < 2; ++end) {
            const Vector3 c = m.transformPoint(Vector3(0, 0, end ? size[0] : 0));
            const double r = std::fabs(size[1 + end]);
            const Vector3 e(r * rowLength(0, 2), r * rowLength(1, 2), r * rowLength(2, 2));
            b.add(c - e);
            b.add(c + e);
        }
        break;
    case ShapeKind::Triangle:
        for (const Vector3& p : points) b.add(p);
        break;
    }
    // A margin for rounding: the shapes are tested with exact bounds, not beside them.
    const Vector3 size = b.hi - b.lo;
    const double margin = 1e-9 * (std::fabs(b.lo.x) + std::fabs(b.lo.y) + std::fabs(b.lo.z) + size.x + size.y + size.z) + 1e-12;
    b.lo -= Vector3(margin, margin, margin);
    b.hi += Vector3(margin, margin, margin);
    return b;
}

bool intersectShape(const Shape& shape, const Ray& ray, double tMin, double tMax, SurfaceHit& hit) {
    if (shape.kind == ShapeKind::Triangle) return triangleHit(shape, ray, tMin, tMax, hit);
    const Vector3 o = shape.toLocal.transformPoint(ray.origin);
    const Vector3 d = shape.toLocal.transformDirection(ray.direction);
    switch (shape.kind) {
    case ShapeKind::Sphere: return sphereHit(shape, o, d, tMin, tMax, hit);
    case ShapeKind::Box: return boxHit(shape, o, d, tMin, tMax, hit);
    case ShapeKind::Cone: return coneHit(shape, o, d, tMin, tMax, hit);
    case ShapeKind::Triangle: break;
    }
    return false;
}

}  // namespace render
