// What a host observes of the frame cycle and the object requests on a real soft body, through
// the exports only: a small car falls freely (no terrain, no colliders) from high above.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "norvik_fixtures/Scenes.h"

namespace {

using namespace NorvikFixtures;

constexpr int32_t kCarId = 7;

class SoftBodyRequests : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<World>();
        world->AddDefaultMaterial();
        body = std::make_unique<SoftBodyExchange>(car->get(), static_cast<int>(skeleton.Nodes.size()),
                                                  norvik_float3{0, 100, 0});
        ASSERT_TRUE(world->AddSoftBody(*body, kCarId)) << NorvikGetLastError();
        world->Start();
        ConvertValue(0.0165f); // results of the first job
    }
    void TearDown() override {
        world.reset();
        NorvikClearLastError();
    }

    float Node0Y() const { return body->positions[0].y; }

    Skeleton skeleton = SmallCarSkeleton();
    std::unique_ptr<SkeletonHandle> car = std::make_unique<SkeletonHandle>(skeleton);
    std::unique_ptr<World> world;
    std::unique_ptr<SoftBodyExchange> body;
};

TEST_F(SoftBodyRequests, TimeScaleSetsHowFarTheNextJobAdvances) {
    // Free fall after the first job (speed v0 = 33 steps of gravity), n steps of 0.0005 s with
    // semi-implicit Euler: drop = n·dt·v0 + g·dt²·n(n+1)/2.
    const double dt = 0.0005, g = 9.8, v0 = g * 33 * dt;
    auto drop = [&](int n) { return n * dt * v0 + g * dt * dt * n * (n + 1) / 2; };
    const struct {
        float scale;
        int steps;
    } cases[] = {{0.0f, 0}, {0.1f, 3}, {1.0f, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        TearDown();
        SetUp();
        const float before = Node0Y();
        SetValueS1(c.scale);
        ConvertValue2(0.0165f);
        ConvertValue(0.0165f);
        const double fallen = before - Node0Y();
        if (c.steps == 0) {
            EXPECT_EQ(fallen, 0.0);
        } else {
            EXPECT_NEAR(fallen, drop(c.steps), 0.02 * drop(c.steps));
        }
    }
}

TEST_F(SoftBodyRequests, SetPositionMovesTheBodyAndResetsItOnlyWhenAsked) {
    world->Frames(30); // about 5 m/s downwards
    for (uint8_t reset : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(reset));
        d_set_position_data move{};
        move.id = kCarId;
        move.reset = reset;
        move.pos = {10, 50, -4};
        move.rot = {0, 0, 0, 1};
        ConvertValue2(0.0165f);
        SortData(NORVIK_CMD_SET_OBJECT_POSITION, &move); // while the job runs
        ConvertValue(0.0165f);
        EXPECT_STREQ(NorvikGetLastError(), "");
        EXPECT_NEAR(body->positions[0].x, 10.0f, 1e-3f);
        EXPECT_NEAR(body->positions[0].z, -4.0f, 1e-3f);
        EXPECT_NEAR(body->positions[0].y, 50.0f, 0.1f);
        // A reset starts the fall again; without one the body keeps its speed.
        if (reset) {
            EXPECT_LT(std::fabs(body->velocity.y), 0.5f);
        } else {
            EXPECT_GT(std::fabs(body->velocity.y), 4.0f);
        }
        world->Frames(30);
    }
}

TEST_F(SoftBodyRequests, RemovedObjectIsNoLongerSteppedOrWritten) {
    ConvertValue2(0.0165f);
    int32_t id = kCarId;
    SortData(NORVIK_CMD_REMOVE_OBJECT, &id); // waits for the running job
    ConvertValue(0.0165f);
    const float frozen = Node0Y();
    world->Frames(5);
    EXPECT_EQ(Node0Y(), frozen);
    EXPECT_STREQ(NorvikGetLastError(), "");
}

TEST_F(SoftBodyRequests, RecreatedEngineStartsTheBodyAfresh) {
    world->Frames(60);
    const float fallenFar = Node0Y();
    TearDown(); // StopTimer
    SetUp();    // RunTimer1 again, same records
    EXPECT_GT(Node0Y(), fallenFar + 1.0f);
    EXPECT_GT(Node0Y(), 99.0f);
}

} // namespace
