// The car figures computed from published node positions and drivetrain values: attitude, the
// yaw-rate lateral acceleration, permanent (not elastic) deformation, stability-control activity
// and the finite check. A small hand-made lattice stands in for a car.
#include "telemetry/CarState.h"
#include "telemetry/CarCsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace NorvikEngine::Telemetry {
namespace {

using Host::Quaternion;
using Host::Vector3;

// Rest lattice in the body frame: axis nodes Center 0, X 1 (the body's -x side), Y 2 (roof),
// Z 3 (nose), two more body nodes, then one wheel's two hubs.
struct Lattice {
    std::vector<norvik_float3> rest{{0, 0, 0},    {-1, 0, 0},     {0, 1, 0},         {0, 0, 1},
                                    {1, 0.5f, 1}, {-1, 0.5f, -1}, {-0.8f, -0.3f, 1}, {-1.0f, -0.3f, 1}};
    std::vector<norvik_float3> nodes = rest;
    std::vector<WheelReadings> wheels{WheelReadings{}};
    CarReadings readings;

    Lattice() {
        wheels[0].hubA = 6;
        wheels[0].hubB = 7;
        wheels[0].braked = true;
        readings.axis = {0, 1, 2, 3};
    }
    /// Places the rest lattice at `at` turned by `turn`.
    void Place(Quaternion turn, Vector3 at) {
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const Vector3 p = turn * Vector3{rest[i].x, rest[i].y, rest[i].z} + at;
            nodes[i] = {p.x, p.y, p.z};
        }
    }
    const CarReadings& Read() {
        readings.nodes = nodes;
        readings.rest = rest;
        readings.wheels = wheels;
        return readings;
    }
};

TEST(CarStateTest, AttitudeFollowsTheAxisNodes) {
    struct Case {
        float eulerPitch, eulerYaw, eulerRoll; // host Euler angles, degrees
        float yaw, pitch, roll, upY;           // expected
    };
    // Host Euler pitch turns the nose down and roll turns the roof to the left.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 1},         {0, 30, 0, 30, 0, 0, 1},       {0, -120, 0, -120, 0, 0, 1},
        {-10, 0, 0, 0, 10, 0, 0.985f}, {0, 0, -20, 0, 0, 20, 0.940f}, {0, 90, 45, 90, 0, -45, 0.707f},
        {0, 0, 180, 0, 0, 180, -1},
    };
    for (const Case& c : cases) {
        Lattice car;
        car.Place(Quaternion::Euler(c.eulerPitch, c.eulerYaw, c.eulerRoll), {5, 2, -3});
        CarStateTracker tracker;
        const CarSample s = tracker.Update(car.Read(), 0.0165f);
        SCOPED_TRACE(testing::Message()
                     << "euler " << c.eulerPitch << "/" << c.eulerYaw << "/" << c.eulerRoll);
        EXPECT_NEAR(s.yaw, c.yaw, 0.01f);
        EXPECT_NEAR(s.pitch, c.pitch, 0.01f);
        EXPECT_NEAR(std::remainder(s.roll - c.roll, 360.0f), 0.0f, 0.01f);
        EXPECT_NEAR(s.upY, c.upY, 0.001f);
        // The body frame carries the rest Center onto the placed one.
        EXPECT_NEAR((s.position - Vector3{5, 2, -3}).magnitude(), 0.0f, 1e-4f);
        EXPECT_TRUE(s.finite);
        EXPECT_NEAR(s.deformation, 0.0f, 1e-5f);
    }
}

