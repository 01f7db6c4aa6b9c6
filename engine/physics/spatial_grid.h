#pragma once
// Uniform grid hash for the broad phase: the board is a grid of equal cells, so each cell
// holds a handful of shapes and a query costs the same however many balls are flying.
#include <cstdint>
#include <vector>

#include "engine/physics/shape_geometry.h"

namespace engine::physics {

class SpatialGrid {
public:
    explicit SpatialGrid(float cellSize);

    /// `box` must be given again, unchanged, to Remove.
    void Insert(std::uint32_t item, const Aabb& box);
    void Remove(std::uint32_t item, const Aabb& box);
    void Clear();
    bool Empty() const { return count_ == 0; }

    /// Appends every item whose cells meet `box`, each once; callers still test the boxes.
    void Query(const Aabb& box, std::vector<std::uint32_t>& out) const;

private:
    struct CellRange {
        int x0, y0, x1, y1;
        long long Cells() const { return (long long)(x1 - x0 + 1) * (y1 - y0 + 1); }
    };
    CellRange RangeOf(const Aabb& box) const;
    std::uint32_t BucketOf(int x, int y) const;
    void Visit(std::uint32_t item, std::vector<std::uint32_t>& out) const;

    float inverseCell_;
    std::vector<std::vector<std::uint32_t>> buckets_;
    std::vector<std::uint8_t> bucketUsed_;
    std::vector<std::uint32_t> usedBuckets_;  // so Clear touches only what was filled
    std::vector<std::uint32_t> oversized_;    // items too big to spread over cells
    mutable std::vector<std::uint32_t> seen_;  // per item: query stamp, dedupes multi-cell items
    mutable std::uint32_t stamp_ = 0;
    std::size_t count_ = 0;
};

}  // namespace engine::physics
