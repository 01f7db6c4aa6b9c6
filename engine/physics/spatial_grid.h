#pragma once
// Uniform grid for the broad phase: the board is a grid of equal cells, so each cell holds a
// handful of shapes and a query costs the same however many balls are flying. The cells are
// one flat array over the shapes' bounds, rebuilt on the first query after a change (the
// board only changes while it slides), so a query is a few array reads and no hashing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/shape_geometry.h"

namespace engine::physics {

class SpatialGrid {
  public:
    explicit SpatialGrid(float cellSize);
    /// Cell size and a point on a cell corner (the board's own grid, ideally).
    void SetCells(float cellSize, Vec2 anchor);

    /// An item already present just takes the new box. `bits` (a layer bit, say) let a
    /// query skip items it does not care about.
    void Insert(std::uint32_t item, const Aabb& box, std::uint32_t bits = ~0u);
    /// `box` is the one given to Insert (kept for callers; the grid remembers it too).
    void Remove(std::uint32_t item, const Aabb& box);
    void Clear();
    bool Empty() const { return entries_.empty(); }

    /// Appends every item whose box meets `box` and whose bits meet `mask`, each once.
    void Query(const Aabb& box, std::vector<std::uint32_t>& out, std::uint32_t mask = ~0u) const;
    /// Query, and when it finds nothing for a small box, also a larger box around it that no
    /// item meeting `mask` touches (boundary included) while Version() stays the same. A
    /// ball in open space then skips its lookups until its step leaves that box.
    bool QueryFree(const Aabb& box, std::vector<std::uint32_t>& out, std::uint32_t mask,
                   Aabb& freeBox) const;
    /// The items a ray from `origin` along the unit vector `dir` may meet, the cells it crosses
    /// taken in order from `origin` outwards (items too big for cells first), each item
    /// meeting `mask` once. `visit(item)` returns how far along the ray the search must still
    /// go (the nearest hit so far): cells entered beyond that are not looked at.
    template <class Visit>
    void ForEachAlongRay(Vec2 origin, Vec2 dir, std::uint32_t mask, Visit&& visit) const;
    /// Changes with every insert, move, removal or clear; never 0.
    std::uint32_t Version() const { return version_; }
    float CellSize() const { return cellSize_; }

  private:
    struct Entry {
        std::uint32_t item;
        std::uint32_t bits;
        Aabb box;
    };
    struct CellRange {
        int x0, y0, x1, y1;
    };
    void Rebuild() const;
    void Changed();
    bool NearCell(const Aabb& box, int& ix, int& iy) const;  // a small box's cell
    bool UpdateInPlace(Entry& e, const Aabb& box, std::uint32_t bits);
    CellRange RangeOf(const Aabb& box) const;  // clamped to the grid
    CellRange NearRangeOf(const Aabb& box) const;

    float cellSize_;
    Vec2 anchor_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slotOf_;  // per item: its index in entries_ plus one, 0 if absent

    mutable bool dirty_ = false;
    mutable Vec2 origin_;
    mutable float inverseCell_ = 1.0f;
    mutable int nx_ = 0, ny_ = 0;
    mutable std::vector<std::uint32_t> cellStart_;  // nx * ny + 1 offsets into cellItems_
    mutable std::vector<Entry> cellItems_;  // boxes inline: a query tests them without a lookup
    // Per cell, every item meeting the cell grown by nearReach_ on each side: a query box no
    // larger than twice the reach (a ball and its step) lies inside its centre's grown cell,
    // so one list answers it, with no duplicates to weed out.
    mutable float nearReach_ = 0.0f;
    mutable std::vector<std::uint32_t> nearStart_;
    mutable std::vector<Entry> nearItems_;
    mutable std::vector<std::uint32_t> cursor_;
    mutable std::vector<std::uint32_t> oversized_;  // too big to spread over cells: always returned
    // Per item: the stamp of the last query that saw it, so a multi-cell item comes once.
    // 64 bits never wrap (a billion queries a second for five centuries).
    mutable std::vector<std::uint64_t> seen_;
    mutable std::uint64_t stamp_ = 0;
    std::uint32_t version_ = 1;
};

template <class Visit>
void SpatialGrid::ForEachAlongRay(Vec2 origin, Vec2 dir, std::uint32_t mask, Visit&& visit) const {
    if (dirty_) Rebuild();
    constexpr float kFar = 1.0e30f;
    // A hair past the nearest hit, so a hit on a cell's very edge still finds its neighbour.
    constexpr float kSlack = 1.0e-3f;
    float reach = kFar;
    for (std::uint32_t item : oversized_) {
        if (entries_[slotOf_[item] - 1].bits & mask) reach = visit(item);
    }
    if (nx_ == 0) return;
    ++stamp_;
    // Where the ray runs inside the grid's rectangle.
    const float cell = 1.0f / inverseCell_;
    const Vec2 lo = origin_;
    const Vec2 hi{origin_.x + static_cast<float>(nx_) * cell,
                  origin_.y + static_cast<float>(ny_) * cell};
    float enter = 0.0f, leave = kFar;
    auto clip = [&](float o, float d, float a, float b) {
        if (d == 0.0f) return o >= a && o <= b;
        float t0 = (a - o) / d, t1 = (b - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        return enter <= leave;
    };
    if (!clip(origin.x, dir.x, lo.x, hi.x) || !clip(origin.y, dir.y, lo.y, hi.y)) return;
    const Vec2 start = origin + dir * enter;
    int ix = std::clamp(static_cast<int>((start.x - lo.x) * inverseCell_), 0, nx_ - 1);
    int iy = std::clamp(static_cast<int>((start.y - lo.y) * inverseCell_), 0, ny_ - 1);
    const int stepX = dir.x > 0.0f ? 1 : (dir.x < 0.0f ? -1 : 0);
    const int stepY = dir.y > 0.0f ? 1 : (dir.y < 0.0f ? -1 : 0);
    // Ray distances to the next vertical and horizontal cell lines, and between lines.
    float nextX =
        stepX == 0
            ? kFar
            : (lo.x + static_cast<float>(ix + (stepX > 0 ? 1 : 0)) * cell - origin.x) / dir.x;
    float nextY =
        stepY == 0
            ? kFar
            : (lo.y + static_cast<float>(iy + (stepY > 0 ? 1 : 0)) * cell - origin.y) / dir.y;
    const float deltaX = stepX == 0 ? kFar : cell / std::fabs(dir.x);
    const float deltaY = stepY == 0 ? kFar : cell / std::fabs(dir.y);
    for (float at = enter; at <= reach + kSlack;) {
        const std::size_t c = static_cast<std::size_t>(iy) * nx_ + ix;
        for (std::uint32_t i = cellStart_[c], end = cellStart_[c + 1]; i < end; ++i) {
            const Entry& e = cellItems_[i];
            if (!(e.bits & mask) || seen_[e.item] == stamp_) continue;
            seen_[e.item] = stamp_;
            reach = visit(e.item);
        }
        if (nextX < nextY) {
            at = nextX;
            nextX += deltaX;
            ix += stepX;
            if (ix < 0 || ix >= nx_) return;
        } else {
            at = nextY;
            nextY += deltaY;
            iy += stepY;
            if (iy < 0 || iy >= ny_) return;
        }
    }
}

}  // namespace engine::physics