TEST(CarStateTest, LateralAccelerationFollowsThePathNotTheBodyYawing) {
    // A steady turn to the right on a 66.7 m radius: 20 m/s, 0.3 rad/s, sampled at 0.0165 s.
    const float dt = 0.0165f, v = 20.0f, rate = 0.3f, radius = v / rate;
    const auto drive = [&](bool pathTurns) {
        Lattice car;
        CarStateTracker tracker;
        CarSample s;
        for (int frame = 0; frame < 40; ++frame) {
            const float t = dt * static_cast<float>(frame), angle = rate * t;
            // Centre of the circle on the car's right (+x) at the start.
            const Vector3 at =
                pathTurns ? Vector3{radius * (1.0f - std::cos(angle)), 0.3f, radius * std::sin(angle)}
                          : Vector3{0.0f, 0.3f, v * t};
            const Vector3 heading =
                pathTurns ? Vector3{std::sin(angle), 0, std::cos(angle)} : Vector3::forward();
            car.Place(Quaternion::Euler(0, angle * Host::Mathf::Rad2Deg, 0), at);
            car.readings.velocity = {heading.x * v, heading.y * v, heading.z * v};
            s = tracker.Update(car.Read(), dt);
        }
        return s;
    };
    const CarSample turning = drive(true);
    EXPECT_NEAR(turning.forwardKmh, v * 3.6f, 0.01f);
    EXPECT_NEAR(turning.lateralG, v * rate / CarStateTracker::kGravity, 0.01f);
    // Spinning while it slides straight on: the body yaws, but nothing pulls the car sideways.
    EXPECT_NEAR(drive(false).lateralG, 0.0f, 0.01f);
}

TEST(CarStateTest, LongitudinalAccelerationAlongTheNose) {
    // Straight along a heading of 30 degrees with a steady acceleration, m/s² (negative braking),
    // sampled at 0.0165 s into one reused sample.
    for (const float accel : {3.0f, -6.0f}) {
        Lattice car;
        CarStateTracker tracker;
        CarSample s;
        const Quaternion turn = Quaternion::Euler(0, 30, 0);
        const Vector3 heading = turn * Vector3::forward();
        for (int frame = 0; frame < 40; ++frame) {
            const float t = 0.0165f * static_cast<float>(frame);
            car.Place(turn, heading * (20.0f * t + 0.5f * accel * t * t) + Vector3{0, 0.3f, 0});
            tracker.Update(car.Read(), 0.0165f, s);
        }
        SCOPED_TRACE(accel);
        EXPECT_NEAR(s.longitudinalG, accel / CarStateTracker::kGravity, 0.01f);
        EXPECT_NEAR(s.lateralG, 0.0f, 0.01f);
        EXPECT_EQ(s.wheels.size(), 1u) << "a reused sample starts its wheel list afresh";
    }
}

TEST(CarStateTest, AResetToTheSpawnIsNotReadAsAnAcceleration) {
    Lattice car;
    CarStateTracker tracker;
    for (int frame = 0; frame < 40; ++frame) {
        // Parked 300 m to the side of the spawn, then put back on it at frame 20.
        car.Place(Quaternion::Euler(0, 90, 0), frame < 20 ? Vector3{0, 0.3f, 300} : Vector3{0, 0.3f, 0});
        EXPECT_EQ(tracker.Update(car.Read(), 0.0165f).lateralG, 0.0f) << "frame " << frame;
    }
}

TEST(CarStateTest, DeformationCountsDentsThatHoldNotElasticFlex) {
    Lattice car;
    CarStateTracker tracker;
    const auto run = [&](int frames, float offset) {
        CarSample s;
        for (int f = 0; f < frames; ++f) {
            car.Place(Quaternion::identity(), {0, 0.3f, 0});
            car.nodes[4].z += offset;
            s = tracker.Update(car.Read(), 0.0165f);
        }
        return s.deformation;
    };
    EXPECT_NEAR(run(40, 0.0f), 0.0f, 1e-5f);
    // An impact flexes node 4 by 8 cm for a few frames and it springs back.
    run(5, 0.08f);
    EXPECT_NEAR(run(40, 0.0f), 0.0f, 1e-5f);
    // A dent of 3 cm stays.
    EXPECT_NEAR(run(40, 0.03f), 0.03f, 1e-4f);
    // The largest dent so far is kept after the body is mended by a reset.
    EXPECT_NEAR(run(40, 0.0f), 0.03f, 1e-4f);
    // Running gear (the hubs) bending is not body deformation.
    car.nodes[6].y += 0.1f;
    EXPECT_NEAR(tracker.Update(car.Read(), 0.0165f).deformation, 0.03f, 1e-4f);
}

