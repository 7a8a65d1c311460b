#include <gtest/gtest.h>

#include "VehicleRig.h"

using namespace NorvikEngine;
using VehicleRig::Rig;

namespace {

struct SteeringRig {
    Rig rig;
    float input = 0;
    d_steering_data record{};
    VehicleRig::EngineSetup engineSetup;

    explicit SteeringRig(bool withEngine = false, float restL = 1.0f, float restR = 0.8f) {
        rig.AddSteeringEdges();
        rig.body->edgeRows.rest_length[0] = restL;
        rig.body->edgeRows.rest_length[1] = restR;
        record = d_steering_data{0, 1, 0.3f, 1.5f, 2.0f, 0, &input};
        rig.Add(TypeId::Steering, &record);
        if (withEngine) {
            rig.Add(TypeId::Engine, &engineSetup.record);
        }
        rig.StartDrivetrain();
    }
    SteeringComponent& S() { return *rig.Get<SteeringComponent>(); }
    float Left() const { return rig.body->edgeRows.rest_length[0]; }
    float Right() const { return rig.body->edgeRows.rest_length[1]; }
    int StepsUntilFullLock() {
        S().BridgeRead();
        for (int step = 1; step <= 10000; ++step) {
            S().PhysicsUpdate();
            if (S().steeringValue >= 0.5f) {
                return step;
            }
        }
        return -1;
    }
};

TEST(Steering, FullLockAtHalfWithRateFromWheelSpeed) {
    SteeringRig s; // no engine: wheel speed 0, factor 3
    s.input = 1;
    EXPECT_EQ(s.StepsUntilFullLock(), 223);
    // Full lock: the edges are at (1 ± 0.15) of their start lengths, computed in double.
    EXPECT_EQ(s.Left(), static_cast<float>((1.0 + double(0.15f)) * 1.0));
    EXPECT_EQ(s.Right(), static_cast<float>((1.0 - double(0.15f)) * double(0.8f)));
    // Beyond 0.5 the value keeps rising towards the input but the edges stay at full lock.
    for (int i = 0; i < 100; ++i) {
        s.S().PhysicsUpdate();
    }
    EXPECT_GT(s.S().steeringValue, 0.7f);
    EXPECT_EQ(s.Left(), static_cast<float>(1.0 + double(0.15f)));

    SteeringRig fast(true);
    fast.rig.Get<EngineComponent>()->wheelSpeed = 40; // factor max(30 / 30, 1.2) = 1.2
    fast.input = 1;
    const int steps = fast.StepsUntilFullLock();
    EXPECT_NEAR(steps, 0.5 / (0.0005 * 1.2 * 1.5), 1);
}

TEST(Steering, ReturnsToCentreAndStopsExactly) {
    SteeringRig s;
    s.S().steeringValue = 0.0004f;
    s.S().PhysicsUpdate();
    EXPECT_EQ(s.S().steeringValue, 0.0f);
    // From the left: return rate 2 per second.
    s.S().steeringValue = -0.2f;
    s.S().PhysicsUpdate();
    EXPECT_FLOAT_EQ(s.S().steeringValue, -0.2f + 0.001f);
}

TEST(Steering, CentredWithoutInputLeavesEdgesAlone) {
    SteeringRig s;
    s.rig.body->edgeRows.rest_length[0] = 1.3f; // e.g. plastic set
    s.S().PhysicsUpdate();
    EXPECT_EQ(s.Left(), 1.3f);
    // A reset clears the value; the lengths are only restored once the value moves again.
    s.input = -1;
    s.S().BridgeRead();
    s.S().PhysicsUpdate();
    EXPECT_LT(s.Left(), 1.0f);
    s.S().Reset();
    EXPECT_EQ(s.S().steerInput, 0.0f);
    EXPECT_EQ(s.S().steeringValue, 0.0f);
}

} // namespace
