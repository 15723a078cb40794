// A bounding volume hierarchy over the pieces: binned surface-area splits,
// two children per node, traversed nearest child first. It holds indices
// into the caller's shapes; the caller tests the shapes of a leaf.
#pragma once

#include "render/Shapes.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace render {

class Bvh {
public:
    struct Node {
        Bounds bounds;
        uint32_t first = 0;  // leaf: first index in `items`; inner: the right child (the left is next)
        uint32_t count = 0;  // leaf: number of items; inner: 0
        uint32_t axis = 0;   // inner: the axis its children were split along (the left one lower)
    };

    static constexpr int MaxDepth = 60;  // deeper nodes become leaves: the traversal's stack fits

    void build(const std::vector<Bounds>& itemBounds);
    bool empty() const { return nodes.empty(); }
    size_t memoryBytes() const { return nodes.capacity() * sizeof(Node) + items.capacity() * sizeof(uint32_t); }

    // Calls `visit(item, tMax)` for every item whose leaf the ray reaches
    // before tMax; `visit` returns the new tMax (smaller after a hit), or a
    // negative number to stop at once (a shadow ray's first blocker).
    template <typename Visit>
    void traverse(const Ray& ray, double tMin, double tMax, Visit visit) const;

    const std::vector<Node>& allNodes() const { return nodes; }

private:
    uint32_t buildNode(std::vector<uint32_t>& order, const std::vector<Bounds>& bounds,
                       const std::vector<Vector3>& centres, uint32_t begin, uint32_t end, int depth);
    std::vector<Node> nodes;
    std::vector<uint32_t> items;
};

// The slab test of a box against a ray given by its origin and the
// reciprocals of its direction.
inline bool boxReached(const Bounds& b, const Vector3& origin, const Vector3& inverse, double tMin, double tMax) {
    for (int axis = 0; axis < 3; ++axis) {
        double t0 = (b.lo[axis] - origin[axis]) * inverse[axis];
        double t1 = (b.hi[axis] - origin[axis]) * inverse[axis];
        if (t0 > t1) {
            const double swap = t0;
            t0 = t1;
            t1 = swap;
        }
        if (t0 > tMin) tMin = t0;
        if (t1 < tMax) tMax = t1;
        if (tMin > tMax) return false;
    }
    return true;
}

template <typename Visit>
void Bvh::traverse(const Ray& ray, double tMin, double tMax, Visit visit) const {
    if (nodes.empty()) return;
    Vector3 inverse;
    bool negative[3];
    for (int axis = 0; axis < 3; ++axis) {
        const double d = ray.direction[axis];
        // A zero component becomes a tiny one: the slabs then give +-huge, never 0 * inf.
        inverse[axis] = 1 / (d == 0 ? 1e-300 : d);
        negative[axis] = inverse[axis] < 0;
    }
    uint32_t stack[MaxDepth + 1];
    int top = 0;
    uint32_t node = 0;
    for (;;) {
        const Node& n = nodes[node];
        if (boxReached(n.bounds, ray.origin, inverse, tMin, tMax)) {
            if (n.count > 0) {
                for (uint32_t i = n.first; i < n.first + n.count; ++i) {
                    tMax = visit(items[i], tMax);
                    if (tMax < 0) return;
                }
            } else {
                // Nearer child first along the axis the node was split on.
                const uint32_t left = node + 1, right = n.first;
                const bool leftIsNear = !negative[n.axis];
                stack[top++] = leftIsNear ? right : left;
                node = leftIsNear ? left : right;
                continue;
            }
        }
        if (top == 0) return;
        node = stack[--top];
    }
}

}  // namespace render
