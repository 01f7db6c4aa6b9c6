/*
 * Finds which stored boxes meet a query box by sorting them into equal cells. Inserts, removals
 * and cell changes edit a plain list of entries and mark the grid dirty, except that a box keeping
 * to its cells is mended in place; the next query then rebuilds the flat per-cell arrays. Small
 * boxes are answered from one list of a slightly grown cell, larger ones from the plain cells, and
 * items spanning too many cells from a separate list. Queries are const yet write the mutable
 * arrays and stamps, so two must not run on one grid at the same time.
 */
#include "engine/physics/spatial_grid.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {
namespace {

constexpr long long kMaxCells =
    1 << 16;  // a board has under a hundred; huge scenes get coarser cells
// An item over 8 by 8 cells still goes into the cell lists; one over 9 by 8 (72) goes to
// oversized_ and is tested on every query instead.
constexpr long long kMaxCellsPerItem = 64;
constexpr float kWorldLimit = 1.0e6f;

// Used on the grid's bounds only, so an infinite box cannot stretch the grid without end; the
// entries keep the boxes they were given.
float Limit(float v) {
    return std::clamp(v, -kWorldLimit, kWorldLimit);
}

}  // namespace

// The comparison is false for zero, negative and NaN sizes alike, so the divisions by the cell
// size start from a positive number.
SpatialGrid::SpatialGrid(float cellSize) : cellSize_(cellSize > 0.0f ? cellSize : 1.0f) {}

// A size that is not positive leaves the old one in place, but the anchor is taken either way.
void SpatialGrid::SetCells(float cellSize, Vec2 anchor) {
    Changed();
    if (cellSize > 0.0f) cellSize_ = cellSize;
    anchor_ = anchor;
    dirty_ = true;
}

void SpatialGrid::Insert(std::uint32_t item, const Aabb& box, std::uint32_t bits) {
    Changed();
    // Both arrays are indexed by item id, so they grow to the highest id seen (item 9 makes them
    // 10 long) and ids should stay small. Queries index seen_ without a check, which is why it
    // grows here too. Its zeros match no query, as stamp_ is raised before it is compared.
    if (item >= slotOf_.size()) {
        slotOf_.resize(item + 1, 0);
        seen_.resize(item + 1, 0);
    }
    if (slotOf_[item] != 0) {
        Entry& e = entries_[slotOf_[item] - 1];
        // A brick's punch or a pick-up's pulse keeps to its cells: mend those in place
        // rather than rebuilding the whole grid every step of the animation.
        if (!dirty_ && UpdateInPlace(e, box, bits)) return;
        e.box = box;
        e.bits = bits;
    } else {
        entries_.push_back({item, bits, box});
        // The size after the push is the new index plus one, which is just what slotOf_ stores.
        slotOf_[item] = static_cast<std::uint32_t>(entries_.size());
    }
    dirty_ = true;
}

