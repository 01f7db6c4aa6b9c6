#include "engine/physics/spatial_grid.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {
namespace {

constexpr std::uint32_t kBucketCount = 4096;  // power of two; a board has under 100 cells
constexpr long long kMaxCellsPerItem = 256;

int CellCoord(float v) {
    return static_cast<int>(std::floor(std::clamp(v, -1.0e6f, 1.0e6f)));
}

void EraseOne(std::vector<std::uint32_t>& list, std::uint32_t item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

}  // namespace

SpatialGrid::SpatialGrid(float cellSize)
    : inverseCell_(1.0f / (cellSize > 0.0f ? cellSize : 1.0f)), buckets_(kBucketCount), bucketUsed_(kBucketCount, 0) {}

SpatialGrid::CellRange SpatialGrid::RangeOf(const Aabb& box) const {
    return {CellCoord(box.min.x * inverseCell_), CellCoord(box.min.y * inverseCell_),
            CellCoord(box.max.x * inverseCell_), CellCoord(box.max.y * inverseCell_)};
}

std::uint32_t SpatialGrid::BucketOf(int x, int y) const {
    return (static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u) &
           (kBucketCount - 1);
}

void SpatialGrid::Insert(std::uint32_t item, const Aabb& box) {
    if (item >= seen_.size()) seen_.resize(item + 1, 0);
    ++count_;
    CellRange r = RangeOf(box);
    if (r.Cells() > kMaxCellsPerItem) {
        oversized_.push_back(item);
        return;
    }
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            std::uint32_t b = BucketOf(x, y);
            auto& bucket = buckets_[b];
            // Hash collisions can map two cells of one item to one bucket: store it once.
            if (std::find(bucket.begin(), bucket.end(), item) != bucket.end()) continue;
            if (!bucketUsed_[b]) {
                bucketUsed_[b] = 1;
                usedBuckets_.push_back(b);
            }
            bucket.push_back(item);
        }
}

void SpatialGrid::Remove(std::uint32_t item, const Aabb& box) {
    if (count_ > 0) --count_;
    CellRange r = RangeOf(box);
    if (r.Cells() > kMaxCellsPerItem) {
        EraseOne(oversized_, item);
        return;
    }
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) EraseOne(buckets_[BucketOf(x, y)], item);
}

void SpatialGrid::Clear() {
    for (std::uint32_t b : usedBuckets_) {
        buckets_[b].clear();
        bucketUsed_[b] = 0;
    }
    usedBuckets_.clear();
    oversized_.clear();
    count_ = 0;
}

void SpatialGrid::Visit(std::uint32_t item, std::vector<std::uint32_t>& out) const {
    if (seen_[item] == stamp_) return;
    seen_[item] = stamp_;
    out.push_back(item);
}

void SpatialGrid::Query(const Aabb& box, std::vector<std::uint32_t>& out) const {
    if (++stamp_ == 0) {  // wrapped: old stamps could collide with the new one
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    for (std::uint32_t item : oversized_) Visit(item, out);
    CellRange r = RangeOf(box);
    if (r.Cells() > static_cast<long long>(kBucketCount)) {
        for (std::uint32_t b : usedBuckets_)
            for (std::uint32_t item : buckets_[b]) Visit(item, out);
        return;
    }
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
            for (std::uint32_t item : buckets_[BucketOf(x, y)]) Visit(item, out);
}

}  // namespace engine::physics
