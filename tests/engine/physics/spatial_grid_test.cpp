// The broad phase against a brute-force scan: every query returns exactly the items whose
// boxes meet it (and whose bits meet the mask), through inserts, small moves that stay in
// their cells, moves across cells and out of the built grid, removals and clears.
#include "engine/physics/spatial_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace engine::physics {
namespace {

TEST(SpatialGrid, QueriesMatchABruteForceScanThroughChanges) {
    std::mt19937 rng(11);
    auto uniform = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() >> 8) / 16777216.0f;
    };
    auto boxAt = [&](Vec2 c, float h) { return Aabb{{c.x - h, c.y - h}, {c.x + h, c.y + h}}; };

    SpatialGrid grid(0.8f);
    grid.SetCells(0.8f, {0.1f, -0.3f});
    constexpr int kItems = 120;
    std::vector<Aabb> boxes(kItems);
    std::vector<std::uint32_t> bits(kItems);
    std::vector<bool> present(kItems, false);
    auto place = [&](int i, Aabb b) {
        boxes[i] = b;
        bits[i] = 1u << (rng() % 3);
        present[i] = true;
        grid.Insert(static_cast<std::uint32_t>(i), b, bits[i]);
    };
    for (int i = 0; i < kItems; ++i) {
        // Mostly brick-sized, some long walls (many cells) and a few huge ones.
        float h = i % 20 == 0 ? 30.0f : i % 7 == 0 ? 3.0f : 0.38f;
        place(i, boxAt({uniform(0.0f, 6.0f), uniform(0.0f, 10.0f)}, h));
    }

    std::vector<std::uint32_t> got, want;
    int checked = 0, nonEmpty = 0;
    for (int op = 0; op < 3000; ++op) {
        int i = static_cast<int>(rng() % kItems);
        switch (rng() % 6) {
            case 0:
            case 1:  // a punch, a pulse or a short slide: often still within its cells
                if (present[i]) {
                    Aabb b = boxes[i];
                    float d = uniform(-0.2f, 0.2f), g = uniform(-0.05f, 0.05f);
                    place(i,
                          {{b.min.x + d - g, b.min.y - d - g}, {b.max.x + d + g, b.max.y - d + g}});
                }
                break;
            case 2:  // a slide across cells, now and then far outside the built grid
                if (present[i]) {
                    Vec2 c{uniform(-2.0f, 8.0f), uniform(-2.0f, op % 50 == 0 ? 40.0f : 12.0f)};
                    place(i, boxAt(c, 0.38f));
                }
                break;
            case 3:
                if (present[i]) {
                    grid.Remove(static_cast<std::uint32_t>(i), boxes[i]);
                    present[i] = false;
                } else {
                    place(i, boxAt({uniform(0.0f, 6.0f), uniform(0.0f, 10.0f)}, 0.38f));
                }
                break;
            default:
                break;
        }
        if (op == 2000) {  // cleared and refilled, as the moving bodies' grid is every step
            grid.Clear();
            std::fill(present.begin(), present.end(), false);
            for (int k = 0; k < kItems; k += 2)
                place(k, boxAt({uniform(0.0f, 6.0f), uniform(0.0f, 10.0f)}, 0.38f));
        }
        for (int q = 0; q < 4; ++q) {
            // The first looks right at the edge of the item just changed, where a stale box shows.
            Aabb query =
                q == 0 ? boxAt(boxes[i].max + Vec2{uniform(-0.03f, 0.03f), uniform(-0.03f, 0.03f)},
                               0.02f)
                       : boxAt({uniform(-1.0f, 7.0f), uniform(-1.0f, 11.0f)}, uniform(0.01f, 1.2f));
            std::uint32_t mask = q < 2 ? ~0u : 1u << (rng() % 3);
            got.clear();
            grid.Query(query, got, mask);
            want.clear();
            for (int k = 0; k < kItems; ++k)
                if (present[k] && (bits[k] & mask) && query.Overlaps(boxes[k]))
                    want.push_back(static_cast<std::uint32_t>(k));
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, want) << "op " << op << " query " << q;
            ++checked;
            nonEmpty += !want.empty();
        }
    }
    EXPECT_GT(nonEmpty, checked / 3);
}

}  // namespace
}  // namespace engine::physics