// Needs a grid that is not dirty, since the ranges and lists it reads come from the last Rebuild.
// False means nothing was touched and the caller must store the box and mark the grid dirty.
bool SpatialGrid::UpdateInPlace(Entry& e, const Aabb& box, std::uint32_t bits) {
    if (nx_ == 0) return false;
    const float width = static_cast<float>(nx_) / inverseCell_,
                height = static_cast<float>(ny_) / inverseCell_;
    // RangeOf clamps to the grid, so a box growing past the edge could seem to keep its cells,
    // while a query out there would find no cell and miss it. Such a box needs new bounds.
    if (!(box.min.x >= origin_.x && box.min.y >= origin_.y && box.max.x < origin_.x + width &&
          box.max.y < origin_.y + height))
        return false;  // outside the built grid (NaN too)
    auto same = [](const CellRange& a, const CellRange& b) {
        return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
    };
    CellRange was = RangeOf(e.box), now = RangeOf(box);
    // The lists are packed end to end with no spare room, so an item can be rewritten where it
    // stands but not moved to another cell.
    if (!same(was, now)) return false;
    if (static_cast<long long>(now.x1 - now.x0 + 1) * (now.y1 - now.y0 + 1) > kMaxCellsPerItem)
        return false;
    CellRange nearNow = NearRangeOf(box);
    if (!same(NearRangeOf(e.box), nearNow)) return false;
    // The lists hold copies of each entry, so every cell in the range has its own box and bits to
    // update.
    auto mend = [&](const CellRange& r, const std::vector<std::uint32_t>& start,
                    std::vector<Entry>& items) {
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x) {
                const std::size_t cell = static_cast<std::size_t>(y) * nx_ + x;
                for (std::uint32_t i = start[cell]; i < start[cell + 1]; ++i)
                    if (items[i].item == e.item) {
                        items[i].box = box;
                        items[i].bits = bits;
                    }
            }
    };
    mend(now, cellStart_, cellItems_);
    mend(nearNow, nearStart_, nearItems_);
    e.box = box;
    e.bits = bits;
    return true;
}

// Fills the gap with the last entry, so removal costs the same at any size but changes the order.
// With entries A, B, C, removing A moves C to index 0 and sets its slot to 1. An absent item
// changes nothing but the version.
void SpatialGrid::Remove(std::uint32_t item, const Aabb&) {
    Changed();
    if (item >= slotOf_.size() || slotOf_[item] == 0) return;
    std::uint32_t at = slotOf_[item] - 1;
    slotOf_[item] = 0;
    if (at + 1 != entries_.size()) {
        entries_[at] = entries_.back();
        slotOf_[entries_[at].item] = at + 1;
    }
    entries_.pop_back();
    dirty_ = true;
}

void SpatialGrid::Clear() {
    Changed();
    // Must run before the entries go, as they tell which slots are in use.
    for (const Entry& e : entries_) slotOf_[e.item] = 0;
    entries_.clear();
    dirty_ = true;
}

SpatialGrid::CellRange SpatialGrid::RangeOf(const Aabb& box) const {
    // -1 and n stand for "before the first cell" and "after the last" (NaN reads as before).
    auto cell = [this](float v, float o, int n) {
        float c = (v - o) * inverseCell_;
        if (!(c >= 0.0f)) return -1;
        // Compared as floats first, because converting a value too large for int is undefined.
        return c >= static_cast<float>(n) ? n : static_cast<int>(c);
    };
    CellRange r{cell(box.min.x, origin_.x, nx_), cell(box.min.y, origin_.y, ny_),
                cell(box.max.x, origin_.x, nx_), cell(box.max.y, origin_.y, ny_)};
    // Outside the grid on one side leaves an empty range (x1 < x0 or y1 < y0).
    r.x0 = std::max(r.x0, 0);
    r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, nx_ - 1);
    r.y1 = std::min(r.y1, ny_ - 1);
    return r;
}

SpatialGrid::CellRange SpatialGrid::NearRangeOf(const Aabb& box) const {
    // A hair wider than the reach, so rounding at a cell's edge never leaves an item out.
    return RangeOf(box.Expanded(nearReach_ * 1.001f));
}

