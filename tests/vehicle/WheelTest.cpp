/*
 * Checks a wheel component's brake torque, physics step, contact results and reset against numbers
 * worked out by hand. Each test starts a drivetrain around one wheel, writes component fields or
 * node state directly, then calls the method under test and reads the component, the nodes or the
 * bridge outputs. The soft body never steps, so nodes keep what the test gave them except for what
 * the wheel writes. A step gathers the contact results that the next BridgeWrite publishes and
 * uses up, so the calls belong in that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VehicleRig.h"

using namespace NorvikEngine;
using VehicleRig::Rig;

namespace {

// One wheel with its record and output cells. The record points at the cells of this very object,
// so a rig must not be copied. The outputs start at -1, so a zero read later was really written.
struct WheelRig {
    Rig rig;
    VehicleRig::WheelNodes w;
    d_wheel_comp_data record{};
    float steeringIn = 0;
    d_steering_data steeringRecord{};
    float torqueOut = -1, speedOut = -1;
    norvik_float3 slipOut{-1, -1, -1}, forceOut{-1, -1, -1}, hitOut{-1, -1, -1};

    // All nodes and both steering edges exist before any component is added, so the node array
    // cannot grow and move under a started wheel.
    explicit WheelRig(int32_t brakeType = 1, bool withSteering = true) {
        w = rig.AddWheelNodes({0, 0.3f, 0});
        rig.AddSteeringEdges();
        record = VehicleRig::WheelRecord(1, w, brakeType);
        record.torque_out = &torqueOut;
        record.speed_out = &speedOut;
        record.slip_out = &slipOut;
        record.force_out = &forceOut;
        record.hit_point_out = &hitOut;
        rig.Add(TypeId::Wheel, &record);
        if (withSteering) {
            steeringRecord = d_steering_data{0, 1, 0.3f, 1.5f, 2.0f, 0, &steeringIn};
            rig.Add(TypeId::Steering, &steeringRecord);
        }
        rig.StartDrivetrain();
    }
    WheelComponent& W() { return *rig.Get<WheelComponent>(); }
    node_cl& Tread(int i) { return rig.Node(w.tread[static_cast<size_t>(i)]); }
};

struct BrakeCase {
    const char* name;
    int32_t type;
    float brake, hand, steer, speed;
    bool antiLock;
    float expected; // magnitude of the brake torque; its sign opposes the tread motion
};

// The type decides which brakes add up. Steering by 0.3 takes that share of the 2000 N·m service
// brake, 600 N·m, for one sign of steering only. Its speed limit compares the signed speed, so -30
// still brakes while 20 does not. With anti-lock on, 0.25 · 2000 + 3500 = 4000 N·m.
TEST(WheelBrake, TypesInputsAndAntiLock) {
    const BrakeCase cases[] = {
        {"no brakes at all", 0, 1, 1, 0.3f, 10, false, 0},
        {"service brake", 1, 0.5f, 0, 0, 10, false, 1000},
        {"hand brake is on/off", 1, 0, 0.1f, 0, 10, false, 3500},
        {"service plus hand", 1, 0.5f, 1, 0, 10, false, 4500},
        {"type 4 has no hand brake", 4, 0, 1, 0, 10, false, 0},
        {"type 4 service", 4, 1, 1, 0, 10, false, 2000},
        {"type 1 has no steering brake", 1, 0, 0, 0.3f, 10, false, 0},
        {"type 2 brakes for positive steering", 2, 0, 0, 0.3f, 10, false, 600},
        {"type 2 ignores negative steering", 2, 0, 0, -0.3f, 10, false, 0},
        {"type 3 brakes for negative steering", 3, 0, 0, -0.3f, 10, false, 600},
        {"steering brake off from 20 m/s", 2, 0, 0, 0.3f, 20, false, 0},
        {"steering brake at any negative speed", 2, 0, 0, 0.3f, -30, false, 600},
        {"anti-lock scales the service brake only", 1, 1, 1, 0, 10, true, 3500 + 0.25f * 2000},
        {"anti-lock factor ignored while off", 1, 1, 1, 0, 10, false, 5500},
    };
    for (const auto& c : cases) {
        WheelRig r(c.type);
        WheelComponent& w = r.W();
        w.brakeInput = c.brake;
        w.handBrakeInput = c.hand;
        r.rig.Get<SteeringComponent>()->steeringValue = c.steer;
        w.treadSpeed = c.speed;
        // A fast-turning wheel: the torque that would stop it in one step is far beyond any brake.
        w.smoothedSpeed = 10 * c.speed;
        w.antiLockActive = c.antiLock;
        w.antiLockFactor = 0.25f;
        const float sign = c.speed > 0 ? -1.0f : 1.0f;
        EXPECT_FLOAT_EQ(w.ComputeBrakeTorque(), c.expected == 0 ? 0.0f : sign * c.expected) << c.name;
    }
}

TEST(WheelBrake, SteeringBrakeNeedsASteeringComponent) {
    WheelRig r(2, false);
    r.W().treadSpeed = 5;
    r.W().smoothedSpeed = 50;
    EXPECT_EQ(r.W().steering, nullptr);
    EXPECT_EQ(r.W().ComputeBrakeTorque(), 0.0f);
}

// The torque is limited to radius · smoothed speed · mass / step, with a step of 0.0005 s, plus
// the ground reaction. treadSpeed picks the direction, and at zero the brake can give a positive
// torque or none.
TEST(WheelBrake, NeverMoreThanStopsTheWheelAndNeverBackwards) {
    WheelRig r(1);
    WheelComponent& w = r.W();
    w.brakeInput = 1;
    // At rest: a brake only holds; it never pushes the wheel backwards.
    w.treadSpeed = 0;
    w.smoothedSpeed = 0.5f; // still rolling forward a little in the smoothed value: stop < 0
    EXPECT_EQ(w.ComputeBrakeTorque(), 0.0f);
    w.smoothedSpeed = -0.01f; // stop torque 0.3·(-0.01)·20 / -0.0005 = 120 N·m
    EXPECT_NEAR(w.ComputeBrakeTorque(), 120.0f, 1e-3f);
    // Slow forward: only what stops it in one step.
    w.treadSpeed = 0.001f;
    w.smoothedSpeed = 0.01f;
    // The ground reaction adds to the 120 N·m that stop the wheel, giving -130 of the 2000 N·m the
    // pedal asks for.
    w.groundReaction = 10;
    EXPECT_NEAR(w.ComputeBrakeTorque(), -(0.3f * 0.01f * 20 / 0.0005f) - 10, 1e-3f);
}

// The factor is raised to |tread speed| / 5, capped at 1: at 10 and 5 m/s 100 N·m becomes 50, at
// -2.5 the exponent 0.5 gives 70.7, and at 0 the full torque passes.
TEST(WheelStep, TractionFactorExponentFollowsTreadSpeed) {
    const struct {
        float speed, expectedTorque;
    } cases[] = {{10, 50}, {5, 50}, {0, 100}, {-2.5f, 100 * std::sqrt(0.5f)}};
    for (auto c : cases) {
        WheelRig r(0);
        r.W().treadSpeed = c.speed;
        r.W().tractionFactor = 0.5f;
        r.W().driveTorque = 100;
        // The nodes were given no velocity, so the step has to use the tread speed held from
        // before, not the one it measures now.
        r.W().PhysicsUpdate();
        EXPECT_NEAR(r.W().appliedTorque, c.expectedTorque, 1e-3f) << c.speed;
        EXPECT_EQ(r.W().driveTorque, 0.0f);
    }
}

// A tread speed of 3 m/s at 0.3 m is 10 rad/s, or 0.005 rad in one step. 60 N·m shared by 8 nodes
// at 0.3 m is 25 N each.
TEST(WheelStep, MeasuresTreadSpeedAndDrivesAlongIt) {
    WheelRig r(0);
    r.rig.SpinTread(r.w, 3.0f);
    r.W().driveTorque = 60;
    r.W().PhysicsUpdate();
    EXPECT_NEAR(r.W().treadSpeed, 3.0f, 1e-4f);
    EXPECT_NEAR(r.W().rotationAngle, 3.0f / VehicleRig::kTreadRadius * 0.0005f, 1e-7f);
    // Every tread node is pushed along its own tangent with torque / n / r.
    for (size_t i = 0; i < r.w.tread.size(); ++i) {
        const node_cl& tread = r.Tread(static_cast<int>(i));
        const float3 tangent = tread.velocity / 3.0f;
        EXPECT_NEAR(tread.force.dot(tangent), 60.0f / 8 / VehicleRig::kTreadRadius, 1e-3f);
    }
}

// Each axis is clamped alone, so a clamped vector can change direction. Without brakes or drive
// torque the wheel adds no force, hence z stays exactly 10.
TEST(WheelStep, TreadForceAndVelocityClampedPerAxis) {
    WheelRig r(0);
    node_cl& tread = r.Tread(0);
    tread.force = float3(6000, -7000, 10);
    tread.velocity = float3(1500, 0, -2000);
    r.W().PhysicsUpdate();
    EXPECT_EQ(tread.force.x, 5000);
    EXPECT_EQ(tread.force.y, -5000);
    EXPECT_EQ(tread.force.z, 10);
    EXPECT_EQ(tread.velocity.x, 1000);
    EXPECT_EQ(tread.velocity.z, -1000);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float3 clamped = ClampForce(float3(nan, -1e9f, 3), -5, 5);
    EXPECT_TRUE(std::isnan(clamped.x));
    EXPECT_EQ(clamped.y, -5);
    EXPECT_EQ(clamped.z, 3);
}

// Node 1 carries both contact flags yet counts once: the force is (100 + 200) / 2 = 150 and the
// slip (100 · 2 + 200 · 2) / 300 / 2 = 1.
TEST(WheelContact, ResultsAndBridgeWrite) {
    WheelRig r(0);
    // Tread nodes 0 (even) and 1 (odd) touch the ground.
    for (int i : {0, 1}) {
        r.Tread(i).in_contact = true;
        r.Tread(i).contact_force = float3(0, 100.0f * static_cast<float>(i + 1), 0);
        r.Tread(i).slip_velocity = float3(2, 0, 0);
    }
    r.Tread(1).body_contact = true;
    r.W().PhysicsUpdate();
    r.W().BridgeWrite();
    EXPECT_FLOAT_EQ(r.forceOut.y, 150); // mean over touching nodes
    EXPECT_FLOAT_EQ(r.slipOut.x, 1);    // |N|-weighted slip / |sum N| / contacts
    // Hit point: the touching even-numbered nodes only.
    EXPECT_FLOAT_EQ(r.hitOut.y, r.Tread(0).position.y);
    EXPECT_FLOAT_EQ(r.hitOut.z, r.Tread(0).position.z);

    // A second write without a step reports no force and no slip; the hit point stays.
    r.W().BridgeWrite();
    EXPECT_EQ(r.forceOut.y, 0);
    EXPECT_EQ(r.slipOut.x, 0);
    EXPECT_FLOAT_EQ(r.hitOut.y, r.Tread(0).position.y);

    // In the air: nothing at all.
    for (int i : {0, 1}) {
        r.Tread(i).in_contact = r.Tread(i).body_contact = false;
    }
    // Only the flags were dropped, not the forces, so a node must be skipped by its flags. It
    // takes this new step to clear the hit point.
    r.W().PhysicsUpdate();
    r.W().BridgeWrite();
    EXPECT_EQ(r.forceOut.x, 0);
    EXPECT_EQ(r.forceOut.y, 0);
    EXPECT_EQ(r.slipOut.x, 0);
    EXPECT_EQ(r.hitOut.x, 0);
    EXPECT_EQ(r.hitOut.y, 0);
    EXPECT_EQ(r.hitOut.z, 0);
}

// The slip is divided by |sum N|, so a touching node without force would give 0 / 0 if it counted
// as a sample.
TEST(WheelContact, TouchWithoutForceGivesNoSlipSample) {
    WheelRig r(0);
    r.Tread(0).in_contact = true;
    r.Tread(0).slip_velocity = float3(5, 0, 0);
    r.W().PhysicsUpdate();
    EXPECT_EQ(r.W().slipSamples, 0);
    r.W().BridgeWrite();
    EXPECT_EQ(r.slipOut.x, 0);
}

// The couple is 0.5 · 200 = 100 N·m: on arms of 0.5 m, node a gets 100 N upwards and node b 100 N
// downwards, so the pair turns the body without pushing it.
TEST(WheelReaction, CoupleOpposesDriveTorqueAboutTheAxle) {
    WheelRig r(0);
    r.W().driveTorque = 200;
    r.W().PhysicsUpdate();
    const node_cl& a = r.rig.Node(r.w.reactionA);
    const node_cl& b = r.rig.Node(r.w.reactionB);
    EXPECT_FLOAT_EQ(a.force.x + b.force.x, 0);
    EXPECT_FLOAT_EQ(a.force.y + b.force.y, 0);
    // Torque about the axle (+x) of the couple: -0.5 · drive torque.
    const float3 mid = (a.position + b.position) * 0.5f;
    const float torque = (a.position - mid).cross(a.force).x + (b.position - mid).cross(b.force).x;
    EXPECT_NEAR(torque, -100.0f, 1e-3f);
}

TEST(WheelReaction, NoCoupleForAPairAlongTheAxle) {
    WheelRig r(0);
    node_cl& a = r.rig.Node(r.w.reactionA);
    node_cl& b = r.rig.Node(r.w.reactionB);
    // Across the axle the pair now spans only 0.05 m, where 100 N·m would take about 2000 N per
    // node. The nodes move after the start, so the step has to look at current positions.
    a.position = float3(0.5f, 0.5f, 0.05f);
    b.position = float3(-0.5f, 0.5f, 0.0f);
    r.W().driveTorque = 200;
    r.W().PhysicsUpdate();
    EXPECT_EQ(a.force.squaredLength(), 0.0f);
    EXPECT_EQ(b.force.squaredLength(), 0.0f);
}

TEST(WheelReset, ClearsMeasuredStateKeepsInputs) {
    WheelRig r(1);
    WheelComponent& w = r.W();
    w.treadSpeed = w.smoothedSpeed = w.appliedTorque = w.groundReaction = w.rotationAngle = 3;
    w.tractionFactor = 0.2f;
    w.brakeInput = 0.7f;
    w.antiLockFactor = 0.4f;
    w.Reset();
    EXPECT_EQ(w.treadSpeed, 0);
    EXPECT_EQ(w.smoothedSpeed, 0);
    EXPECT_EQ(w.rotationAngle, 0);
    // The neutral value is 1, which leaves the drive torque whole at any exponent.
    EXPECT_EQ(w.tractionFactor, 1);
    EXPECT_EQ(w.brakeInput, 0.7f);
    EXPECT_EQ(w.antiLockFactor, 0.4f);
}

TEST(WheelStep, NoTreadNodesStaysFinite) {
    Rig rig;
    auto w = rig.AddWheelNodes({0, 0.3f, 0}, 0);
    d_wheel_comp_data record = VehicleRig::WheelRecord(1, w);
    record.tread_nodes = nullptr;
    rig.Add(TypeId::Wheel, &record);
    rig.StartDrivetrain();
    auto& wheel = *rig.Get<WheelComponent>();
    wheel.driveTorque = 100;
    wheel.brakeInput = 1;
    // A mean over zero tread nodes would be 0 / 0. Repeated steps let a NaN kept in the wheel's
    // state spread into the next step.
    for (int i = 0; i < 10; ++i) {
        wheel.PhysicsUpdate();
    }
    EXPECT_EQ(wheel.treadSpeed, 0.0f);
    EXPECT_TRUE(std::isfinite(wheel.groundReaction));
    EXPECT_TRUE(std::isfinite(wheel.appliedTorque));
}

} // namespace
