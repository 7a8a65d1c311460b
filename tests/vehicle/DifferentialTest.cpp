/*
 * Checks how a differential shares drive torque between two wheels, passes brake inputs on and
 * measures wheel speeds. Every test builds its own DiffRig, writes tread speeds straight into the
 * wheel components, calls the differential and reads the results back from the wheels or from the
 * differential itself. The split rules run as a table of cases. The remaining tests cover an
 * unknown type, a non-drive axle, one wheel wired to both sides, a NaN speed and a wheel id that
 * matches nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VehicleRig.h"

using namespace NorvikEngine;
using VehicleRig::Rig;

namespace {

// The records are members because rig.Add takes their addresses, so they live as long as the
// DiffRig does.
struct DiffRig {
    Rig rig;
    VehicleRig::WheelNodes left, right;
    d_wheel_comp_data leftRecord{}, rightRecord{};
    d_differential_data diffRecord{};

    // The wheels have ids 1 and 2, and the differential's left side is fixed to 1. A rightId of 1
    // therefore wires the left wheel to both sides, and 99 matches neither wheel.
    explicit DiffRig(bool drive = true, int32_t rightId = 2) {
        left = rig.AddWheelNodes({-0.8f, 0.3f, 0});
        right = rig.AddWheelNodes({0.8f, 0.3f, 0});
        leftRecord = VehicleRig::WheelRecord(1, left);
        rightRecord = VehicleRig::WheelRecord(2, right);
        rig.Add(TypeId::Wheel, &leftRecord);
        rig.Add(TypeId::Wheel, &rightRecord);
        diffRecord = d_differential_data{7, 1, rightId, static_cast<uint8_t>(drive ? 1 : 0), {0, 0, 0}};
        rig.Add(TypeId::Differential, &diffRecord);
        rig.StartDrivetrain();
    }
    WheelComponent& L() { return *rig.Get<WheelComponent>(0); }
    WheelComponent& R() { return *rig.Get<WheelComponent>(1); }
    DifferentialComponent& D() { return *rig.Get<DifferentialComponent>(); }
};

struct SplitCase {
    int32_t type;
    float vL, vR, torque;
    float expectL, expectR;
};

class SplitRules : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitRules, AssignTorqueByRule) {
    const SplitCase& c = GetParam();
    DiffRig d;
    d.L().treadSpeed = c.vL;
    d.R().treadSpeed = c.vR;
    d.L().driveTorque = 1234.0f; // assigned, never added to
    d.D().differentialType = c.type;
    d.D().ApplyTorque(c.torque);
    // The tolerance absorbs float rounding: 8.01f - 8 is not exactly 0.01, and the viscous rule
    // multiplies that error by 5000.
    EXPECT_NEAR(d.L().driveTorque, c.expectL, 0.01f);
    EXPECT_NEAR(d.R().driveTorque, c.expectR, 0.01f);
}

// Open shares follow speed magnitudes: 30 and 10 give 30/40, so 75 of 100, while 100 and 2 give
// 0.98, cut to 0.9. In the viscous case 0.01 m/s moves 50 from an even 50/50, leaving 0 and 100.
INSTANTIATE_TEST_SUITE_P(
    Differential, SplitRules,
    ::testing::Values(
        // Locked: a wheel more than 5 m/s ahead gets nothing.
        SplitCase{1, 12, 6, 100, 0, 100}, SplitCase{1, 10, 6, 100, 50, 50}, SplitCase{1, 6, 12, 100, 100, 0},
        // Rolling backwards the wheel faster backwards spins free, whichever way the torque acts.
        SplitCase{1, -12, -6, -100, 0, -100}, SplitCase{1, -12, -6, 100, 0, 100},
        SplitCase{1, -10, -6, -100, -50, -50},
        // Engine braking while rolling forwards keeps the forward rule.
        SplitCase{1, 12, 6, -100, 0, -100},
        // Open: even below 1 m/s, otherwise by speed share, limited to [0.1, 0.9].
        SplitCase{0, 0.5f, 20, 100, 50, 50}, SplitCase{0, 30, 10, 100, 75, 25},
        SplitCase{0, 100, 2, 100, 90, 10}, SplitCase{0, -30, 10, 100, 75, 25},
        // Viscous: 5000 N·m per m/s of speed difference moves from the faster wheel.
        SplitCase{2, 8, 8, 100, 50, 50}, SplitCase{2, 8.01f, 8, 100, 0, 100},
        // Limited slip: even.
        SplitCase{3, 30, 0, 100, 50, 50}));

TEST(Differential, CreatedLockedAndTypeAboveThreeIgnoresTorque) {
    DiffRig d;
    EXPECT_EQ(d.D().differentialType, DifferentialComponent::Locked);
    d.D().differentialType = 4;
    // A non-zero start value shows that the torque is left untouched, not cleared.
    d.L().driveTorque = 3;
    d.D().ApplyTorque(100);
    EXPECT_EQ(d.L().driveTorque, 3);
}

TEST(Differential, NonDriveIgnoresTorqueKeepsSpeedsButPassesBrakes) {
    DiffRig d(false);
    // Unequal, non-zero speeds would average 6 on a drive axle, so the zeros below show that
    // measuring is skipped.
    d.L().treadSpeed = 5;
    d.R().treadSpeed = 7;
    d.D().ApplyTorque(100);
    d.D().PhysicsUpdate();
    EXPECT_EQ(d.L().driveTorque, 0);
    EXPECT_EQ(d.D().averageSpeed, 0);
    EXPECT_EQ(d.D().angularSpeed, 0);
    d.D().ApplyBrake(0.7f);
    d.D().ApplyHandBrake(1);
    EXPECT_EQ(d.L().brakeInput, 0.7f);
    EXPECT_EQ(d.R().brakeInput, 0.7f);
    EXPECT_EQ(d.R().handBrakeInput, 1);
}

TEST(Differential, SameWheelTwiceKeepsTheRightShare) {
    DiffRig d(true, 1);
    d.L().treadSpeed = 30;
    d.D().differentialType = DifferentialComponent::Open;
    d.D().ApplyTorque(100);
    // Both speeds are the same wheel's: share 0.5, and the right share is assigned last.
    EXPECT_FLOAT_EQ(d.L().driveTorque, 50);
    EXPECT_EQ(d.D().rightWheel, d.D().leftWheel);
}

TEST(Differential, MeasuresSpeedsAndZeroesNaN) {
    DiffRig d;
    d.L().treadSpeed = 4;
    d.R().treadSpeed = 6;
    d.D().PhysicsUpdate();
    EXPECT_FLOAT_EQ(d.D().averageSpeed, 5);
    // Mean of the two wheels' angular speeds: half of 4 and half of 6, each over the tread radius.
    EXPECT_FLOAT_EQ(d.D().angularSpeed, 2.0f / VehicleRig::kTreadRadius + 3.0f / VehicleRig::kTreadRadius);
    EXPECT_FLOAT_EQ(d.D().smoothedSpeed, 0.0025f);
    d.D().PhysicsUpdate();
    // The new average enters with weight 0.0005 and the previous value is kept at 0.995: 0.0025 +
    // 0.0024875 = 0.0049875.
    EXPECT_FLOAT_EQ(d.D().smoothedSpeed, static_cast<float>(5 * 0.0005 + 0.995 * double(0.0025f)));

    // One NaN would otherwise stay in the smoothed value for good, since each step builds on the
    // last; all three speeds must drop to zero.
    d.L().treadSpeed = std::numeric_limits<float>::quiet_NaN();
    d.D().PhysicsUpdate();
    EXPECT_EQ(d.D().averageSpeed, 0);
    EXPECT_EQ(d.D().angularSpeed, 0);
    EXPECT_EQ(d.D().smoothedSpeed, 0);

    d.D().smoothedSpeed = 3;
    d.D().Reset();
    EXPECT_EQ(d.D().smoothedSpeed, 0);
}

TEST(Differential, MissingWheelTakesNoTorqueButBrakesTheOther) {
    DiffRig d(true, 99);
    EXPECT_FALSE(d.D().HasWheels());
    // The wheel that does exist is rolling, so a zero average comes from the missing partner and
    // not from standing still.
    d.L().treadSpeed = 3;
    d.D().ApplyTorque(100);
    d.D().PhysicsUpdate();
    EXPECT_EQ(d.L().driveTorque, 0);
    EXPECT_EQ(d.D().averageSpeed, 0);
    d.D().ApplyBrake(0.5f);
    EXPECT_EQ(d.L().brakeInput, 0.5f);
}

} // namespace
