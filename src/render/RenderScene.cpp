// The render scene's queries: nearest hit and occlusion through the BVH, the
// ground plane beside it.
#include "render/RenderScene.h"

namespace render {

// A shape and its surface share one index, and a hit's piece number looks up both, so the two
// vectors must grow together.
void RenderScene::addPiece(const Shape& shape, const Surface& surface) {
    shapes.push_back(shape);
    surfaces.push_back(surface);
}

void RenderScene::prepare() {
    std::vector<Bounds> bounds(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) bounds[i] = shapes[i].bounds();
    bvh.build(bounds);
    // The pieces in the hierarchy's leaf order: a leaf's pieces lie side by side in memory.
    std::vector<Shape> orderedShapes;
    std::vector<Surface> orderedSurfaces;
    orderedShapes.reserve(shapes.size());
    orderedSurfaces.reserve(surfaces.size());
    // Both vectors are permuted by the same order, which keeps each shape paired with its surface.
    // Piece numbers in hits therefore follow this order, not the order of addPiece() calls.
    for (uint32_t item : bvh.order()) {
        orderedShapes.push_back(shapes[item]);
        orderedSurfaces.push_back(surfaces[item]);
    }
    shapes.swap(orderedShapes);
    surfaces.swap(orderedSurfaces);
    // The hierarchy's items must now name the new positions; the old numbers would apply the
    // permutation twice.
    bvh.identityItems();
    cones.clear();
    for (const DirectionalLight& light : lights) {
        double sinA, cosA, sinHalf, cosHalf;
        sinCosTurns(light.halfAngle / (2 * Pi), sinA, cosA);
        sinCosTurns(light.halfAngle / (4 * Pi), sinHalf, cosHalf);
        LightCone cone;
        // Uses 1 - cos a = 2 sin^2(a/2). For the default half angle of 0.01745 this is 2 *
        // 0.0087265^2, about 0.000152, and the factor below comes to about 1.00008.
        cone.oneMinusCos = 2 * sinHalf * sinHalf;  // no cancellation for small angles
        cone.factor = 2 * cone.oneMinusCos / (sinA * sinA);
        cones.push_back(cone);
    }
}

bool RenderScene::intersect(const Ray& ray, double tMin, double tMax, SceneHit& hit, double piecesMax) const {
    bool found = false;
    SurfaceHit surface;
    SurfaceHit best;
    int bestPiece = -1;
    // Each closer hit returns its t as the new limit, so later shapes are tested only up to the
    // best hit so far.
    bvh.traverse(ray, tMin, piecesMax < tMax ? piecesMax : tMax, [&](uint32_t item, double limit) {
        if (intersectShape(shapes[item], ray, tMin, limit, surface)) {
            best = surface;
            bestPiece = static_cast<int>(item);
            found = true;
            return surface.t;
        }
        return limit;
    });
    // Without a piece hit the ground is limited by tMax, not piecesMax, so it still shows beyond
    // the far plane.
    double nearest = found ? best.t : tMax;
    if (ground && ray.direction.y != 0) {
        const double t = (groundHeight - ray.origin.y) / ray.direction.y;
        if (t > tMin && t < nearest && ray.origin.y > groundHeight) {
            hit.t = t;
            hit.point = ray.origin + ray.direction * t;
            // Set exactly, since rounding in the sum above could leave the point slightly off the
            // plane.
            hit.point.y = groundHeight;
            hit.normal = Vector3(0, 1, 0);
            hit.albedo = groundAlbedo;
            hit.piece = -1;
            return true;
        }
    }
    if (!found) return false;
    hit.t = best.t;
    hit.point = ray.origin + ray.direction * best.t;
    hit.normal = best.normal;
    hit.piece = bestPiece;
    const Surface& s = surfaces[static_cast<size_t>(bestPiece)];
    hit.albedo = s.albedo;
    if (s.texture >= 0 && best.hasTexcoords) hit.albedo = hit.albedo * textures[static_cast<size_t>(s.texture)].lookup(best.s, best.tex);
    return true;
}

bool RenderScene::occluded(const Ray& ray, double tMin, double tMax) const {
    // One division settles the ground before the hierarchy is walked.
    if (ground && ray.direction.y != 0 && ray.origin.y > groundHeight) {
        const double t = (groundHeight - ray.origin.y) / ray.direction.y;
        if (t > tMin && t < tMax) return true;
    }
    bool blocked = false;
    SurfaceHit surface;
    bvh.traverse(ray, tMin, tMax, [&](uint32_t item, double limit) {
        if (intersectShape(shapes[item], ray, tMin, limit, surface)) {
            blocked = true;
            // Any hit will do here, so a limit below a non-negative tMin leaves the traversal no
            // interval to search.
            return -1.0;
        }
        return limit;
    });
    return blocked;
}

double RenderScene::lowestPoint() const {
    if (shapes.empty()) return 0;
    double lowest = 1e300;
    for (const Shape& s : shapes) {
        const double y = s.bounds().lo.y;
        if (y < lowest) lowest = y;
    }
    return lowest;
}

size_t RenderScene::memoryBytes() const {
    size_t bytes = shapes.capacity() * sizeof(Shape) + surfaces.capacity() * sizeof(Surface) + bvh.memoryBytes();
    // Counts three floats a texel; widening the width first keeps the product out of int range
    // limits.
    for (const Texture& t : textures) bytes += 3 * sizeof(float) * static_cast<size_t>(t.width()) * t.height();
    return bytes;
}

}  // namespace render
