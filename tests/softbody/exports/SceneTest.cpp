// Soft bodies in a collision world, through the exports only: dropped on terrain, a box and a
// mesh; ray casts into the same world; a refused set-up record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "norvik_fixtures/Scenes.h"

namespace {

using namespace NorvikFixtures;

// The extremes start inverted, so the first node read replaces both. With no nodes, minY stays
// above maxY.
struct Summary {
    bool finite = true;
    float minY = 1e30f, maxY = -1e30f;
};

// A NaN height fails each comparison in std::min and std::max and leaves the extremes as they
// were, so only the finite flag reveals it. Callers check that flag first.
Summary Summarise(const SoftBodyExchange& body) {
    Summary s;
    for (const norvik_float3& p : body.positions) {
        s.finite = s.finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        s.minY = std::min(s.minY, p.y);
        s.maxY = std::max(s.maxY, p.y);
    }
    return s;
}

float Speed(const norvik_float3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

class Scene : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<World>();
        world->AddDefaultMaterial();
    }
    void TearDown() override { world.reset(); }

    // Drops the small car with its lowest nodes at `drop` and runs `frames` frames.
    std::unique_ptr<SoftBodyExchange> DropCar(norvik_float3 drop, int frames) {
        auto body =
            std::make_unique<SoftBodyExchange>(car->get(), static_cast<int>(skeleton.Nodes.size()), drop);
        // ASSERT macros return without a value, so they can't be used in a function that returns
        // the body. A refusal is recorded here and the frames still run.
        EXPECT_TRUE(world->AddSoftBody(*body, 7)) << NorvikGetLastError();
        // This starts the world, so each test adds its terrain, box or mesh before calling
        // DropCar.
        world->Start();
        world->Frames(frames);
        return body;
    }

    // Every node settled at `surface` (within a few centimetres), the lattice neither collapsed
    // nor exploded, and the reported contacts carry the body's weight.
    void ExpectResting(const SoftBodyExchange& body, float surface) {
        const Summary s = Summarise(body);
        ASSERT_TRUE(s.finite);
        EXPECT_NEAR(s.minY, surface, 0.05f);
        EXPECT_NEAR(s.maxY - s.minY, 0.5f, 0.05f); // the lattice is 0.5 m tall
        EXPECT_LT(Speed(body.velocity), 0.05f);
        // A body whose contacts were never written holds -1 here, so this rejects that case as
        // well as zero contacts.
        ASSERT_GT(body.hitCount, 0);
        float supported = 0.0f;
        for (int i = 0; i < body.hitCount; ++i) {
            ASSERT_TRUE(std::isfinite(body.hits[static_cast<size_t>(i)].force.y));
            supported -= body.hits[static_cast<size_t>(i)].force.y; // force on the surface points down
        }
        // The tolerance is a tenth of the weight. For the 600 kg small car that is 5880 N, give or
        // take 588 N.
        EXPECT_NEAR(supported, skeleton.TotalMass() * 9.8f, 0.1f * skeleton.TotalMass() * 9.8f);
    }

    // Members are built in declaration order, and the handle is made from the skeleton, so the
    // skeleton must stay above it.
    Skeleton skeleton = SmallCarSkeleton();
    std::unique_ptr<SkeletonHandle> car = std::make_unique<SkeletonHandle>(skeleton);
    std::unique_ptr<World> world;
};

TEST_F(Scene, CarDroppedOnFlatTerrainSettlesOnIt) {
    auto terrain = FlatTerrain(1.0f);
    world->AddTerrain(*terrain, 100);
    auto body = DropCar({0, 1.5f, 0}, 240);
    ExpectResting(*body, 1.0f);
}

TEST_F(Scene, CarDroppedOnABoxRestsOnIt) {
    // The centre is at 0.5 and the half height is 0.5, which puts the top face at y = 1.
    world->AddBox(Box({0, 0.5f, 0}, {4, 0.5f, 4}), 200);
    auto body = DropCar({0, 1.3f, 0}, 240);
    ExpectResting(*body, 1.0f);
}

TEST_F(Scene, CarDroppedOnAMeshRestsOnIt) {
    // Two triangles form a level square at y = 1, from 1 to 9 in x and z. Their shared diagonal
    // passes under the drop point (5, 5), so the car spans both.
    world->AddMesh({{1, 1, 1}, {9, 1, 1}, {9, 1, 9}, {1, 1, 9}}, {0, 3, 2, 0, 2, 1}, 0, 300);
    auto body = DropCar({5, 1.3f, 5}, 240);
    ExpectResting(*body, 1.0f);
}

TEST_F(Scene, RaysHitBoxesWithTheirIdTrianglesWithMinusOneAndMissWithZeros) {
    world->AddBox(Box({-5, 0.5f, -5}, {1, 0.5f, 1}), 42);
    world->AddMesh({{1, 1, 1}, {9, 1, 1}, {9, 1, 9}, {1, 1, 9}}, {0, 3, 2, 0, 2, 1}, 0, 300);
    const struct {
        const char* name;
        norvik_float3 origin;
        int32_t hit;
        int32_t id;
    } cases[] = {
        {"box", {-5.5f, 5, -5.5f}, 1, 42},
        {"triangle", {5.5f, 5, 5.5f}, 1, -1},
        {"nothing", {20.5f, 5, 20.5f}, 0, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Each ray starts at y = 5 and runs 10 down to y = -5, so it crosses the height of both
        // surfaces. Only x and z decide what it meets.
        const norvik_ray ray{tc.origin, {0, -1, 0}};
        const RayCastResult r = PhysicsRayCast(&ray, 10.0f);
        EXPECT_EQ(r.hit, tc.hit);
        EXPECT_EQ(r.id, tc.id);
        if (tc.hit) {
            EXPECT_NEAR(r.point.y, 1.0f, 1e-4f);
        } else {
            // A miss must clear the whole record, point included, not just the hit flag.
            const RayCastResult zero{};
            EXPECT_EQ(std::memcmp(&r, &zero, sizeof r), 0);
        }
    }
}

TEST_F(Scene, BadSetUpRecordIsRefusedAndNothingIsRegistered) {
    Skeleton bad = SmallCarSkeleton();
    // Valid indices end at size - 1, so this is the smallest one out of range.
    bad.Edges[4].Node2 = static_cast<int32_t>(bad.Nodes.size());
    SkeletonHandle handle(bad);
    ASSERT_NE(handle.get(), nullptr); // the skeleton format does not validate content
    SoftBodyExchange body(handle.get(), static_cast<int>(bad.Nodes.size()), {0, 1, 0});
    const norvik_float3 sentinel{-7, -7, -7};
    // The marker differs from the start position, so a later write to the positions would show.
    std::fill(body.positions.begin(), body.positions.end(), sentinel);

    EXPECT_FALSE(world->AddSoftBody(body, 9));
    EXPECT_NE(std::string(NorvikGetLastError()).find("edge 4 Node2"), std::string::npos)
        << NorvikGetLastError();

    SoftBodyExchange noSkeleton(nullptr, 1, {0, 1, 0});
    EXPECT_FALSE(world->AddSoftBody(noSkeleton, 10));
    EXPECT_NE(std::string(NorvikGetLastError()).find("null skeleton"), std::string::npos);

    world->Start();
    world->Frames(3);
    EXPECT_EQ(body.positions[0].x, sentinel.x); // never written: no body exists
    EXPECT_EQ(body.hitCount, -1);
}

} // namespace
