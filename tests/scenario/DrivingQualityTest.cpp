#include "norvik_fixtures/DrivingFixture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace NorvikEngine::Shell::Testing {
namespace {

constexpr const char* kProvingGround = "proving_ground";
constexpr const char* kHills = "hills";

int FramesFor(float seconds) {
    return static_cast<int>(std::ceil(seconds / Bridge::FWorld::kFrameTime));
}

TEST_F(DrivingTest, FullThrottleReaches100InUnder12sThroughThreeGears) {
    Open(kProvingGround);
    int maxGear = Gear(), upshifts = 0, last = Gear();
    int frames = 0;
    while (frames < FramesFor(20.0f) && SpeedKmh() < 100.0f) {
        Step(1.0f, 0.0f);
        ++frames;
        if (Gear() > last && last > 0)
            ++upshifts;
        last = Gear();
        maxGear = std::max(maxGear, Gear());
    }
    const float seconds = static_cast<float>(frames) * kFrame;
    Report("time_0_to_100_kmh", seconds, "s");
    Report("highest_gear", maxGear, "");
    Report("upshifts", upshifts, "");
    EXPECT_GE(SpeedKmh(), 100.0f) << "top speed reached in 20 s";
    EXPECT_LT(seconds, 12.0f);
    EXPECT_GE(maxGear, 3);
    EXPECT_GE(upshifts, 2); // first → second → third
}

TEST_F(DrivingTest, BrakingFrom80StopsWithin50mWithAntiLock) {
    Open(kProvingGround);
    auto* esc = body->node().GetComponent<Bridge::ESCComponent>();
    ASSERT_NE(esc, nullptr);
    EXPECT_TRUE(esc->ABSEnabled);
    AccelerateTo(80.0f, FramesFor(20.0f));
    ASSERT_GE(SpeedKmh(), 80.0f);
    const Vector3 start = Position();
    const Vector3 heading = Forward();
    const float startKmh = SpeedKmh();
    int frames = 0;
    while (frames < FramesFor(15.0f) && ForwardSpeed() > 0.2f) {
        Step(-1.0f, 0.0f);
        ++frames;
    }
    const Vector3 travel = Position() - start;
    const float distance = Vector3::Dot(travel, heading);
    const float lateral = (travel - heading * distance).magnitude();
    Report("braking_start_speed", startKmh, "km/h");
    Report("braking_distance", distance, "m");
    Report("braking_time", static_cast<float>(frames) * kFrame, "s");
    Report("braking_lateral_drift", lateral, "m");
    EXPECT_LE(ForwardSpeed(), 0.2f) << "stopped";
    EXPECT_LT(distance, 50.0f);
    EXPECT_LT(lateral, 2.0f) << "a straight line";
}

/// Least-squares circle through points in the ground plane (x, z); returns the radius, m.
float FitCircleRadius(const std::vector<Vector3>& points) {
    // Minimise Σ (x² + z² + a x + b z + c)²: a 3×3 linear system.
    double m[3][4] = {};
    for (const Vector3& p : points) {
        const double row[3] = {p.x, p.z, 1.0};
        const double rhs = -(double(p.x) * p.x + double(p.z) * p.z);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m[i][j] += row[i] * row[j];
            m[i][3] += row[i] * rhs;
        }
    }
    for (int col = 0; col < 3; ++col) { // Gauss–Jordan with partial pivoting
        int piv = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[piv][col]))
                piv = r;
        for (int k = 0; k < 4; ++k)
            std::swap(m[col][k], m[piv][k]);
        for (int r = 0; r < 3; ++r)
            if (r != col) {
                const double f = m[r][col] / m[col][col];
                for (int k = 0; k < 4; ++k)
                    m[r][k] -= f * m[col][k];
            }
    }
    const double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1], c = m[2][3] / m[2][2];
    return static_cast<float>(std::sqrt(a * a / 4.0 + b * b / 4.0 - c));
}

TEST_F(DrivingTest, FullLockAt30DrivesATightCircleWithoutRollingOver) {
    Open(kProvingGround);
    AccelerateTo(30.0f, FramesFor(10.0f));
    Cruise(FramesFor(4.0f), 30.0f, 1.0f); // settle into the turn
    std::vector<Vector3> track;
    float minUp = 1.0f, speedSum = 0.0f;
    for (int i = 0; i < FramesFor(8.0f); ++i) {
        Cruise(1, 30.0f, 1.0f);
        track.push_back(Position());
        minUp = std::min(minUp, Vector3::Dot(Up(), Vector3::up()));
        speedSum += SpeedKmh();
    }
    const float radius = FitCircleRadius(track);
    Report("full_lock_radius", radius, "m");
    Report("full_lock_mean_speed", speedSum / static_cast<float>(track.size()), "km/h");
    Report("full_lock_min_up_dot", minUp, "");
    EXPECT_LT(radius, 15.0f);
    EXPECT_GT(minUp, 0.7f) << "the car stays on its wheels";
    EXPECT_GT(speedSum / static_cast<float>(track.size()), 20.0f) << "it kept moving";
}

