/*
 * Checks how the ESC turns body speed and wheel tread speed into two factors on the wheel, one for
 * traction control and one for anti-lock braking. The first tests call static conversions or build
 * a component straight from a record; the others use EscRig, which puts one wheel and one ESC on a
 * rig. There a test typically sets speeds, torque and pulse state with Prepare(), runs
 * PhysicsUpdate() and reads the factors back from the wheel. Changed switches are passed on with
 * BridgeRead(), and BridgeWrite() publishes the body speed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleRig.h"

using namespace NorvikEngine;
using VehicleRig::Rig;

namespace {

d_esc_data EscRecord(const uint8_t* tc, const uint8_t* abs, float* speed) {
    d_esc_data r{};
    r.tc_force = 10;
    r.tc_rate = 2000;
    r.ab_force = 2;
    r.ab_min_speed = 20;
    r.ab_rate = 2000;
    r.tc_enabled_in = tc;
    r.abs_enabled_in = abs;
    r.speed_out = speed;
    return r;
}

TEST(ESC, ExponentsArePulledIntoOneToTwenty) {
    const std::pair<float, float> cases[] = {{0.5f, 1}, {1, 1}, {10, 10}, {20, 20}, {25, 20}};
    for (auto [force, power] : cases) {
        EXPECT_EQ(ESCComponent::ClampPower(force), power) << force;
    }
}

// The period is 1 / rate seconds for rates above 1 and below 2000, so 100 gives 0.01 s. At or
// beyond either end it is one 0.0005 s step, so rate 1 gives 0.0005 s and not 1 s.
TEST(ESC, PulsePeriods) {
    const std::pair<float, float> cases[] = {{1, 0.0005f},       {2000, 0.0005f}, {0.5f, 0.0005f},
                                             {5000, 0.0005f},    {100, 0.01f},    {2, 0.5f},
                                             {1999, 1.0f / 1999}};
    for (auto [rate, period] : cases) {
        EXPECT_FLOAT_EQ(ESCComponent::PulsePeriod(rate), period) << rate;
    }
}

TEST(ESC, AntiLockMinimumSpeedIsAtLeastHalfAMetrePerSecond) {
    uint8_t on = 1;
    float speed = 0;
    d_esc_data r = EscRecord(&on, &on, &speed);
    r.ab_min_speed = 1;
    EXPECT_FLOAT_EQ(ESCComponent(r).absMinSpeed, 0.5f);
    // 36 km/h / 3.6 = 10 m/s is above the floor; the 1 km/h before it would be 0.28 m/s and is
    // raised to 0.5.
    r.ab_min_speed = 36;
    EXPECT_FLOAT_EQ(ESCComponent(r).absMinSpeed, 10.0f);
}

// escRecord holds the addresses of tc, abs and speed, so a copied EscRig would still point at the
// original's fields. The drivetrain is started after both components have been added.
struct EscRig {
    Rig rig;
    VehicleRig::WheelNodes w;
    d_wheel_comp_data wheelRecord{};
    uint8_t tc = 1, abs = 1;
    float speed = -1;
    d_esc_data escRecord{};

    explicit EscRig(float tcRate = 2000) {
        w = rig.AddWheelNodes({0, 0.3f, 0});
        wheelRecord = VehicleRig::WheelRecord(1, w);
        rig.Add(TypeId::Wheel, &wheelRecord);
        escRecord = EscRecord(&tc, &abs, &speed);
        escRecord.tc_rate = tcRate;
        rig.Add(TypeId::ESC, &escRecord);
        rig.StartDrivetrain();
    }
    WheelComponent& W() { return *rig.Get<WheelComponent>(); }
    ESCComponent& E() { return *rig.Get<ESCComponent>(); }
    /// Body moving forward (+z) at v; the ESC's pulse set on (or off) for the next update.
    void Prepare(float v, float wheelSpeed, float torque, bool pulseOn) {
        rig.Node(0).velocity = float3(0, 0, v);
        W().treadSpeed = wheelSpeed;
        W().driveTorque = torque;
        E().tcTimer = E().absTimer = 0;
        E().tcPulse = E().absPulse = pulseOn ? 0.0f : 1.0f; // the update toggles first
    }
};

TEST(ESC, BodySpeedAlongForwardAxisIsPublished) {
    EscRig e;
    e.rig.Node(0).velocity = float3(3, 1, -7);
    e.E().PhysicsUpdate();
    EXPECT_FLOAT_EQ(e.E().bodySpeed, -7);
    e.E().BridgeWrite();
    EXPECT_FLOAT_EQ(e.speed, -7);
}

TEST(ESC, TractionFactorFromSpeedRatio) {
    EscRig e;
    e.Prepare(10, 20, 100, true);
    e.E().PhysicsUpdate();
    EXPECT_FLOAT_EQ(e.W().tractionFactor, std::pow(0.5f, 10.0f));

    // Pulse off: the factor is held.
    e.Prepare(10, 30, 100, false);
    // Recomputing would give (10 / 30)^10, a much smaller number, so the old value shows that
    // nothing was written.
    e.E().PhysicsUpdate();
    EXPECT_FLOAT_EQ(e.W().tractionFactor, std::pow(0.5f, 10.0f));

    // No requested drive torque: no traction control, however much the wheel spins.
    e.Prepare(10, 30, 0, true);
    e.E().PhysicsUpdate();
    EXPECT_EQ(e.W().tractionFactor, 1);

    // Switched off.
    e.tc = 0;
    e.E().BridgeRead();
    e.Prepare(10, 20, 100, true);
    e.E().PhysicsUpdate();
    EXPECT_EQ(e.W().tractionFactor, 1);
}

TEST(ESC, RelativeSlipDividesByAtLeastOne) {
    EscRig e;
    e.Prepare(0.5f, 1.0f, 100, true); // rel = 0.5 / max(0.5, 1) = 0.5 > 0.25
    e.E().PhysicsUpdate();
    EXPECT_FLOAT_EQ(e.W().tractionFactor, std::pow(0.5f, 10.0f));
    // Without the floor of 1 the slip would be 0.2 / 0.5 = 0.4 and pass the 0.25 threshold.
    e.Prepare(0.5f, 0.7f, 100, true); // rel = 0.2
    e.E().PhysicsUpdate();
    EXPECT_EQ(e.W().tractionFactor, 1);
}

TEST(ESC, AntiLockFactorAboveMinimumSpeedOnly) {
    EscRig e; // absMinSpeed 20 km/h = 5.56 m/s, absPower 2
    // The speed ratio is 5 / 20 = 0.25, and 0.25 squared is 0.0625.
    e.Prepare(20, 5, 0, true);
    e.E().PhysicsUpdate();
    EXPECT_FLOAT_EQ(e.W().antiLockFactor, 0.0625f);
    EXPECT_TRUE(e.W().antiLockActive);

    e.Prepare(5, 1, 0, true); // below the minimum speed
    e.E().PhysicsUpdate();
    EXPECT_EQ(e.W().antiLockFactor, 1);

    e.abs = 0;
    e.E().BridgeRead();
    e.Prepare(20, 5, 0, true);
    e.E().PhysicsUpdate();
    EXPECT_EQ(e.W().antiLockFactor, 1);
    EXPECT_FALSE(e.W().antiLockActive);
}

TEST(ESC, WheelWithoutBrakesIsLeftAlone) {
    EscRig e;
    e.W().brakeType = 0;
    // 0.3 is neither the neutral 1 nor the 0.0625 these speeds give with brakes, so a write by the
    // update would show.
    e.W().antiLockFactor = 0.3f;
    e.Prepare(20, 5, 0, true);
    e.E().PhysicsUpdate();
    EXPECT_EQ(e.W().antiLockFactor, 0.3f);
    EXPECT_FALSE(e.W().antiLockActive);
}

TEST(ESC, PulseTogglesEveryPeriod) {
    for (auto [rate, stepsPerHalf] : {std::pair{2000.0f, 1}, std::pair{100.0f, 20}}) {
        EscRig e(rate);
        std::vector<int> toggles;
        float last = e.E().tcPulse;
        // At rate 100 a half period is 0.01 / 0.0005 = 20 steps, so 82 steps leave room for at
        // least three toggles. Only the gaps between toggles are compared, with one step of
        // tolerance for the accumulated timer.
        for (int step = 1; step <= 4 * stepsPerHalf + 2; ++step) {
            e.E().PhysicsUpdate();
            if (e.E().tcPulse != last) {
                toggles.push_back(step);
                last = e.E().tcPulse;
            }
        }
        ASSERT_GE(toggles.size(), 3u) << rate;
        EXPECT_NEAR(toggles[1] - toggles[0], stepsPerHalf, 1) << rate;
        EXPECT_NEAR(toggles[2] - toggles[1], stepsPerHalf, 1) << rate;
        e.E().Reset();
        EXPECT_EQ(e.E().tcPulse, 0);
        EXPECT_EQ(e.E().tcTimer, 0);
    }
}

} // namespace
