// The hierarchy's build: binned surface-area heuristic on the items' centres.
#include "render/Bvh.h"

#include <algorithm>
#include <cmath>  // for: nextafter(), fabs()

namespace render {

namespace {

constexpr int Bins = 16;
constexpr uint32_t LeafSize = 2;          // items a leaf may hold without trying to split
constexpr double TraversalCost = 1.0;     // relative to one shape test

// The box in single precision, rounded outwards and padded by a millionth of
// its size and place: the single-precision slab test stays conservative.
void setBox(Bvh::Node& node, const Bounds& box) {
    const Vector3 e = box.hi - box.lo;
    for (int axis = 0; axis < 3; ++axis) {
        // For a box from 0 to 10 the pad is 1e-6 * (0 + 10 + 10) = 2e-5. The last term keeps it
        // above zero for a flat box at the origin.
        const double pad = 1e-6 * (std::fabs(box.lo[axis]) + std::fabs(box.hi[axis]) + e[axis]) + 1e-30;
        // The conversion to float rounds to the nearest value, which may lie inside the box; one
        // more step outwards makes up for that.
        node.lo[axis] = std::nextafter(static_cast<float>(box.lo[axis] - pad), -INFINITY);
        node.hi[axis] = std::nextafter(static_cast<float>(box.hi[axis] + pad), INFINITY);
    }
}

}  // namespace

// Node 0 is the root; with no items both lists stay empty and there is no root. Leaves refer to
// positions in `order`, which therefore becomes `items` only once the partitioning is done.
void Bvh::build(const std::vector<Bounds>& itemBounds) {
    nodes.clear();
    items.clear();
    if (itemBounds.empty()) return;
    std::vector<Vector3> centres(itemBounds.size());
    for (size_t i = 0; i < itemBounds.size(); ++i) centres[i] = itemBounds[i].centre();
    std::vector<uint32_t> order(itemBounds.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    // A binary tree with at most one leaf per item has at most 2n - 1 nodes.
    nodes.reserve(2 * itemBounds.size());
    buildNode(order, itemBounds, centres, 0, static_cast<uint32_t>(order.size()), 0);
    items = std::move(order);
    nodes.shrink_to_fit();
}

// Builds the subtree over order[begin, end), reordering only that stretch, and returns its node's
// index. Nodes are reached by index, not by a held reference, since the recursion appends to the
// same vector.
uint32_t Bvh::buildNode(std::vector<uint32_t>& order, const std::vector<Bounds>& bounds,
                        const std::vector<Vector3>& centres, uint32_t begin, uint32_t end, int depth) {
    const uint32_t index = static_cast<uint32_t>(nodes.size());
    nodes.emplace_back();
    Bounds box, centreBox;
    for (uint32_t i = begin; i < end; ++i) {
        box.add(bounds[order[i]]);
        centreBox.add(centres[order[i]]);
    }
    setBox(nodes[index], box);
    const uint32_t count = end - begin;
    auto makeLeaf = [&] {
        nodes[index].first = begin;
        nodes[index].count = static_cast<uint16_t>(count);
        return index;
    };
    if (count <= LeafSize) return makeLeaf();

    // The best split over every axis's bins.
    int bestAxis = -1, bestBin = 0;
    // A split must beat testing every item. With 8 items, two halves of 4 that each have a quarter
    // of the parent's area cost 1 + (0.25 * 4 + 0.25 * 4) = 3, against 8 for the leaf.
    double bestCost = count;  // the leaf's cost
    for (int axis = 0; axis < 3 && depth < MaxDepth; ++axis) {
        const double lo = centreBox.lo[axis], extent = centreBox.hi[axis] - lo;
        // Centres that coincide on this axis cannot be separated, and the binning would divide by
        // zero.
        if (!(extent > 0)) continue;
        Bounds binBounds[Bins];
        uint32_t binCount[Bins] = {};
        for (uint32_t i = begin; i < end; ++i) {
            int b = static_cast<int>((centres[order[i]][axis] - lo) / extent * Bins);
            // The highest centre gives exactly Bins, so it is brought back into the last bin.
            b = std::min(std::max(b, 0), Bins - 1);
            binBounds[b].add(bounds[order[i]]);
            ++binCount[b];
        }
        double rightArea[Bins];
        uint32_t rightCount[Bins];
        Bounds acc;
        uint32_t n = 0;
        // Sweeping from the right first stores the area and count of bins b to the end; the left
        // sweep then prices each split in one pass.
        for (int b = Bins - 1; b > 0; --b) {
            acc.add(binBounds[b]);
            n += binCount[b];
            rightArea[b] = acc.area();
            rightCount[b] = n;
        }
        acc = Bounds();
        n = 0;
        const double parentArea = box.area();
        for (int b = 0; b < Bins - 1; ++b) {
            acc.add(binBounds[b]);
            n += binCount[b];
            if (n == 0 || rightCount[b + 1] == 0) continue;
            // A parent of zero area gives no finite cost here, so no split is chosen and the
            // median decides.
            const double cost = TraversalCost + (acc.area() * n + rightArea[b + 1] * rightCount[b + 1]) / parentArea;
            if (cost < bestCost) {
                bestCost = cost;
                bestAxis = axis;
                bestBin = b;
            }
        }
    }

    uint32_t middle;
    // Also reached at MaxDepth, where the search is skipped; halving the count then bounds the
    // remaining depth. Leaves thus hold at most 4 items, well within the 16-bit count.
    if (bestAxis < 0) {
        // No split pays: split large leaves at the median of the widest axis anyway.
        if (count <= 4) return makeLeaf();
        const Vector3 e = centreBox.hi - centreBox.lo;
        bestAxis = e.x >= e.y && e.x >= e.z ? 0 : (e.y >= e.z ? 1 : 2);
        middle = begin + count / 2;
        std::nth_element(order.begin() + begin, order.begin() + middle, order.begin() + end,
                         [&](uint32_t a, uint32_t b) { return centres[a][bestAxis] < centres[b][bestAxis]; });
    } else {
        const double lo = centreBox.lo[bestAxis], extent = centreBox.hi[bestAxis] - lo;
        // Must compute the bin exactly as the search did, or the two sides would differ from the
        // ones priced.
        auto inLeft = [&](uint32_t item) {
            int b = static_cast<int>((centres[item][bestAxis] - lo) / extent * Bins);
            b = std::min(std::max(b, 0), Bins - 1);
            return b <= bestBin;
        };
        middle = static_cast<uint32_t>(std::partition(order.begin() + begin, order.begin() + end, inLeft) - order.begin());
        // Neither child may be empty, or the recursion might not shrink.
        if (middle == begin || middle == end) middle = begin + count / 2;
    }
    // The left subtree is built first, so the left child is always at index + 1 and only the right
    // child's index needs storing.
    buildNode(order, bounds, centres, begin, middle, depth + 1);
    const uint32_t right = buildNode(order, bounds, centres, middle, end, depth + 1);
    nodes[index].first = right;
    // A count of 0 marks an inner node, as a leaf holds at least one item.
    nodes[index].count = 0;
    nodes[index].axis = static_cast<uint16_t>(bestAxis);
    return index;
}

}  // namespace render