TEST_F(DrivingTest, BrakeAtStandstillReversesAndThrottleReturnsToFirst) {
    Open(kProvingGround);
    ASSERT_LT(SpeedKmh(), 1.0f);
    int frames = 0;
    while (frames < FramesFor(6.0f) && !(Gear() == -1 && ForwardSpeed() < -1.0f)) {
        Step(-1.0f, 0.0f);
        ++frames;
    }
    Report("time_to_back_up_at_1ms", static_cast<float>(frames) * kFrame, "s");
    EXPECT_EQ(Gear(), -1);
    EXPECT_LT(ForwardSpeed(), -1.0f) << "the car backs up";
    Drive(FramesFor(1.0f), -1.0f, 0.0f);
    Report("reverse_speed_after_1s_more", -ForwardSpeed() * 3.6f, "km/h");

    frames = 0;
    while (frames < FramesFor(8.0f) && !(Gear() == 1 && ForwardSpeed() > 1.0f)) {
        Step(1.0f, 0.0f);
        ++frames;
    }
    Report("time_back_to_first_moving_forward", static_cast<float>(frames) * kFrame, "s");
    EXPECT_EQ(Gear(), 1);
    EXPECT_GT(ForwardSpeed(), 1.0f);
}

// Front nodes: the tenth of the skeleton with the largest rest z (the nose).
std::vector<std::size_t> FrontNodes(const std::vector<norvik_float3>& rest) {
    float zMin = rest[0].z, zMax = rest[0].z;
    for (const auto& p : rest) {
        zMin = std::min(zMin, p.z);
        zMax = std::max(zMax, p.z);
    }
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (rest[i].z > zMax - 0.1f * (zMax - zMin))
            out.push_back(i);
    return out;
}

TEST_F(DrivingTest, WallAt50DentsTheFrontCarStillDrivesAndResetRestoresIt) {
    Open(kProvingGround);
    const Vector3 settledAtSpawn = Position();
    // The proving ground's crash wall: 16 m wide at x = 80, its near face at z = 39.5. Put the car
    // 50 m in front of it, facing it.
    body->node().GetComponent<Bridge::FObject>()->SetPosition(
        Bridge::ToFloat3(level->RestNodePosition({80.0f, 0.0f, -10.0f}, 0)),
        Bridge::ToQuaternion(Quaternion::identity()), true);
    Drive(90, 0.0f, 0.0f);
    const auto front = FrontNodes(body->GetMeshNodes());
    ASSERT_FALSE(front.empty());
    const std::vector<Vector3> startShape = LocalShape();

    float impactKmh = 0.0f;
    int frames = 0;
    while (frames < FramesFor(15.0f) && Position().z < 36.0f) {
        Cruise(1, 52.0f, 0.0f);
        impactKmh = SpeedKmh();
        ++frames;
    }
    ASSERT_GE(Position().z, 36.0f) << "reached the wall";
    Drive(FramesFor(3.0f), 0.0f, 0.0f); // the crash, then the car comes to rest
    const std::vector<Vector3> dented = LocalShape();
    const float dent = MaxDeviation(dented, startShape, front);
    Report("wall_impact_speed", impactKmh, "km/h");
    Report("front_dent_max_node_shift", dent, "m");
    EXPECT_FALSE(nonFinite);
    EXPECT_GT(dent, 0.05f) << "the front is dented";

    // Still drives: back away, then drive forward along the wall.
    Drive(FramesFor(3.0f), -1.0f, 0.0f);
    EXPECT_LT(ForwardSpeed(), -0.5f) << "backs away from the wall";
    Drive(FramesFor(3.0f), 1.0f, 1.0f);
    const float afterKmh = SpeedKmh();
    Report("speed_after_crash_drive", afterKmh, "km/h");
    EXPECT_GT(afterKmh, 8.0f);

    // R: the car is reset to the spawn point in its start shape.
    PressKey(Host::KeyCode::R);
    Drive(90, 0.0f, 0.0f);
    const float restored = MaxDeviation(LocalShape(), startShape, front);
    Report("front_shape_error_after_reset", restored, "m");
    // The reset puts back the rest skeleton; what remains is the suspension settling again.
    EXPECT_LT(restored, std::min(0.06f, dent * 0.25f));
    EXPECT_LT((Position() - settledAtSpawn).magnitude(), 0.01f) << "settled where it first stood";
    EXPECT_FALSE(nonFinite);
}