// Works out the bounds, picks a cell size, then fills the plain and the grown lists, each by the
// same two passes: count per cell, then place.
void SpatialGrid::Rebuild() const {
    dirty_ = false;
    oversized_.clear();
    cellItems_.clear();
    nearItems_.clear();
    // Zero cells is how the queries recognise an empty grid and stop early.
    nx_ = ny_ = 0;
    if (entries_.empty()) return;

    // Starts inside out so the first box replaces both corners. A NaN edge loses each comparison
    // in min and max and leaves the bounds as they were.
    Aabb bounds{{kWorldLimit, kWorldLimit}, {-kWorldLimit, -kWorldLimit}};
    for (const Entry& e : entries_) {
        bounds.min = {std::min(bounds.min.x, Limit(e.box.min.x)),
                      std::min(bounds.min.y, Limit(e.box.min.y))};
        bounds.max = {std::max(bounds.max.x, Limit(e.box.max.x)),
                      std::max(bounds.max.y, Limit(e.box.max.y))};
    }
    float cell = cellSize_;
    // The extra cell holds an edge lying exactly on a line: extent 8 with cell 4 gives 3 cells,
    // and 8 falls in the third.
    auto count = [&](float extent) { return static_cast<long long>(extent / cell) + 1; };
    // An extent of 1000 by 1000 with cell 1 needs 1001 * 1001 cells; doubling to 4 gives 251 * 251
    // = 63001, which fits.
    while (count(bounds.max.x - bounds.min.x) * count(bounds.max.y - bounds.min.y) > kMaxCells)
        cell *= 2.0f;
    // Cells sit on multiples of the cell size (from the anchor), so a board laid out on the
    // same cell size puts each brick in one cell rather than straddling four.
    origin_ = {anchor_.x + std::floor((bounds.min.x - anchor_.x) / cell) * cell,
               anchor_.y + std::floor((bounds.min.y - anchor_.y) / cell) * cell};
    // The origin may lie up to a cell below the lowest box, so the cells are counted again from
    // there. With cell 4 and anchor 0, a span of 3 to 9 counts 2 cells by itself but 3 from origin
    // 0.
    bounds.min = origin_;
    inverseCell_ = 1.0f / cell;
    nx_ = static_cast<int>(count(bounds.max.x - bounds.min.x));
    ny_ = static_cast<int>(count(bounds.max.y - bounds.min.y));
    nearReach_ = 0.45f * cell;  // measured best on the game's board (0.25 to 0.7 tried)

    // Counting sort of (cell, item) pairs into one flat array.
    const std::size_t cells = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
    // Counts go one place to the right so the running sum turns them into starts: counts 2, 0, 3
    // are stored as 0, 2, 0, 3 and become 0, 2, 2, 5. Cell c then owns start[c] up to start[c +
    // 1].
    cellStart_.assign(cells + 1, 0);
    for (const Entry& e : entries_) {
        CellRange r = RangeOf(e.box);
        long long n = static_cast<long long>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
        if (n > kMaxCellsPerItem) continue;
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                ++cellStart_[static_cast<std::size_t>(y) * nx_ + x + 1];
    }
    for (std::size_t i = 0; i < cells; ++i) cellStart_[i + 1] += cellStart_[i];
    cellItems_.resize(cellStart_[cells]);
    // Next free place per cell, kept apart so that filling does not disturb cellStart_.
    cursor_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (const Entry& e : entries_) {
        CellRange r = RangeOf(e.box);
        long long n = static_cast<long long>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
        // Must skip the same items as the counting pass, or a cell would write into its
        // neighbour's part.
        if (n > kMaxCellsPerItem) {
            oversized_.push_back(e.item);
            continue;
        }
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                cellItems_[cursor_[static_cast<std::size_t>(y) * nx_ + x]++] = e;
    }

    nearStart_.assign(cells + 1, 0);
    for (const Entry& e : entries_) {
        CellRange r = RangeOf(e.box);
        // Tested on the plain range, not the grown one, so an item is either in both kinds of list
        // or only in oversized_; otherwise a query could return it twice.
        if (static_cast<long long>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kMaxCellsPerItem)
            continue;
        r = NearRangeOf(e.box);
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                ++nearStart_[static_cast<std::size_t>(y) * nx_ + x + 1];
    }
    for (std::size_t i = 0; i < cells; ++i) nearStart_[i + 1] += nearStart_[i];
    nearItems_.resize(nearStart_[cells]);
    cursor_.assign(nearStart_.begin(), nearStart_.end() - 1);
    for (const Entry& e : entries_) {
        CellRange r = RangeOf(e.box);
        if (static_cast<long long>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kMaxCellsPerItem)
            continue;
        r = NearRangeOf(e.box);
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                nearItems_[cursor_[static_cast<std::size_t>(y) * nx_ + x]++] = e;
    }
}

