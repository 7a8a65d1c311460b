/*
 * Exercises the engine from its set-up record to the torque it puts on the wheels. Creation tests
 * edit an EngineSetup record before building the component. Simulation tests write rpm, wheel
 * speed, clutch and gear straight into the component and advance UpdateEngineSim() by 0.0005 s
 * steps, so a single effect can be isolated. Input tests go through the bridge: BridgeRead() takes
 * the pedals from the setup and BridgeWrite() returns gear, rpm and torque to it. The last group
 * uses DriveRig to run the engine with wheels and a differential.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "VehicleRig.h"
#include "vehicle/VehicleMath.h"

using namespace NorvikEngine;
using VehicleRig::EngineSetup;
using VehicleRig::Rig;

namespace {

// One row of the creation table: edit changes a default record, and the pointer to member selects
// the field to compare, so a single loop covers unrelated fields.
struct CreationCase {
    const char* name;
    std::function<void(d_engine_data&)> edit;
    float EngineComponent::*member;
    float expected;
};

TEST(EngineCreation, DefaultsAndClamps) {
    // Some rows depend on two inputs. A stall speed of 1000 with idle at 900 is cut to 0.9 * 900 =
    // 810, and a clutch time of 0.4 with a shift time of 0.3 to 0.27. A shift time of 0 yields
    // different defaults for the shift itself (0.5) and for the phase after it (0.2).
    const CreationCase cases[] = {
        {"idle from min_rpm, capped at 800", [](d_engine_data& r) { r.idle_rpm = 0, r.min_rpm = 1200; },
         &EngineComponent::idleRpm, 800},
        {"idle from min_rpm below 800", [](d_engine_data& r) { r.idle_rpm = 0, r.min_rpm = 600; },
         &EngineComponent::idleRpm, 600},
        {"stall below 0.9 idle", [](d_engine_data& r) { r.stall_rpm = 1000, r.idle_rpm = 900; },
         &EngineComponent::stallRpm, 0.9f * 900},
        {"stall default", [](d_engine_data& r) { r.stall_rpm = 0; }, &EngineComponent::stallRpm, 300},
        {"clutch time within 0.9 shift time",
         [](d_engine_data& r) { r.clutch_time = 0.4f, r.shift_time = 0.3f; }, &EngineComponent::clutchTime,
         0.9f * 0.3f},
        {"clutch time default", [](d_engine_data& r) { r.clutch_time = 0, r.shift_time = 0; },
         &EngineComponent::clutchTime, 0.2f},
        {"shift time default", [](d_engine_data& r) { r.shift_time = 0; }, &EngineComponent::shiftTime, 0.5f},
        {"post-shift default", [](d_engine_data& r) { r.shift_time = 0; }, &EngineComponent::postShiftTime,
         0.2f},
        {"post-shift from shift time", [](d_engine_data& r) { r.shift_time = 0.7f; },
         &EngineComponent::postShiftTime, 0.7f},
        {"negative clutch force", [](d_engine_data& r) { r.clutch_force = -1; },
         &EngineComponent::clutchForce, 5000},
        {"zero clutch force kept", [](d_engine_data& r) { r.clutch_force = 0; },
         &EngineComponent::clutchForce, 0},
        {"friction from base torque", [](d_engine_data& r) { r.braking_torque = 0; },
         &EngineComponent::frictionTorque, -90},
        {"friction from braking torque", [](d_engine_data& r) { r.braking_torque = 120; },
         &EngineComponent::frictionTorque, -120},
        {"max rpm absolute", [](d_engine_data& r) { r.max_rpm = -6000; }, &EngineComponent::maxRpm, 6000},
        {"rpm band", [](d_engine_data& r) { r.max_rpm = -6000, r.min_rpm = -700; }, &EngineComponent::rpmBand,
         5300},
        {"inertia as given", [](d_engine_data& r) { r.inertia = -2; }, &EngineComponent::inertia, -2},
    };
    for (const auto& c : cases) {
        // A fresh setup for each row keeps one edit from leaking into the next, and the edit must
        // come before construction, where the limits are applied.
        EngineSetup setup;
        c.edit(setup.record);
        EngineComponent engine(setup.record);
        EXPECT_FLOAT_EQ(engine.*c.member, c.expected) << c.name;
    }
}

TEST(EngineCreation, GearRatiosAndInitialState) {
    EngineSetup setup;
    EngineComponent engine(setup.record);
    // Seven ratios are reverse, neutral and five forward gears, so gear -1 is the first entry.
    // Ratio() includes the 3.61 final factor and is negative in reverse.
    ASSERT_EQ(engine.gearRatios.size(), 7u);
    EXPECT_FLOAT_EQ(engine.Ratio(-1), -3.5f * 3.61f);
    EXPECT_FLOAT_EQ(engine.Ratio(1), 3.2f * 3.61f);
    EXPECT_FLOAT_EQ(engine.Ratio(5), 0.9f * 3.61f);
    EXPECT_EQ(engine.forwardGears, 5);
    // Placed idling in first gear, as a reset leaves the engine.
    EXPECT_TRUE(engine.contact);
    EXPECT_TRUE(engine.running);
    EXPECT_EQ(engine.gear, 1);
    EXPECT_EQ(engine.gearboxMode, 0);
    EXPECT_EQ(engine.selector, 2);
    EXPECT_EQ(engine.rpm, engine.idleRpm);
}

TEST(EngineTorqueCurve, LookupByParameterBetweenEndPoints) {
    EngineSetup setup;
    setup.torque = {1000, 0.5f, 1500, 1.0f, 5000, 0.6f};
    setup.Bind();
    EngineComponent engine(setup.record);
    // The middle point sits at parameter 0.5 whatever its rpm, i.e. at 3000 rpm here.
    EXPECT_FLOAT_EQ(engine.GetTorque(3000), 1.0f);
    // Outside the table the end values hold: 500 rpm gives the first torque and 9000 rpm the last,
    // with no extrapolation.
    EXPECT_FLOAT_EQ(engine.GetTorque(500), 0.5f);
    EXPECT_FLOAT_EQ(engine.GetTorque(9000), 0.6f);
    // The curve value scales the base torque: 1.0 * 450 = 450.
    EXPECT_FLOAT_EQ(engine.getEnginePower(3000), 450.0f);

    setup.torque = {2000, 0.7f};
    setup.Bind();
    EngineComponent single(setup.record);
    for (float rpm : {0.0f, 2000.0f, 7000.0f}) {
        EXPECT_FLOAT_EQ(single.GetTorque(rpm), 0.7f);
    }

    // First and last rpm are equal, so the range that the parameter is divided by is zero. The
    // lookup then returns the first torque, 0.3.
    setup.torque = {2000, 0.3f, 4000, 0.9f, 2000, 0.5f};
    setup.Bind();
    EXPECT_FLOAT_EQ(EngineComponent(setup.record).GetTorque(3000), 0.3f);

    // With no points at all the torque is 0, not an error.
    setup.torque.clear();
    setup.Bind();
    EXPECT_EQ(EngineComponent(setup.record).GetTorque(3000), 0.0f);
}

TEST(EngineMath, FastExpTracksExp) {
    // The check is relative, within 7 percent, because exp(-15) is about 3e-7 and an absolute
    // tolerance would accept nearly anything there.
    for (float x = -15.0f; x <= 0.0f; x += 0.25f) {
        EXPECT_NEAR(FastExp(x) / std::exp(x), 1.0f, 0.07f) << x;
    }
}

TEST(EngineMath, FastExpOutsideItsBitRangeIsDefined) {
    // These reach the float-to-int conversion out of range (undefined behaviour, caught by the
    // sanitizer's float-cast-overflow check) unless handled before it.
    EXPECT_TRUE(std::isnan(FastExp(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(FastExp(100.0f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(FastExp(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
    EXPECT_EQ(FastExp(-1000.0f), 0.0f);
    // Underflow returns negative zero. It compares equal to 0.0f, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(FastExp(-1000.0f)));
    EXPECT_EQ(FastExp(-std::numeric_limits<float>::infinity()), 0.0f);
}

/// A running engine with a huge inertia, so the engine speed holds still within a step.
EngineComponent RunningEngine(EngineSetup& setup) {
    setup.record.inertia = 1e9f;
    EngineComponent engine(setup.record);
    engine.StartEngine();
    return engine;
}

TEST(EngineSim, NoCombustionFromTheRevLimiter) {
    EngineSetup setup;
    // An ordinary inertia is needed here, since the test watches the rpm move within one step.
    setup.record.inertia = 0.3f;
    EngineComponent engine(setup.record);
    engine.StartEngine();
    // Neutral keeps the wheels from loading the engine.
    engine.gear = 0;
    engine.throttle = 1; // no friction at full throttle: only combustion moves the rpm
    engine.rpm = 1.25f * 5000 - 1;
    engine.UpdateEngineSim(0.0005f);
    EXPECT_GT(engine.rpm, 1.25f * 5000 - 1);
    // The limit is 1.25 * 5000 = 6250 rpm and is inclusive: one rpm below still accelerates,
    // exactly at it the rpm stays unchanged.
    engine.rpm = 1.25f * 5000;
    engine.UpdateEngineSim(0.0005f);
    EXPECT_EQ(engine.rpm, 1.25f * 5000);
}

TEST(EngineSim, AutomaticClutchOpensNearStall) {
    EngineSetup setup;
    EngineComponent engine = RunningEngine(setup);
    // The clutch is fully open up to 575 rpm and fully closed at 600, with a squared ramp between.
    // At 590 rpm this gives (15 / 25)^2 = 0.36.
    const float low = 0.25f * 500 + 0.75f * 600; // 575 rpm
    struct {
        float rpm, expected;
    } cases[] = {{low - 5, 0.0f}, {low + 15, (15.0f / 25) * (15.0f / 25)}, {600, 1.0f}};
    for (auto c : cases) {
        engine.clutch = 1;
        engine.rpm = c.rpm;
        // Matching the wheel side to the engine removes slip, so only the engine speed decides the
        // clutch value.
        engine.wheelRpm = c.rpm / engine.Ratio(1);
        engine.UpdateEngineSim(0.0005f);
        EXPECT_NEAR(engine.clutch, c.expected, 1e-4f) << c.rpm;
    }
    // In neutral the clutch opens completely, even at 3000 rpm, far from stalling.
    engine.gear = 0;
    engine.clutch = 1;
    engine.rpm = 3000;
    engine.UpdateEngineSim(0.0005f);
    EXPECT_EQ(engine.clutch, 0);
}

TEST(EngineSim, ClutchTorqueFollowsSlipWithinItsLimit) {
    EngineSetup setup;
    EngineComponent engine = RunningEngine(setup);
    engine.rpm = 3000;
    engine.clutch = 1;
    const float r = engine.Ratio(1);
    // Slip of 2 rpm at the wheel side: stiff clutch, faded near lock-up by 1 - e^-2.
    engine.wheelRpm = 3000 / r - 2;
    engine.UpdateEngineSim(0.0005f);
    // Slip is measured at the wheel side, after the update. For 2 rpm the torque is about 2 * 750
    // * 0.865 = 1297, well below the limit.
    const float slip = engine.rpm / r - engine.wheelRpm;
    EXPECT_NEAR(engine.clutchTorque, slip * 750 * (1 - FastExp(-std::fabs(slip))), 0.5f);
    // Large slip: clamped to 1.5 · max(T·base, base) · |ratio(1)|.
    engine.clutch = 1;
    // The slip is now 3000 / 11.552, about 260 rpm, which would ask for some 195000. The limit of
    // 1.5 * 450 * 11.552, about 7798, applies instead.
    engine.wheelRpm = 0;
    engine.UpdateEngineSim(0.0005f);
    EXPECT_FLOAT_EQ(engine.clutchTorque, 1.5f * 450 * engine.Ratio(1));
}

TEST(EngineSim, ShiftSequence) {
    EngineSetup setup; // shift 0.3 s, clutch 0.1 s, post-shift 0.3 s
    EngineComponent engine = RunningEngine(setup);
    engine.rpm = 3000;
    engine.wheelRpm = 3000 / engine.Ratio(1);
    engine.accelerator = engine.throttle = 1;
    engine.clutch = 1;
    engine.shift(1);
    ASSERT_TRUE(engine.shifting);
    // The counter runs on through all three loops, so each time below is measured from the call to
    // shift(): 200 steps to the gear change, 600 to the end of the shift and 1200 to the end of
    // the ramp. The bounds in the loops stop a shift that never finishes from hanging the test.
    int step = 0;
    // Release: clutch and throttle follow (1 - t/0.1)^2 until the gear changes.
    for (; step < 1000 && engine.gear == 1; ++step) {
        engine.UpdateEngineSim(0.0005f);
        // The step that changes the gear leaves the release curve, so it is not compared. Halfway,
        // at 0.05 s, the curve gives 0.25.
        if (engine.gear == 1) {
            const float q = (1 - engine.shiftTimer / 0.1f) * (1 - engine.shiftTimer / 0.1f);
            EXPECT_NEAR(engine.clutch, q, 1e-5f);
        }
    }
    EXPECT_EQ(engine.gear, 2);
    EXPECT_NEAR(step * 0.0005f, 0.1f, 0.001f);
    // The shift ends after shiftTime, then the throttle ramps from half to full.
    for (; step < 2000 && engine.shifting; ++step) {
        engine.UpdateEngineSim(0.0005f);
    }
    EXPECT_NEAR(step * 0.0005f, 0.3f, 0.001f);
    EXPECT_TRUE(engine.postShift);
    EXPECT_NEAR(engine.throttle, 0.5f, 0.01f);
    for (; step < 4000 && engine.postShift; ++step) {
        engine.UpdateEngineSim(0.0005f);
    }
    EXPECT_NEAR(step * 0.0005f, 0.6f, 0.001f);
}

TEST(EngineSim, ShiftEndpoints) {
    EngineSetup setup;
    EngineComponent engine = RunningEngine(setup);
    engine.rpm = 3000;
    // In neutral position a completed shift changes no gear.
    engine.gear = 2;
    engine.selector = 1;
    engine.shift(1);
    // Both flags must clear before the gear is checked, because shift() only starts the sequence
    // and the updates carry it out.
    for (int i = 0; i < 2000 && (engine.shifting || engine.postShift); ++i) {
        engine.UpdateEngineSim(0.0005f);
    }
    EXPECT_EQ(engine.gear, 2);
    // A change that would go below reverse ends in reverse.
    engine.selector = 2;
    engine.gear = 0;
    // A running shift is set up by hand, since shift() itself would refuse this target. The timer
    // at 0.2 s is already past the 0.1 s release, so the next update applies the change: 0 - 2 =
    // -2 is held at -1.
    engine.shifting = 1;
    engine.pendingShift = -2;
    engine.shiftTimer = 0.2f;
    engine.UpdateEngineSim(0.0005f);
    EXPECT_EQ(engine.gear, -1);
    // shift() refuses targets outside reverse..top gear.
    engine.shifting = engine.postShift = 0;
    engine.gear = 5;
    engine.shift(1);
    EXPECT_FALSE(engine.shifting);
    engine.gear = -1;
    engine.shift(-1);
    EXPECT_FALSE(engine.shifting);
}

TEST(EngineSim, AutomaticUpshiftAndLimitedDrive) {
    // Selector 2 may use all five gears, while selector 3 stops at second. At 4950 rpm first gear
    // upshifts under both.
    for (int selector : {2, 3}) {
        EngineSetup setup;
        EngineComponent engine = RunningEngine(setup);
        engine.selector = selector;
        engine.clutch = 1;
        engine.accelerator = engine.throttle = 1;
        int highest = 1;
        for (int gear = 1; gear <= 5; ++gear) {
            engine.gear = gear;
            // Clearing both flags keeps a shift started in the previous gear from being counted
            // for this one.
            engine.shifting = engine.postShift = 0;
            engine.rpm = 4950;
            engine.wheelRpm = 4950 / engine.Ratio(gear);
            engine.UpdateEngineSim(0.0005f);
            if (engine.shifting) {
                highest = gear + 1;
            }
        }
        EXPECT_EQ(highest, selector == 2 ? 5 : 2) << selector;
    }
}

TEST(EngineSim, HistoriesStayBoundedAndDriveAggressiveness) {
    EngineSetup setup;
    EngineComponent engine = RunningEngine(setup);
    engine.rpm = 3000;
    engine.gear = 0;
    engine.throttle = 1;
    // 300 steps overfill the histories, which hold at most 200 samples. Full throttle throughout
    // brings the aggressiveness to exactly 1.
    for (int i = 0; i < 300; ++i) {
        engine.UpdateEngineSim(0.0005f);
    }
    EXPECT_EQ(engine.mixtureHistory.Size(), 200u);
    EXPECT_EQ(engine.brakeHistory.Size(), 200u);
    EXPECT_FLOAT_EQ(engine.aggressiveness, 1.0f);
    engine.throttle = 0;
    // The fall is gradual: even 400 steps without throttle, twice the history length, leave a
    // value above 0.
    for (int i = 0; i < 400; ++i) {
        engine.UpdateEngineSim(0.0005f);
    }
    EXPECT_LT(engine.aggressiveness, 0.5f);
    EXPECT_GT(engine.aggressiveness, 0.0f);
}

TEST(EngineSim, OverSpeedSlipsTheClutch) {
    EngineSetup setup;
    EngineComponent engine = RunningEngine(setup);
    engine.gear = 1;
    engine.rpm = 3000;
    engine.clutch = 1;
    // The extra 10 wheel rpm equal about 116 rpm at the engine, so the wheels would drive it to
    // roughly 6366 against a limit of 6250. One step must take the clutch from 1 to below 0.2.
    engine.wheelRpm = 1.25f * 5000 / engine.Ratio(1) + 10; // wheels would spin the engine past the limit
    engine.UpdateEngineSim(0.0005f);
    EXPECT_LT(engine.clutch, 0.2f);
}

TEST(EngineInput, ReverseAtStandstillAndBack) {
    EngineSetup setup;
    EngineComponent engine(setup.record);
    // The engine starts in first gear at standstill, where braking without throttle selects
    // reverse.
    setup.brake = 0.6f;
    engine.BridgeRead();
    EXPECT_TRUE(engine.running);
    EXPECT_EQ(engine.gear, -1);
    EXPECT_EQ(engine.selector, 0);
    // In reverse the pedals swap.
    setup.brake = 0.4f;
    setup.throttle = 0.3f;
    engine.BridgeRead();
    EXPECT_EQ(engine.accelerator, 0.4f);
    EXPECT_EQ(engine.brakePedal, 0.3f);
    EXPECT_EQ(engine.throttle, 0.4f);
    EXPECT_EQ(engine.gear, -1);
    // Throttle alone brings a forward gear back; the pedals of this frame were still read swapped.
    setup.brake = 0;
    setup.throttle = 0.6f;
    engine.BridgeRead();
    EXPECT_EQ(engine.gear, 1);
    EXPECT_EQ(engine.selector, 2);
    EXPECT_EQ(engine.accelerator, 0.0f);
    EXPECT_EQ(engine.brakePedal, 0.6f);
    engine.BridgeRead();
    EXPECT_EQ(engine.accelerator, 0.6f);
    engine.BridgeWrite();
    EXPECT_EQ(setup.gear, 1);
    EXPECT_EQ(setup.rpm, 900);
}

TEST(EngineOperations, SelectorAndModes) {
    EngineSetup setup;
    EngineComponent engine(setup.record);
    // Selector positions run from 0 to 4: 0 is reverse and 1 neutral, while 2, 3 and 4 drive
    // forward. autoShiftDown() raises the position by one and stops at 4.
    engine.autoShiftSet(0);
    EXPECT_EQ(engine.gear, -1);
    engine.autoShiftDown();
    EXPECT_EQ(engine.gear, 0);
    engine.autoShiftDown();
    engine.autoShiftDown();
    engine.autoShiftDown();
    EXPECT_EQ(engine.selector, 4);
    EXPECT_EQ(engine.gear, 1);
    engine.autoShiftDown(); // stays in first
    EXPECT_EQ(engine.selector, 4);
    // Start gear at speed: the lowest gear that keeps the engine below maxRpm - 100.
    engine.wheelRpm = 4900 / engine.Ratio(2) + 1;
    engine.autoShiftSet(2);
    EXPECT_EQ(engine.gear, 3);
    engine.autoShiftSet(3);
    EXPECT_EQ(engine.gear, 2);

    for (int expected : {1, 2, 3, 4, 0}) {
        engine.ToggleAutoShiftMode();
        EXPECT_EQ(engine.gearboxMode, expected);
    }
    EXPECT_EQ(engine.selector, 2); // back in mode 0 in a forward gear

    engine.SetAutoMode(2);
    engine.clutch = 0.5f;
    engine.shift(1); // manual clutch still engaged: refused
    EXPECT_EQ(engine.gear, 2);
    engine.setManualClutch(0.9f);
    // In mode 2 the gear changes within the call itself, without any UpdateEngineSim() steps.
    engine.shift(1);
    EXPECT_EQ(engine.gear, 3);

    engine.SetAutoMode(0);
    engine.OffStart();
    EXPECT_EQ(engine.selector, 1);
    EXPECT_EQ(engine.gear, 0);
    EXPECT_FALSE(engine.contact);

    engine.SetTCaseRatio(2);
    engine.SetTCaseRatio(0.5f); // ignored
    // A new ratio replaces the previous one instead of multiplying it: the result is 3 times the
    // base ratio, not 2 * 3 = 6 times. The 0.5 in between has no effect.
    engine.SetTCaseRatio(3);
    EXPECT_FLOAT_EQ(engine.Ratio(1), 3.2f * 3.61f * 3);
}

TEST(EngineReset, RestartsRunningInFirst) {
    EngineSetup setup;
    EngineComponent engine(setup.record);
    // Reset() restores mode, gear and rpm but leaves clutch and aggressiveness as they were, so
    // the test gives those two values that differ from a fresh start.
    engine.gearboxMode = 3;
    engine.clutch = 0.4f;
    engine.aggressiveness = 0.7f;
    engine.Reset();
    EXPECT_EQ(engine.gearboxMode, 0);
    EXPECT_EQ(engine.gear, 1);
    EXPECT_TRUE(engine.running);
    EXPECT_EQ(engine.rpm, 900);
    EXPECT_EQ(engine.clutch, 0.4f);
    EXPECT_EQ(engine.aggressiveness, 0.7f);
}

// A drive differential, two wheels and the engine on a hand-filled body.
struct DriveRig {
    Rig rig;
    VehicleRig::WheelNodes left, right;
    d_wheel_comp_data leftRecord{}, rightRecord{};
    d_differential_data diffRecord{};
    EngineSetup setup;

    explicit DriveRig(bool withWheels = true, bool drive = true) {
        left = rig.AddWheelNodes({-0.8f, 0.3f, 0});
        right = rig.AddWheelNodes({0.8f, 0.3f, 0});
        leftRecord = VehicleRig::WheelRecord(1, left);
        rightRecord = VehicleRig::WheelRecord(2, right);
        if (withWheels) {
            rig.Add(TypeId::Wheel, &leftRecord);
            rig.Add(TypeId::Wheel, &rightRecord);
            // The differential refers to the wheels by their ids 1 and 2, so both wheels are added
            // first. The drive flag decides whether it can take engine torque.
            diffRecord = d_differential_data{7, 1, 2, static_cast<uint8_t>(drive ? 1 : 0), {0, 0, 0}};
            rig.Add(TypeId::Differential, &diffRecord);
        }
    }
    // Kept apart from the constructor so that a test can still change the engine setup before the
    // component is built from it.
    void AddEngineAndStart() {
        rig.Add(TypeId::Engine, &setup.record);
        rig.StartDrivetrain();
    }
    EngineComponent& E() { return *rig.Get<EngineComponent>(); }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) {
            rig.StepDrivetrain();
        }
    }
};

TEST(EngineDrive, ThrottleSendsTorqueToTheWheels) {
    DriveRig d;
    d.AddEngineAndStart();
    ASSERT_TRUE(d.E().CanDrive());
    d.setup.throttle = 1;
    d.E().BridgeRead();
    // 200 steps are 0.1 s of simulated time; the throttle was read once and stays in effect for
    // all of them.
    d.Run(200);
    EXPECT_TRUE(std::isfinite(d.E().rpm));
    EXPECT_GT(d.E().clutchTorque, 0.0f);
    EXPECT_GT(d.rig.Get<WheelComponent>(0)->appliedTorque, 0.0f);
    EXPECT_FLOAT_EQ(d.E().wheelRadius, VehicleRig::kTreadRadius);
}

TEST(EngineDrive, InertWithoutSomethingToDrive) {
    struct Case {
        const char* name;
        bool wheels, drive;
        std::vector<float> ratios;
    } cases[] = {
        {"no wheel or differential", false, false, {3.5f, 0, 3.2f, 2.1f}},
        {"no drive differential", true, false, {3.5f, 0, 3.2f, 2.1f}},
        {"two gear ratios", true, true, {3.5f, 0}},
        {"no gear ratios", true, true, {}},
    };
    for (const auto& c : cases) {
        DriveRig d(c.wheels, c.drive);
        d.setup.ratios = c.ratios;
        d.setup.Bind();
        d.AddEngineAndStart();
        EXPECT_FALSE(d.E().CanDrive()) << c.name;
        d.setup.throttle = 1;
        // Full throttle is read again before each batch of steps, so the engine must stay inert
        // over repeated frames and not just at the start.
        for (int frame = 0; frame < 3; ++frame) {
            d.E().BridgeRead();
            d.Run(33);
        }
        d.E().BridgeWrite();
        EXPECT_EQ(d.setup.torqueOut, 0.0f) << c.name;
        EXPECT_TRUE(std::isfinite(d.setup.rpm)) << c.name;
        for (auto& wheel : d.rig.object->GetComponents<WheelComponent>()) {
            EXPECT_EQ(wheel->appliedTorque, 0.0f) << c.name;
        }
    }
}

TEST(EngineDrive, EmptyTorqueTableGivesNoTorqueAndNoNaN) {
    DriveRig d;
    d.setup.torque.clear();
    d.setup.Bind();
    d.AddEngineAndStart();
    d.setup.throttle = 1;
    // Several frames at full throttle give a NaN from the empty table time to spread into rpm,
    // clutch or torque.
    for (int frame = 0; frame < 10; ++frame) {
        d.E().BridgeRead();
        d.Run(33);
    }
    EXPECT_TRUE(std::isfinite(d.E().rpm));
    EXPECT_TRUE(std::isfinite(d.E().clutch));
    EXPECT_TRUE(std::isfinite(d.E().clutchTorque));
    EXPECT_LE(d.E().rpm, 900.0f); // nothing but friction after the start
}

} // namespace
