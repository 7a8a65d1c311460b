// The car reset after a crash: R puts every node of the car back where it stood when the car
// appeared on the spawn point, tyres on the ground, at rest, with the engine idling.
#include "DrivingFixture.h"

#include <algorithm>
#include <cmath>

namespace NorvikEngine::Shell::Testing {
namespace {

int FramesFor(float seconds) {
    return static_cast<int>(std::ceil(seconds / Bridge::FWorld::kFrameTime));
}

float WorstNodeError(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    float worst = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, (a[i] - b[i]).magnitude());
    return worst;
}

TEST_F(DrivingTest, ResetAfterA70CrashPutsEveryNodeWithin1cmOfTheSpawnPose) {
    Open("proving_ground", 0);
    // The car as it first appears: its rest shape standing on the spawn point, one frame on.
    const std::vector<Vector3> spawned = body->NodePositions();
    std::vector<Vector3> rest;
    float lowest = 1e9f;
    for (std::size_t i = 0; i < spawned.size(); ++i) {
        rest.push_back(level->RestNodePosition(level->SpawnPosition, i));
        lowest = std::min(lowest, rest.back().y);
    }
    EXPECT_NEAR(lowest, 0.0f, 0.01f) << "the spawn pose stands the tyres on the flat ground";
    EXPECT_LT(WorstNodeError(spawned, rest), 0.015f) << "the first frame only settles the tyres";

    // The crash wall's lane: 100 m of run-up, then the wall at 70 km/h.
    body->node().GetComponent<Bridge::FObject>()->SetPosition(
        Bridge::ToFloat3(level->RestNodePosition({80.0f, 0.0f, -60.0f}, 0)),
        Bridge::ToQuaternion(Quaternion::identity()), true);
    Drive(30, 0.0f, 0.0f);
    float impactKmh = 0.0f;
    for (int i = 0; i < FramesFor(15.0f) && Position().z < 36.0f; ++i) {
        Cruise(1, 72.0f, 0.0f);
        impactKmh = SpeedKmh();
    }
    ASSERT_GE(Position().z, 36.0f) << "reached the wall";
    Drive(FramesFor(2.0f), 0.0f, 0.0f);
    Report("reset_crash_speed", impactKmh, "km/h");
    EXPECT_GT(impactKmh, 67.0f);
    EXPECT_GT(WorstNodeError(body->NodePositions(), spawned), 10.0f) << "the crash happened elsewhere";

    PressKey(Host::KeyCode::R);
    Step(0.0f, 0.0f); // the reset's positions are published in the frame after the key
    const float error = WorstNodeError(body->NodePositions(), spawned);
    Report("reset_node_error", error * 100.0f, "cm");
    Report("reset_node_error_from_rest_shape", WorstNodeError(body->NodePositions(), rest) * 100.0f, "cm");
    Report("reset_speed", SpeedKmh(), "km/h");
    Report("reset_rpm", Bridge::CarStatistics::RPM, "rpm");
    EXPECT_LT(error, 0.01f);
    EXPECT_LT(SpeedKmh(), 1.0f);
    auto* engine = body->node().GetComponent<Bridge::EngineComponent>();
    ASSERT_NE(engine, nullptr);
    EXPECT_NEAR(Bridge::CarStatistics::RPM, engine->idleRpm, 0.1f * engine->idleRpm) << "idling";
    EXPECT_FALSE(nonFinite);

    // It then stays there on its wheels.
    Drive(FramesFor(1.5f), 0.0f, 0.0f);
    EXPECT_LT((Position() - level->SpawnPosition).magnitude(), 0.05f);
    EXPECT_GT(Up().y, 0.99f);
}

} // namespace
} // namespace NorvikEngine::Shell::Testing