// Runs on every edit, even one that alters nothing, so a free box handed out earlier is dropped
// rather than trusted too long.
void SpatialGrid::Changed() {
    if (++version_ == 0) version_ = 1;  // 0 stays "never"
}

// A box no wider than twice the reach extends at most the reach from its centre. With cell 1 and
// reach 0.45, a box 0.9 wide centred on 3.0 spans 2.55 to 3.45, within cell 3 grown to 2.55 to
// 4.45. The negated tests also turn NaN away.
bool SpatialGrid::NearCell(const Aabb& box, int& ix, int& iy) const {
    if (!(box.max.x - box.min.x <= 2.0f * nearReach_ && box.max.y - box.min.y <= 2.0f * nearReach_))
        return false;
    const float cx = (0.5f * (box.min.x + box.max.x) - origin_.x) * inverseCell_;
    const float cy = (0.5f * (box.min.y + box.max.y) - origin_.y) * inverseCell_;
    if (!(cx >= 0.0f && cy >= 0.0f && cx < static_cast<float>(nx_) && cy < static_cast<float>(ny_)))
        return false;
    ix = static_cast<int>(cx);
    iy = static_cast<int>(cy);
    return true;
}

bool SpatialGrid::QueryFree(const Aabb& box, std::vector<std::uint32_t>& out, std::uint32_t mask,
                            Aabb& freeBox) const {
    if (dirty_) Rebuild();
    int ix, iy;
    // Oversized items are missing from the grown lists, so with any present no space can be
    // declared free. False here does not mean something was found, and freeBox is left untouched.
    if (!oversized_.empty() || nx_ == 0 || !NearCell(box, ix, iy)) {
        Query(box, out, mask);
        return false;
    }
    // One pass over the cell's list: what meets `box` goes out; meanwhile the grown cell (a
    // hair inside it: its list holds all that can meet it) loses each item on the side that
    // costs the least room, keeping `box` inside.
    const float cell = 1.0f / inverseCell_, reach = nearReach_ * 0.999f;
    Aabb f{{origin_.x + static_cast<float>(ix) * cell - reach,
            origin_.y + static_cast<float>(iy) * cell - reach},
           {origin_.x + static_cast<float>(ix + 1) * cell + reach,
            origin_.y + static_cast<float>(iy + 1) * cell + reach}};
    bool free = true;
    const std::size_t at = static_cast<std::size_t>(iy) * nx_ + ix;
    for (std::uint32_t i = nearStart_[at], end = nearStart_[at + 1]; i < end; ++i) {
        const Entry& e = nearItems_[i];
        if (!(e.bits & mask)) continue;
        if (box.Overlaps(e.box)) {
            out.push_back(e.item);
            free = false;
            continue;
        }
        // After one hit there is no free box to give, but the loop goes on to collect the other
        // hits.
        if (!free || !f.Overlaps(e.box)) continue;
        const float w = f.max.x - f.min.x, h = f.max.y - f.min.y;
        float best = 0.0f;
        int side = -1;
        // The cost is the area cut off. With f from (0,0) to (10,6) and box from (4,2) to (6,4),
        // an item from (0,0) to (3,1) costs 3 * 6 = 18 on the left or 1 * 10 = 10 below, so the
        // lower edge moves up to 1. Each cut is chosen alone, so the result depends on list order
        // and need not be the largest.
        auto consider = [&](bool separated, float cost, int which) {
            if (separated && (side < 0 || cost < best)) {
                best = cost;
                side = which;
            }
        };
        consider(e.box.max.x < box.min.x, (e.box.max.x - f.min.x) * h, 0);
        consider(e.box.min.x > box.max.x, (f.max.x - e.box.min.x) * h, 1);
        consider(e.box.max.y < box.min.y, (e.box.max.y - f.min.y) * w, 2);
        consider(e.box.min.y > box.max.y, (f.max.y - e.box.min.y) * w, 3);
        switch (side) {
            case 0:
                f.min.x = e.box.max.x;
                break;
            case 1:
                f.max.x = e.box.min.x;
                break;
            case 2:
                f.min.y = e.box.max.y;
                break;
            default:  // 3: boxes that do not overlap are apart on some side, so one is found
                f.max.y = e.box.min.y;
                break;
        }
    }
    if (free) freeBox = f;
    return free;
}

