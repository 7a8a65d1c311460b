// Drivetrain adapters: what each writes into its record and exchange cells, and the engine sound.
#include "bridge/DrivetrainComponents.h"

#include <gtest/gtest.h>

using namespace NorvikEngine::Bridge;

namespace {

// The adapters' frame hooks, reached as the owning object reaches them.
template <class Record> const Record& OnlyRecord(NativeCollection& list, std::int32_t typeId) {
    // EXPECT is used because the ASSERT macros cannot appear in a function that returns a value.
    // On an empty list at(0) throws rather than reading past the end.
    EXPECT_EQ(list.Items().size(), 1u);
    EXPECT_EQ(list.Items().at(0).TypeId, typeId);
    // The reference points at data reached through the list, so the list must outlive it. The cast
    // holds only when the type id really belongs to Record.
    return *static_cast<const Record*>(list.Items().at(0).Data);
}

TEST(DrivetrainAdapters, SteeringWithoutBothEdgesSendsNothingAndOtherwiseCopiesTheInput) {
    // An index of -1 means no edge. Each pair leaves out a different side, so one valid edge is
    // shown not to be enough for a record.
    for (auto [left, right] : {std::pair{-1, 4}, std::pair{3, -1}}) {
        SteeringComponent unset;
        unset.LeftIndex = left;
        unset.RightIndex = right;
        NativeCollection list;
        unset.Construct(list);
        EXPECT_TRUE(list.Items().empty());
        EXPECT_FALSE(unset.HasRecord());
        unset.BeforePhysicsTick(); // no holder to write: skipped
    }
    SteeringComponent steering;
    steering.LeftIndex = 3;
    steering.RightIndex = 4;
    NativeCollection list;
    steering.Construct(list);
    const auto& record = OnlyRecord<d_steering_data>(list, 16);
    EXPECT_EQ(record.left_edge, 3);
    EXPECT_EQ(record.right_edge, 4);
    EXPECT_EQ(record.steer_range, 0.3f);
    // CarInputs is static state shared with the other tests in the program, which is why the test
    // sets it back to zero at the end.
    CarInputs::Steering = -0.25f;
    steering.BeforePhysicsTick();
    EXPECT_EQ(*record.steering_in, -0.25f);
    CarInputs::Steering = 0.0f;
}

TEST(DrivetrainAdapters, WheelRecordKeepsTheAuthoredOrderAndCopiesTheTreadNodes) {
    WheelComponent wheel;
    wheel.idx_tn = {10, 11, 12, 13};
    wheel.wheelSide = -1;
    wheel.brakeType = 2;
    wheel.n1 = 1;
    wheel.n2 = 2;
    wheel.n3 = 3;
    wheel.n4 = 4;
    wheel.mass = 20.0f;
    wheel.radius = 0.3f;
    NativeCollection list;
    wheel.Construct(list);
    const auto& r = OnlyRecord<d_wheel_comp_data>(list, 3);
    EXPECT_EQ(r.component_id, wheel.Id());
    EXPECT_EQ(r.wheel_side, -1);
    EXPECT_EQ(r.tread_count, 4);
    EXPECT_EQ(r.brake_type, 2);
    // Puts the four node fields into one number, a decimal digit each: 1 + 10 * 2 + 100 * 3 + 1000
    // * 4 = 4321. Swapping any two of them changes the sum.
    EXPECT_EQ(r.reaction_node_a + 10 * r.reaction_node_b + 100 * r.hub_node_a + 1000 * r.hub_node_b, 4321);
    EXPECT_EQ(r.reserved, 0);
    EXPECT_EQ(r.brake_force, 2000.0f);
    EXPECT_EQ(r.hand_brake_force, 3500.0f);
    EXPECT_NE(r.tread_nodes, wheel.idx_tn.data()); // a copy the engine reads once
    EXPECT_EQ(std::vector<std::int32_t>(r.tread_nodes, r.tread_nodes + 4), wheel.idx_tn);
    *r.slip_out = {1, 2, 3}; // the engine's results come back through the holders
    EXPECT_EQ(wheel.Slip().y, 2.0f);
    wheel.FinishConstruct();
}

TEST(DrivetrainAdapters, EngineVolumeIsUnclampedWhilePitchStopsAtItsMaximum) {
    EngineComponent engine; // max 5000 rpm; base volume 0.7; volume 0.5 → 0.5; pitch 0.5 → 1
    engine.maxEngineVolume = 0.9f;
    struct Case {
        float rpm, volume, pitch;
    };
    // The expected figures fit t = rpm / 6250, with volume 0.7 * (0.5 + 0.4 t) and pitch 0.5 + 0.5
    // t. At 3125 rpm t is 0.5, giving 0.49 and 0.75. At 12500 rpm t is 2, so volume reaches 0.91
    // while pitch stops at 1 instead of 1.5.
    for (Case c : {Case{0.0f, 0.35f, 0.5f}, Case{3125.0f, 0.49f, 0.75f}, Case{12500.0f, 0.91f, 1.0f}}) {
        EngineSound s = engine.SoundFor(c.rpm);
        EXPECT_NEAR(s.volume, c.volume, 1e-6f) << c.rpm;
        EXPECT_NEAR(s.pitch, c.pitch, 1e-6f) << c.rpm;
    }
    // 0.91 against 0.9 * 0.7 = 0.63: the maximum volume sets the slope of the line and is not a
    // ceiling.
    EXPECT_GT(engine.SoundFor(12500.0f).volume, engine.maxEngineVolume * engine.baseEngineVolume);
}

TEST(DrivetrainAdapters, EngineCellsCarryPedalsInAndStatisticsOut) {
    EngineComponent engine;
    engine.gearRatios = {-3.0f, 0.0f, 3.5f, 2.0f};
    engine.torqueTable = {{0, 0.5f}, {5000, 1.0f}};
    NativeCollection list;
    engine.Construct(list);
    const auto& r = OnlyRecord<d_engine_data>(list, 12);
    EXPECT_EQ(r.gear_ratio_count, 4);
    EXPECT_EQ(r.torque_point_count, 2);
    // The table is flattened pair by pair, so index 2 is the rpm of the second point.
    EXPECT_EQ(r.torque_points[2], 5000.0f);
    CarInputs::Throttle = 0.8f;
    CarInputs::Brake = 0.1f;
    engine.BeforePhysicsTick();
    EXPECT_EQ(*r.throttle_in, 0.8f);
    EXPECT_EQ(*r.brake_in, 0.1f);
    *r.rpm_out = 2500.0f;
    *r.gear_out = -1;
    // Tick publishes whatever the output cells hold, so they must be filled before it runs, as an
    // engine step would do.
    engine.Tick(0.0165f);
    EXPECT_EQ(CarStatistics::RPM, 2500.0f);
    EXPECT_EQ(CarStatistics::CurrentGear, -1);
    engine.FinishConstruct();
    CarInputs::Throttle = CarInputs::Brake = 0.0f;
}

TEST(DrivetrainAdapters, StabilityEnablesFollowEveryFrameButForcesAreFixedAtConstruction) {
    ESCComponent esc;
    esc.ABSEnabled = true;
    NativeCollection list;
    esc.Construct(list);
    const auto& r = OnlyRecord<d_esc_data>(list, 17);
    EXPECT_EQ(*r.tc_enabled_in, 0);
    EXPECT_EQ(*r.abs_enabled_in, 1);
    esc.TCEnabled = true;
    // Set after Construct, so the record keeps the 10 it was built with, while the enable flag
    // travels through a cell that is rewritten each frame.
    esc.tcForce = 3.0f;
    esc.BeforePhysicsTick();
    EXPECT_EQ(*r.tc_enabled_in, 1);
    EXPECT_EQ(r.tc_force, 10.0f);
    *r.speed_out = 10.0f;
    esc.Tick(0.0165f);
    // 10 m/s * 3.6 = 36 km/h.
    EXPECT_FLOAT_EQ(esc.actualSpeed, 36.0f);
}

} // namespace
