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
    // 32 bytes: the box in single precision, rounded outwards and padded, so
    // that a node is half a cache line.
    struct Node {
        float lo[3] = {0, 0, 0};
        uint32_t first = 0;  // leaf: first index in `items`; inner: the right child (the left is next)
        float hi[3] = {0, 0, 0};
        uint16_t count = 0;  // leaf: number of items; inner: 0
        uint16_t axis = 0;   // inner: the axis its children were split along (the left one lower)
    };

    // Below this depth nodes split at the median (halving), so no path is
    // longer than MaxDepth + 32 and the traversal's stack always fits.
    static constexpr int MaxDepth = 60;

    void build(const std::vector<Bounds>& itemBounds);
    bool empty() const { return nodes.empty(); }
    size_t memoryBytes() const { return nodes.capacity() * sizeof(Node) + items.capacity() * sizeof(uint32_t); }

    // Calls `visit(item, tMax)` for every item whose leaf the ray reaches
    // before tMax; `visit` returns the new tMax (smaller after a hit), or a
    // negative number to stop at once (a shadow ray's first blocker).
    template <typename Visit>
    void traverse(const Ray& ray, double tMin, double tMax, Visit visit) const;

    const std::vector<Node>& allNodes() const { return nodes; }
    // The items in leaf order: item k of the traversal is `order()[k]` of the
    // caller's; a caller that stores its items in this order (and builds with
    // identityItems) reads them in sequence.
    const std::vector<uint32_t>& order() const { return items; }
    void identityItems() {
        for (size_t i = 0; i < items.size(); ++i) items[i] = static_cast<uint32_t>(i);
    }

private:
    uint32_t buildNode(std::vector<uint32_t>& order, const std::vector<Bounds>& bounds,
                       const std::vector<Vector3>& centres, uint32_t begin, uint32_t end, int depth);
    std::vector<Node> nodes;
    std::vector<uint32_t> items;
};

// The slab test of a node's box against a ray given by its origin and the
// reciprocals of its direction, in single precision (the boxes are padded
// for it).
inline bool nodeReached(const Bvh::Node& n, const float* origin, const float* inverse, float tMin, float tMax) {
    for (int axis = 0; axis < 3; ++axis) {
        float t0 = (n.lo[axis] - origin[axis]) * inverse[axis];
        float t1 = (n.hi[axis] - origin[axis]) * inverse[axis];
        if (t0 > t1) {
            const float swap = t0;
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
    float origin[3], inverse[3];
    bool negative[3];
    for (int axis = 0; axis < 3; ++axis) {
        const double d = ray.direction[axis];
        // A zero component becomes a tiny one: the slabs then give +-huge, never 0 * inf.
        const double inv = 1 / (d == 0 ? 1e-300 : d);
        inverse[axis] = static_cast<float>(inv < -1e30 ? -1e30 : inv > 1e30 ? 1e30 : inv);
        origin[axis] = static_cast<float>(ray.origin[axis]);
        negative[axis] = inv < 0;
    }
    // The node test's interval, widened by a little for its single precision.
    const float nodeMin = static_cast<float>(tMin) * 0.999f - 1e-6f;
    uint32_t stack[MaxDepth + 34];
    int top = 0;
    uint32_t node = 0;
    for (;;) {
        const Node& n = nodes[node];
        const float nodeMax = tMax > 1e30 ? 1e30f : static_cast<float>(tMax) * 1.001f + 1e-6f;
        if (nodeReached(n, origin, inverse, nodeMin, nodeMax)) {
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