TEST(CarStateTest, StabilityControlActsOnSpinningAndLockingWheels) {
    struct Case {
        const char* what;
        bool tc, abs;
        float torque, wheel, body, brake;
        bool tcActive, absActive;
    };
    const Case cases[] = {
        {"driven wheel spins", true, true, 300, 15, 10, 0, true, false},
        {"spins but traction control off", false, true, 300, 15, 10, 0, false, false},
        {"spins without drive torque", true, true, 0, 15, 10, 0, false, false},
        {"within a quarter of the body", true, true, 300, 12, 10, 0, false, false},
        {"braked wheel locks", true, true, 0, 2, 10, 1, false, true},
        {"locks but anti-lock off", true, false, 0, 2, 10, 1, false, false},
        {"locks below anti-lock's speed", true, true, 0, 0, 3, 1, false, false},
        {"slow wheel without brake pedal", true, true, 0, 2, 10, 0, false, false},
    };
    for (const Case& c : cases) {
        Lattice car;
        car.Place(Quaternion::identity(), {});
        car.readings.hasEsc = true;
        car.readings.tcEnabled = c.tc;
        car.readings.absEnabled = c.abs;
        car.readings.absMinSpeed = 20.0f / 3.6f;
        car.readings.escForwardSpeed = c.body;
        car.readings.brake = c.brake;
        car.wheels[0].appliedTorque = c.torque;
        car.wheels[0].treadSpeed = c.wheel;
        CarStateTracker tracker;
        const CarSample s = tracker.Update(car.Read(), 0.0165f);
        EXPECT_EQ(s.tractionControlActive, c.tcActive) << c.what;
        EXPECT_EQ(s.antiLockActive, c.absActive) << c.what;
    }
}

TEST(CarStateTest, WheelContactToeAndFiniteCheck) {
    Lattice car;
    car.Place(Quaternion::Euler(0, 40, 0), {});
    car.wheels[0].force = {0, 2500, 0};
    CarStateTracker tracker;
    CarSample s = tracker.Update(car.Read(), 0.0165f);
    ASSERT_EQ(s.wheels.size(), 1u);
    EXPECT_TRUE(s.wheels[0].contact);
    EXPECT_NEAR(s.wheels[0].toe, 0.0f, 0.01f); // the axle lies square to the body however it is turned
    EXPECT_NEAR(s.wheels[0].camber, 0.0f, 0.01f);
    // Steer the wheel by turning its axle 5° about the body's vertical.
    const Vector3 a{car.rest[6].x, car.rest[6].y, car.rest[6].z},
        b{car.rest[7].x, car.rest[7].y, car.rest[7].z};
    const Vector3 steered = Quaternion::Euler(0, 40, 0) * (a + Quaternion::Euler(0, 5, 0) * (b - a));
    car.nodes[7] = {steered.x, steered.y, steered.z};
    car.wheels[0].force = {};
    s = tracker.Update(car.Read(), 0.0165f);
    EXPECT_FALSE(s.wheels[0].contact);
    EXPECT_NEAR(std::fabs(s.wheels[0].toe), 5.0f, 0.01f);
    car.nodes[5].y = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(tracker.Update(car.Read(), 0.0165f).finite);
}

TEST(CarCsvTest, ValuesLineUpWithColumnsAndMissingWheelsStayEmpty) {
    CarSample s;
    s.speedKmh = 42.0f;
    s.gear = -1;
    s.wheels.resize(1);
    s.wheels[0].speed = 3.0f;
    const auto& columns = CarColumns();
    const auto values = CarValues(2, 77, s);
    ASSERT_EQ(values.size(), columns.size());
    const auto at = [&](const char* name) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == name)
                return values[i];
        ADD_FAILURE() << "no column " << name;
        return std::optional<double>{};
    };
    EXPECT_EQ(at("car"), 2.0);
    EXPECT_EQ(at("car_id"), 77.0);
    EXPECT_EQ(at("speed_kmh"), 42.0);
    EXPECT_EQ(at("gear"), -1.0);
    EXPECT_EQ(at("w0_speed_ms"), 3.0);
    EXPECT_FALSE(at("w1_speed_ms").has_value());
    EXPECT_EQ(at("finite"), 1.0);
}

} // namespace
} // namespace NorvikEngine::Telemetry
