// The ground query skips the height interpolation for nodes above a tile's (or the whole
// terrain's) top bound; the skip must never hide ground that lies above a node, down to the last
// bit of the height. On level cells it also skips the normal's two extra height lookups: the
// height and normal it uses there must be the exact ones, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "collision/CollisionManager.h"
#include "collision/TerrainComponent.h"

namespace {

using NorvikEngine::float3;
using NorvikEngine::TerrainComponent;

struct Case {
    const char* name;
    float3 origin;
    float3 size;
    int n;
    float amplitude; ///< normalised heights are amplitude · uniform(−1, 1)
};

std::shared_ptr<TerrainComponent> Build(const Case& c, std::mt19937& rng) {
    std::uniform_real_distribution<float> h(-c.amplitude, c.amplitude);
    std::vector<float> heights(static_cast<size_t>(c.n * c.n));
    for (float& s : heights) {
        s = h(rng);
    }
    d_terrain_comp_data record{};
    record.position = {c.origin.x, c.origin.y, c.origin.z};
    record.size = {c.size.x, c.size.y, c.size.z};
    record.resolution = c.n;
    record.heights = heights.data();
    auto terrain = TerrainComponent::FromRecord(record);
    terrain->BuildTileTops();
    return terrain;
}

TEST(GroundBound, NeverHidesGroundAboveThePoint) {
    const Case cases[] = {
        {"bumpy", {-50, 0, -50}, {100, 3, 100}, 65, 1.0f},
        {"negative scale", {-50, 2, -50}, {100, -3, 100}, 33, 1.0f},
        {"far offset", {1000, 5000.5f, 1000}, {64, 0.01f, 64}, 20, 1.0f},
        {"tiny heights", {0, 0, 0}, {10, 1, 10}, 9, 1e-30f},
        {"one cell", {0, -1, 0}, {1, 2, 1}, 2, 1.0f},
        {"one sample", {0, 1, 0}, {1, 2, 1}, 1, 1.0f},
    };
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> factor(0.0f, 1.0f);
    for (const Case& c : cases) {
        const auto terrain = Build(c, rng);
        // Random points, then every sample point, where a tile's highest height is reached.
        const int grid = std::max(c.n - 1, 1);
        for (int k = 0; k < 20000 + (grid + 1) * (grid + 1); ++k) {
            const int g = k - 20000;
            const float u = g < 0 ? factor(rng) : std::max(static_cast<float>(g % (grid + 1)) / grid, 1e-7f);
            const float v = g < 0 ? factor(rng) : std::max(static_cast<float>(g / (grid + 1)) / grid, 1e-7f);
            if (!(u < 1.0f && v < 1.0f)) {
                continue;
            }
            if (!(u > 0.0f && v > 0.0f)) {
                continue;
            }
            const float exact = terrain->origin.y + terrain->size.y * terrain->GetHeightByFactor(u, v);
            ASSERT_LE(exact, terrain->top) << c.name;
            constexpr float inf = std::numeric_limits<float>::infinity();
            for (const float y :
                 {std::nextafter(exact, -inf), exact, std::nextafter(exact, inf), exact - 0.5f}) {
                const float r = terrain->GetHeightAboveByFactor(u, v, y);
                if (exact > y) {
                    ASSERT_EQ(std::bit_cast<uint32_t>(r), std::bit_cast<uint32_t>(exact))
                        << c.name << " u " << u << " v " << v;
                } else {
                    ASSERT_FALSE(r > y) << c.name;
                }
            }
        }
    }
}

TEST(GroundBound, UnknownHeightsNeverSkip) {
    std::vector<float> heights(9, 0.0f);
    heights[4] = std::numeric_limits<float>::quiet_NaN();
    d_terrain_comp_data record{};
    record.size = {2, 1, 2};
    record.resolution = 3;
    record.heights = heights.data();
    auto terrain = TerrainComponent::FromRecord(record);
    terrain->BuildTileTops();
    EXPECT_EQ(terrain->top, std::numeric_limits<float>::infinity());
    // Far above: the skip may not be taken, and the exact path gives what it always gave.
    const float exact = terrain->origin.y + terrain->size.y * terrain->GetHeightByFactor(0.3f, 0.3f);
    const float r = terrain->GetHeightAboveByFactor(0.3f, 0.3f, 1e30f);
    EXPECT_EQ(std::bit_cast<uint32_t>(r), std::bit_cast<uint32_t>(exact));
}

// Terrains of level blocks with steps between them: points near a step (within the normal's
// 0.1 m offsets) must not take the level path, or their normal would miss the step.
TEST(GroundBound, LevelCellsGiveTheExactHeightAndNormal) {
    struct LevelCase {
        const char* name;
        float3 origin;
        float3 size;
        int n;
        int block;        ///< samples per level block along each axis
        float levels[2];  ///< normalised heights the blocks pick from
        bool expectLevel; ///< some cell must be level
    };
    const LevelCase cases[] = {
        {"flat", {-100, 0, -100}, {200, 1, 200}, 33, 33, {0.0f, 0.0f}, true},
        {"steps", {-20, 1, -20}, {40, 2, 40}, 41, 3, {0.25f, 0.5f}, true},
        {"far offset", {10000, 300, -10000}, {64, 4, 64}, 33, 4, {0.125f, 0.75f}, true},
        {"negative scale", {-20, 1, -20}, {40, -2, 40}, 41, 3, {0.25f, 0.5f}, true},
        {"negative zero", {-20, 0, -20}, {40, 1, 40}, 33, 33, {-0.0f, -0.0f}, false},
        {"cells too small for the offsets", {0, 0, 0}, {3, 1, 3}, 33, 4, {0.0f, 0.5f}, false},
    };
    std::mt19937 rng(777);
    for (const LevelCase& c : cases) {
        std::uniform_int_distribution<int> pick(0, 1);
        const int blocks = (c.n + c.block - 1) / c.block;
        std::vector<float> choice(static_cast<size_t>(blocks * blocks));
        for (float& h : choice) {
            h = c.levels[pick(rng)];
        }
        std::vector<float> heights(static_cast<size_t>(c.n * c.n));
        for (int j = 0; j < c.n; ++j) {
            for (int i = 0; i < c.n; ++i) {
                heights[static_cast<size_t>(j * c.n + i)] =
                    choice[static_cast<size_t>((j / c.block) * blocks + i / c.block)];
            }
        }
        d_terrain_comp_data record{};
        record.position = {c.origin.x, c.origin.y, c.origin.z};
        record.size = {c.size.x, c.size.y, c.size.z};
        record.resolution = c.n;
        record.heights = heights.data();
        auto terrain = TerrainComponent::FromRecord(record);
        terrain->BuildTileTops();
        terrain->BuildLevelCells();

        std::uniform_real_distribution<float> fx(c.origin.x, c.origin.x + c.size.x);
        std::uniform_real_distribution<float> fz(c.origin.z, c.origin.z + c.size.z);
        int level = 0;
        for (int k = 0; k < 40000; ++k) {
            const float x = fx(rng);
            const float z = fz(rng);
            float u = 0.0f;
            float v = 0.0f;
            if (!terrain->GetFactors(x, z, u, v)) {
                continue;
            }
            const float exact = terrain->GetHeight(x, z);
            const auto ground = terrain->GetGroundAboveByFactor(u, v, exact - 0.5f);
            ASSERT_EQ(std::bit_cast<uint32_t>(ground.height), std::bit_cast<uint32_t>(exact)) << c.name;
            if (!ground.level) {
                continue;
            }
            ++level;
            const float3 normal = terrain->GetNormal(x, exact, z);
            for (int axis = 0; axis < 3; ++axis) {
                ASSERT_EQ(std::bit_cast<uint32_t>(terrain->level_normal[axis]),
                          std::bit_cast<uint32_t>(normal[axis]))
                    << c.name << " x " << x << " z " << z;
            }
        }
        EXPECT_EQ(level > 0, c.expectLevel) << c.name;
    }
}

} // namespace
