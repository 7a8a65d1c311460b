// A whole car through the exports: throttle, gears, brakes, reverse, steering and anti-lock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "norvik_fixtures/CarFixture.h"

using VehicleCar::Car;
using VehicleCar::CarOptions;
using VehicleCar::CarWorld;

namespace {

struct Drive {
    CarWorld world;
    Car car;
    explicit Drive(const CarOptions& options = {}) : car(options) {
        EXPECT_TRUE(car.AddTo(7)) << NorvikGetLastError();
        world.world.Start();
        world.Frames(60); // settle on the suspension
    }
    /// Frames until pred() holds, at most limit; returns the frames run.
    template <class Pred> int RunUntil(int limit, Pred pred) {
        for (int f = 1; f <= limit; ++f) {
            world.Frames(1);
            if (pred()) {
                return f;
            }
        }
        return limit + 1;
    }
};

TEST(Car, AcceleratesUnderThrottleAndShiftsUp) {
    Drive d;
    EXPECT_NEAR(d.car.ForwardSpeed(), 0.0f, 0.3f);
    const float z0 = d.car.Centre().z;
    d.car.throttle = 1;
    d.world.Frames(120); // 2 s
    EXPECT_EQ(d.car.gear, 1);
    EXPECT_GT(d.car.ForwardSpeed(), 3.0f);
    EXPECT_GT(d.car.rpm, 900.0f);
    EXPECT_GT(d.car.wheels[2].torque, 0.0f); // rear-wheel drive
    EXPECT_LT(d.car.wheels[2].force.y,
              -1000.0f); // the tread presses on the ground with its share of the weight
    const int frames = d.RunUntil(600, [&] { return d.car.gear >= 2; });
    EXPECT_LE(frames, 600) << "no upshift";
    EXPECT_GT(d.car.ForwardSpeed(), 10.0f);
    EXPECT_GT(d.car.Centre().z - z0, 20.0f);
    EXPECT_NEAR(d.car.escSpeed, d.car.ForwardSpeed(), 0.5f);
}

TEST(Car, BrakesToAStopThenReversesOnTheBrake) {
    Drive d;
    d.car.throttle = 1;
    d.world.Frames(150);
    ASSERT_GT(d.car.ForwardSpeed(), 5.0f);
    d.car.throttle = 0;
    d.car.brake = 1;
    // The brake slows the car down to a crawl in a forward gear, without pushing it backwards.
    float lowest = 1e9f;
    const int stopped = d.RunUntil(400, [&] {
        if (d.car.gear >= 1) {
            lowest = std::fmin(lowest, d.car.ForwardSpeed());
        }
        return d.car.gear < 1;
    });
    EXPECT_LE(stopped, 400) << "never came to a stop";
    EXPECT_LT(lowest, 1.0f);
    EXPECT_GT(lowest, -0.3f);
    // Holding the brake at a standstill selects reverse, where the brake pedal drives.
    const int reversing = d.RunUntil(300, [&] { return d.car.gear == -1 && d.car.ForwardSpeed() < -1.0f; });
    EXPECT_LE(reversing, 300);
    // Throttle in reverse brakes, then selects a forward gear again at a standstill.
    d.car.brake = 0;
    d.car.throttle = 1;
    const int forward = d.RunUntil(400, [&] { return d.car.gear >= 1 && d.car.ForwardSpeed() > 0.5f; });
    EXPECT_LE(forward, 400);
}

TEST(Car, TurnsUnderSteering) {
    float sideways[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        Drive d;
        const norvik_float3 start = d.car.Centre();
        d.car.throttle = 0.5f;
        d.car.steeringInput = i == 0 ? 1.0f : -1.0f;
        d.world.Frames(270);
        sideways[i] = d.car.Centre().x - start.x;
        EXPECT_GT(d.car.Centre().z - start.z, 5.0f);
    }
    EXPECT_GT(sideways[0], 2.0f);
    EXPECT_LT(sideways[1], -2.0f);

    Drive straight;
    const float x0 = straight.car.Centre().x;
    straight.car.throttle = 0.5f;
    straight.world.Frames(270);
    EXPECT_LT(std::fabs(straight.car.Centre().x - x0), 0.5f);
}

TEST(Car, AntiLockKeepsBrakedWheelsTurning) {
    // Hard braking from speed: without anti-lock the wheels lock; with it they keep turning.
    float slowest[2] = {0, 0};
    for (int abs = 0; abs < 2; ++abs) {
        CarOptions options;
        options.absEnabled = abs == 1;
        Drive d(options);
        d.car.throttle = 1;
        d.world.Frames(300);
        ASSERT_GT(d.car.ForwardSpeed(), 10.0f);
        d.car.throttle = 0;
        d.car.brake = 1;
        d.world.Frames(10);
        const float body = d.car.ForwardSpeed();
        ASSERT_GT(body, 6.0f);
        slowest[abs] = 1e9f;
        for (const auto& w : d.car.wheels) {
            slowest[abs] = std::fmin(slowest[abs], w.speed / body);
        }
    }
    EXPECT_LT(slowest[0], 0.1f);
    EXPECT_GT(slowest[1], 0.5f);
}

TEST(Car, BadWheelRecordFailsTheCommandAndAddsNothing) {
    CarWorld world;
    Car car;
    car.wheels[1].record.hub_node_b = car.NodeCount() + 5;
    EXPECT_FALSE(car.AddTo(7));
    const std::string error = NorvikGetLastError();
    EXPECT_NE(error.find("Wheel 101"), std::string::npos) << error;
    EXPECT_NE(error.find("hub_node_b"), std::string::npos) << error;
    world.world.Start();
    world.Frames(5);
    EXPECT_EQ(car.gear, -9); // nothing of the car was registered, so nothing is ever published
    EXPECT_EQ(car.body->hitCount, -1);
}

} // namespace