void SpatialGrid::Query(const Aabb& box, std::vector<std::uint32_t>& out,
                        std::uint32_t mask) const {
    if (dirty_) Rebuild();
    // These are in no cell list, so they come first and are read from entries_ through their slot.
    for (std::uint32_t item : oversized_) {
        const Entry& e = entries_[slotOf_[item] - 1];
        if ((e.bits & mask) && box.Overlaps(e.box)) out.push_back(item);
    }
    if (nx_ == 0) return;
    // A small box (a ball's step): the grown cell of its centre holds all it can meet.
    if (int ix, iy; NearCell(box, ix, iy)) {
        const std::size_t cell = static_cast<std::size_t>(iy) * nx_ + ix;
        for (std::uint32_t i = nearStart_[cell], end = nearStart_[cell + 1]; i < end; ++i) {
            const Entry& e = nearItems_[i];
            if ((e.bits & mask) && box.Overlaps(e.box)) out.push_back(e.item);
        }
        return;
    }
    // A new stamp makes all earlier marks in seen_ stale at once, with no clearing.
    ++stamp_;
    // Cell range, clamped to the grid; a box wholly outside (or NaN) finds no cell.
    float fx0 = (box.min.x - origin_.x) * inverseCell_,
          fx1 = (box.max.x - origin_.x) * inverseCell_;
    float fy0 = (box.min.y - origin_.y) * inverseCell_,
          fy1 = (box.max.y - origin_.y) * inverseCell_;
    const float lastX = static_cast<float>(nx_ - 1), lastY = static_cast<float>(ny_ - 1);
    // Has to come before the conversion below, which does not cap the lower edges.
    if (!(fx1 >= 0.0f && fy1 >= 0.0f && fx0 <= lastX + 1.0f && fy0 <= lastY + 1.0f)) return;
    CellRange r{fx0 > 0.0f ? static_cast<int>(fx0) : 0, fy0 > 0.0f ? static_cast<int>(fy0) : 0,
                fx1 < lastX ? static_cast<int>(fx1) : nx_ - 1,
                fy1 < lastY ? static_cast<int>(fy1) : ny_ - 1};
    if (r.x0 == r.x1 && r.y0 == r.y1) {  // one cell, the usual case: nothing can come twice
        const std::size_t cell = static_cast<std::size_t>(r.y0) * nx_ + r.x0;
        for (std::uint32_t i = cellStart_[cell], end = cellStart_[cell + 1]; i < end; ++i) {
            const Entry& e = cellItems_[i];
            if ((e.bits & mask) && box.Overlaps(e.box)) out.push_back(e.item);
        }
        return;
    }
    for (int y = r.y0; y <= r.y1; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * nx_;
        for (int x = r.x0; x <= r.x1; ++x) {
            for (std::uint32_t i = cellStart_[row + x], end = cellStart_[row + x + 1]; i < end;
                 ++i) {
                const Entry& e = cellItems_[i];
                // Filtered before the stamp, so only reported items are marked. One lying over two
                // queried cells is added in the first and skipped in the second.
                if (!(e.bits & mask) || !box.Overlaps(e.box)) continue;
                std::uint32_t item = e.item;
                if (seen_[item] == stamp_) continue;
                seen_[item] = stamp_;
                out.push_back(item);
            }
        }
    }
}

}  // namespace engine::physics
