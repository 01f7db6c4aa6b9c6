#pragma once
// Uniform grid for the broad phase: the board is a grid of equal cells, so each cell holds a
// handful of shapes and a query costs the same however many balls are flying. The cells are
// one flat array over the shapes' bounds, rebuilt on the first query after a change (the
// board only changes while it slides), so a query is a few array reads and no hashing.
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
    /// Changes with every insert, move, removal or clear; never 0.
    std::uint32_t Version() const { return version_; }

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
    mutable std::vector<std::uint32_t> seen_;  // per item: query stamp, dedupes multi-cell items
    mutable std::uint32_t stamp_ = 0;
    std::uint32_t version_ = 1;
};

}  // namespace engine::physics