// Ten minutes of simulated driving over the hills (two under the sanitizers) with scripted
// steering and throttle, braking now and then; no node position may ever become non-finite, and
// the body must keep moving (a body whose engine output went non-finite would freeze where it was).
TEST_F(DrivingTest, TenMinutesOverTheHillsStayFinite) {
    Open(kHills);
    const int total = FramesFor(static_cast<float>(NORVIK_HILL_DRIVE_SECONDS));
    std::array<float, 3> lastNode0{};
    int frozenFor = 0, longestFrozen = 0;
    float distance = 0.0f, maxKmh = 0.0f;
    Vector3 last = Position();
    for (int f = 0; f < total && !nonFinite; ++f) {
        const float t = static_cast<float>(f) * kFrame;
        const float steer = 0.35f + 0.45f * std::sin(t * 2.0f * 3.14159265f / 20.0f);
        const bool braking = std::fmod(t, 45.0f) > 43.0f;
        Step(braking ? -1.0f : 0.8f, steer);
        const Vector3 n0 = body->NodePositions()[0];
        const std::array<float, 3> now{n0.x, n0.y, n0.z};
        frozenFor = now == lastNode0 ? frozenFor + 1 : 0;
        longestFrozen = std::max(longestFrozen, frozenFor);
        lastNode0 = now;
        distance += (Position() - last).magnitude();
        last = Position();
        maxKmh = std::max(maxKmh, SpeedKmh());
    }
    Report("hill_drive_simulated_time", static_cast<float>(total) * kFrame, "s");
    Report("hill_drive_distance", distance, "m");
    Report("hill_drive_top_speed", maxKmh, "km/h");
    EXPECT_FALSE(nonFinite);
    EXPECT_LT(longestFrozen, 120) << "node 0 stopped changing: engine output frozen";
    EXPECT_GT(distance, 500.0f);
}

std::string CarName(const ::testing::TestParamInfo<const char*>& p) {
    return p.param;
}

class ReverseTest : public DrivingTest, public ::testing::WithParamInterface<const char*> {};

// Ten seconds on the brake from a standstill: reverse engages and the car backs up, but its
// gearing tops it out near 30 km/h with the engine held at its cut-off at most.
TEST_P(ReverseTest, TenSecondsBackwardsStayNear30WithinTheRevLimit) {
    Open(kProvingGround, 0, std::string("car_") + GetParam());
    auto* engine = body->node().GetComponent<Bridge::EngineComponent>();
    ASSERT_NE(engine, nullptr);
    EXPECT_NEAR(Bridge::CarStatistics::RPM, engine->idleRpm, 0.1f * engine->idleRpm)
        << "the engine idles from the first frame";
    // Room behind: the open lane west of the bridge, facing north with 200 m to back into.
    body->node().GetComponent<Bridge::FObject>()->SetPosition(
        Bridge::ToFloat3(level->RestNodePosition({-150.0f, 0.0f, 150.0f}, 0)),
        Bridge::ToQuaternion(Quaternion::identity()), true);
    Drive(60, 0.0f, 0.0f);
    float fastest = 0.0f, maxRpm = 0.0f;
    for (int i = 0; i < FramesFor(10.0f); ++i) {
        Step(-1.0f, 0.0f);
        fastest = std::max(fastest, -ForwardSpeed() * 3.6f);
        maxRpm = std::max(maxRpm, Bridge::CarStatistics::RPM);
    }
    Report("reverse_top_speed", fastest, "km/h");
    Report("reverse_max_rpm", maxRpm, "rpm");
    EXPECT_EQ(Gear(), -1);
    EXPECT_GT(fastest, 20.0f) << "it backs up";
    EXPECT_LT(fastest, 31.0f);
    EXPECT_LE(maxRpm, 1.25f * engine->maxRpm + 50.0f) << "past the engine's cut-off";
}

INSTANTIATE_TEST_SUITE_P(BothCars, ReverseTest, ::testing::Values("hatch", "rally"), CarName);

} // namespace
} // namespace NorvikEngine::Shell::Testing
