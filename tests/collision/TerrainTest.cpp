// Terrains: containment, the alternating-diagonal height rule, normals, the material map, ray
// marching, and ground contact through the collision world.
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "norvik_fixtures/CollisionFixtures.h"

using NorvikEngine::CollisionManager;
using NorvikEngine::float3;
using NorvikTest::MakeNode;
using NorvikTest::TerrainRecord;

namespace {

// Height of the plane through three samples (cell-local coordinates in [0, 1]²) at (fx, fy), in
// double: an independent statement of "the plane through the chosen triangle".
double PlaneHeight(const double p[3][3], double fx, double fy) {
    const double ax = p[1][0] - p[0][0], ay = p[1][1] - p[0][1], ah = p[1][2] - p[0][2];
    const double bx = p[2][0] - p[0][0], by = p[2][1] - p[0][1], bh = p[2][2] - p[0][2];
    // Solve fx − x0 = s·ax + t·bx, fy − y0 = s·ay + t·by.
    const double det = ax * by - ay * bx;
    const double s = ((fx - p[0][0]) * by - (fy - p[0][1]) * bx) / det;
    const double t = (ax * (fy - p[0][1]) - ay * (fx - p[0][0])) / det;
    return p[0][2] + s * ah + t * bh;
}

TEST(TerrainHeight, DiagonalAlternatesWithRowParity) {
    // 3 × 3 samples over a 2 × 2 m square: cells are 1 m, rows j = 0 (even) and j = 1 (odd).
    // Distinct heights so the two triangles of every cell disagree away from the diagonal.
    const float h[9] = {0.0f, 0.3f, 0.1f, 0.7f, 0.2f, 0.9f, 0.4f, 0.8f, 0.5f};
    TerrainRecord rec({0, 0, 0}, {2, 1, 2}, 3, [&](int i, int j) { return h[j * 3 + i]; });
    const auto terrain = rec.Build();

    struct Case {
        const char* name;
        float u, v;
        int corners[3][2]; // the triangle that must be used, as (di, dj) offsets from (i, j)
    };
    const Case cases[] = {
        {"even row, below diagonal", 0.35f, 0.1f, {{0, 0}, {1, 0}, {1, 1}}},
        {"even row, above diagonal", 0.1f, 0.35f, {{0, 0}, {1, 1}, {0, 1}}},
        {"even row, on diagonal", 0.25f, 0.25f, {{0, 0}, {1, 0}, {1, 1}}},
        {"odd row, upper right", 0.4f, 0.9f, {{1, 0}, {1, 1}, {0, 1}}},
        {"odd row, lower left", 0.1f, 0.55f, {{0, 0}, {1, 0}, {0, 1}}},
        {"odd row, on anti-diagonal", 0.25f, 0.75f, {{1, 0}, {1, 1}, {0, 1}}},
        {"second column, even row", 0.9f, 0.45f, {{0, 0}, {1, 1}, {0, 1}}},
        {"second column, odd row", 0.6f, 0.6f, {{0, 0}, {1, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        const float xf = 2.0f * c.u;
        const float yf = 2.0f * c.v;
        const int i = static_cast<int>(xf);
        const int j = static_cast<int>(yf);
        double p[3][3];
        for (int k = 0; k < 3; ++k) {
            p[k][0] = c.corners[k][0];
            p[k][1] = c.corners[k][1];
            p[k][2] = h[(j + c.corners[k][1]) * 3 + i + c.corners[k][0]];
        }
        const double expected = PlaneHeight(p, xf - i, yf - j);
        EXPECT_NEAR(terrain->GetHeightByFactor(c.u, c.v), expected, 1e-6) << c.name;
    }

    // The documented form of the even-row lower triangle, bit for bit.
    const float fx = 0.7f, fy = 0.2f;
    const float direct = h[0] + fx * (h[1] - h[0]) + fy * (h[4] - h[1]);
    EXPECT_EQ(terrain->GetHeightByFactor(0.35f, 0.1f), direct);

    // World height scales by size.y and adds origin.y.
    TerrainRecord raised({0, 5, 0}, {2, 4, 2}, 3, [&](int i, int j) { return h[j * 3 + i]; });
    EXPECT_EQ(raised.Build()->GetHeight(0.7f, 0.2f), 5.0f + 4.0f * terrain->GetHeightByFactor(0.35f, 0.1f));
}

TEST(TerrainHeight, ContainmentIsStrict) {
    TerrainRecord rec({0, 0, 0}, {10, 1, 10}, 2, [](int, int) { return 0.5f; });
    const auto terrain = rec.Build();
    struct Case {
        float x, z;
        bool inside;
    };
    const Case cases[] = {
        {5, 5, true},   {0, 5, false},          {10, 5, false}, {5, 0, false},
        {5, 10, false}, {0.001f, 9.999f, true}, {-1, 5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terrain->Contains(c.x, c.z), c.inside) << c.x << ", " << c.z;
        EXPECT_EQ(terrain->GetHeight(c.x, c.z), c.inside ? 0.5f : 0.0f) << c.x << ", " << c.z;
    }
    // A zero extent contains nothing (u is NaN or infinite).
    TerrainRecord flat({0, 0, 0}, {0, 1, 10}, 2, [](int, int) { return 0.5f; });
    EXPECT_FALSE(flat.Build()->Contains(0, 5));
}

TEST(TerrainNormal, FiniteDifferencesWithStepOfOneDecimetre) {
    // A ramp rising 1 m per metre along x over 0 … 10 m.
    TerrainRecord rec({0, 0, 0}, {10, 10, 10}, 11, [](int i, int) { return i / 10.0f; });
    const auto terrain = rec.Build();
    const float y = terrain->GetHeight(5.0f, 5.0f);
    const float3 n = terrain->GetNormal(5.0f, y, 5.0f);
    const float a = terrain->GetHeight(4.9f, 5.0f);
    EXPECT_NEAR(a, 4.9f, 1e-5f);
    EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(n.z, 0.0f, 1e-5f);
    // Near the border the outside sample counts as height 0: (0 − 0.05, 0.1, 0) normalised.
    const float3 edge = terrain->GetNormal(0.05f, terrain->GetHeight(0.05f, 5.0f), 5.0f);
    EXPECT_NEAR(edge.x, -0.05f / std::sqrt(0.0125f), 1e-4f);
}

TEST(TerrainMaterial, MapCellsAndFallbacks) {
    // 2 columns × 3 rows: ids 10 + index.
    TerrainRecord rec(
        {0, 0, 0}, {10, 1, 10}, 2, [](int, int) { return 0.0f; }, 2, 3);
    for (int k = 0; k < 6; ++k) {
        rec.materials[static_cast<size_t>(k)] = 10 + k;
    }
    const auto terrain = rec.Build();
    struct Case {
        float x, z;
        int expected;
    };
    const Case cases[] = {
        {1, 1, 10}, {6, 1, 11}, {1, 4, 12}, {9, 9, 15}, {0, 5, -1}, {11, 5, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terrain->GetPhysicsMaterial(c.x, c.z), c.expected) << c.x << ", " << c.z;
    }
    // Record stores rows before columns; the component columns first.
    EXPECT_EQ(terrain->material_columns, 2);
    EXPECT_EQ(terrain->material_rows, 3);
    EXPECT_EQ(terrain->material_count, 6);
}

TEST(TerrainRecordErrors, MissingBuffersAreReported) {
    TerrainRecord rec({0, 0, 0}, {10, 1, 10}, 2, [](int, int) { return 0.0f; });
    d_terrain_comp_data noHeights = rec.record;
    noHeights.heights = nullptr;
    EXPECT_THROW(NorvikEngine::TerrainComponent::FromRecord(noHeights), std::runtime_error);
    d_terrain_comp_data noMap = rec.record;
    noMap.material_map = nullptr;
    EXPECT_THROW(NorvikEngine::TerrainComponent::FromRecord(noMap), std::runtime_error);
    d_terrain_comp_data negative = rec.record;
    negative.resolution = -1;
    EXPECT_THROW(NorvikEngine::TerrainComponent::FromRecord(negative), std::runtime_error);
}

TEST(TerrainRay, MarchesInStepsOfTheDirection) {
    TerrainRecord rec({0, 0, 0}, {100, 10, 100}, 2, [](int, int) { return 0.2f; }); // flat at 2 m
    const auto terrain = rec.Build();
    float h = -1.0f;
    // Straight down from 10 m: samples at 10, 9, …, 2 → hit at t = 8.
    EXPECT_TRUE(terrain->RayIntersectsTerrain({50, 10, 50}, {0, -1, 0}, 8.0f, h));
    EXPECT_EQ(h, 2.0f);
    EXPECT_FALSE(terrain->RayIntersectsTerrain({50, 10, 50}, {0, -1, 0}, 7.9f, h));
    EXPECT_FALSE(terrain->RayIntersectsTerrain({50, 10, 50}, {0, -1, 0}, -1.0f, h));
    // Origin below ground: t = 0 already hits.
    EXPECT_TRUE(terrain->RayIntersectsTerrain({50, 1, 50}, {1, 0, 0}, 0.0f, h));
    // A zero direction with an unbounded distance still ends.
    EXPECT_FALSE(terrain->RayIntersectsTerrain({50, 10, 50}, {0, 0, 0}, INFINITY, h));
}

TEST(GroundCollision, TerrainOrderAndThePlaneOutside) {
    CollisionManager world;
    NorvikEngine::physics_material grass{0, 1.0f, 0.5f, 6.0f, 3.0f, 0.01f};
    world.AddPhysicsMaterial(NorvikEngine::physics_material{}); // id 0
    world.AddPhysicsMaterial(grass);                            // id 1
    world.AddPhysicsMaterial(grass);                            // id 2
    TerrainRecord first(
        {0, 0, 0}, {10, 1, 10}, 2, [](int, int) { return 0.5f; }, 1, 1, 1);
    TerrainRecord second(
        {5, 0, 0}, {10, 1, 10}, 2, [](int, int) { return 0.8f; }, 1, 1, 2);
    world.AddTerrain(first.Build());
    world.AddTerrain(second.Build());
    EXPECT_TRUE(world.HasTerrain());

    struct Case {
        const char* name;
        float3 position;
        bool contact;
        int material;
        float height;
    };
    const Case cases[] = {
        {"overlap: first terrain wins", {7, 0.4f, 5}, true, 1, 0.5f},
        {"second terrain only", {12, 0.4f, 5}, true, 2, 0.8f},
        {"exactly at the surface", {2, 0.5f, 5}, false, -1, 0.5f},
        {"outside, below y = 0", {-5, -0.1f, 5}, true, 0, 0.0f},
        {"outside, above y = 0", {-5, 0.1f, 5}, false, -1, 0.0f},
    };
    for (const Case& c : cases) {
        auto node = MakeNode(c.position, {0, -1, 0});
        node.material_id = -1;
        EXPECT_EQ(world.GroundCollision(node, 0.0005f), c.contact) << c.name;
        EXPECT_EQ(world.GetTerrainHeight(c.position.x, c.position.z), c.height) << c.name;
        EXPECT_EQ(node.material_id, c.material) << c.name;
        if (c.contact) {
            EXPECT_GT(node.force.y, 0.0f) << c.name; // gravity cancelled and pushed out
            EXPECT_EQ(node.force.x, 0.0f) << c.name;
        } else {
            EXPECT_EQ(node.force, float3(0, -9.8f, 0)) << c.name;
        }
    }
    EXPECT_EQ(world.GetTerrainNormal(-5, 0, 5), float3::UNIT_Y);
    EXPECT_EQ(world.GetPhysicsMaterial(-5.0f, 5.0f).StaticFriction, 2.0f);
    float h = 0.0f;
    EXPECT_TRUE(world.RayIntersectsTerrain({7, 3, 5}, {0, -1, 0}, 10.0f, h));
    EXPECT_EQ(h, 0.5f);
    EXPECT_FALSE(world.RayIntersectsTerrain({-7, 3, 5}, {0, -1, 0}, 10.0f, h));

    world.ClearTerrains();
    EXPECT_FALSE(world.HasTerrain());
    EXPECT_EQ(world.GetTerrainHeight(7, 5), 0.0f);
}

TEST(Materials, TableGrowsWithStableEntriesAndDefaultsOutside) {
    CollisionManager world;
    world.AddPhysicsMaterial({42, 1.0f, 0.5f, 2.0f, 1.0f, 0.1f});
    const NorvikEngine::physics_material* first = &world.GetPhysicsMaterial(0);
    for (int k = 0; k < 1000; ++k) {
        world.AddPhysicsMaterial({});
    }
    // A second batch continues the ids; the first entry never moved (triangles point at it).
    EXPECT_EQ(&world.GetPhysicsMaterial(0), first);
    EXPECT_EQ(first->id, 0);
    EXPECT_EQ(first->StaticFriction, 1.0f);
    EXPECT_EQ(world.GetPhysicsMaterial(1000).id, 1000);
    for (int bad : {-1, 1001, 1 << 30}) {
        const auto& m = world.GetPhysicsMaterial(bad);
        EXPECT_EQ(&m, &NorvikEngine::DEFAULT_PHYSICS_MATERIAL) << bad;
    }
    EXPECT_EQ(NorvikEngine::DEFAULT_PHYSICS_MATERIAL.StaticFriction, 2.0f);
    EXPECT_EQ(NorvikEngine::DEFAULT_PHYSICS_MATERIAL.DynamicFriction, 0.75f);
    EXPECT_EQ(NorvikEngine::DEFAULT_PHYSICS_MATERIAL.sVelocity, 6.0f);
    EXPECT_EQ(NorvikEngine::DEFAULT_PHYSICS_MATERIAL.Adhesion, 3.0f);
    EXPECT_EQ(NorvikEngine::DEFAULT_PHYSICS_MATERIAL.FluidFriction, 0.01f);
}

} // namespace
