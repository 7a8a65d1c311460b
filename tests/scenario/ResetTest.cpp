// The car reset after a crash: R puts every node of the car back where it stood when the car
// appeared on the spawn point, tyres on the ground, at rest, with the engine idling; Shift+R does
// that for every car of the track.
#include "norvik_fixtures/DrivingFixture.h"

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
        Sample();
        impactKmh = SpeedKmh();
    }
    ASSERT_GE(Position().z, 36.0f) << "reached the wall";
    for (int i = 0; i < FramesFor(2.0f); ++i) {
        Step(0.0f, 0.0f);
        Sample();
    }
    const float crashDent = Sample().deformation;
    Report("reset_crash_speed", impactKmh, "km/h");
    EXPECT_GT(impactKmh, 67.0f);
    EXPECT_GT(WorstNodeError(body->NodePositions(), spawned), 10.0f) << "the crash happened elsewhere";

    PressKey(Host::KeyCode::R); // the key's frame moves the car before its physics job and publishes it
    Sample();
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

    // It then stays there on its wheels, and the dent figure, which held the crash, reads the
    // restored body again (the same probe all along, as the telemetry keeps it).
    for (int i = 0; i < FramesFor(1.5f); ++i) {
        Step(0.0f, 0.0f);
        Sample();
    }
    EXPECT_LT((Position() - level->SpawnPosition).magnitude(), 0.05f);
    EXPECT_GT(Up().y, 0.99f);
    const float restoredDent = Sample().deformation;
    Report("reset_dent_before", crashDent * 100.0f, "cm");
    Report("reset_dent_after", restoredDent * 100.0f, "cm");
    EXPECT_GT(crashDent, 0.05f) << "the crash dented the body";
    EXPECT_LT(restoredDent, 0.01f) << "the reset car reads as undented";
}

TEST_F(DrivingTest, ResetAllAfterAPileUpPutsEveryCarBackWithin1cmAndUndented) {
    // Each car's request waits for the running physics job and starts another, so the cars are put
    // back a few jobs apart: poses are compared once every car has settled on its wheels.
    constexpr int kSettle = 90;
    Open("crash_yard", kSettle);
    const auto cars = Host::SceneManager::FindObjectsOfType<Bridge::SoftBodyComponent>();
    ASSERT_GE(cars.size(), 3u) << "the player's car and parked cars";
    std::vector<std::vector<Vector3>> spawned;
    std::vector<std::unique_ptr<Telemetry::CarProbe>> probes;
    for (const auto* car : cars) {
        spawned.push_back(car->NodePositions());
        probes.push_back(Telemetry::CarProbe::Find(*car));
        ASSERT_NE(probes.back(), nullptr);
    }

    // What the dent figure reads on cars that never hit anything (the lattice sags on its wheels).
    float restingDent = 0.0f;
    for (int i = 0; i < 2 * Telemetry::CarStateTracker::kPermanentFrames; ++i) {
        Step(0.0f, 0.0f);
        for (auto& p : probes)
            restingDent =
                std::max(restingDent, p->Sample(Telemetry::CarProbe::SimulatedFrameTime(1.0f)).deformation);
    }

    // From the south wall straight into the flank of the car parked across the start straight.
    body->node().GetComponent<Bridge::FObject>()->SetPosition(
        Bridge::ToFloat3(level->RestNodePosition({0.0f, 0.0f, -64.0f}, 0)),
        Bridge::ToQuaternion(Quaternion::identity()), true);
    Drive(30, 0.0f, 0.0f);
    float worstDent = 0.0f, worstShift = 0.0f;
    const auto sampleAll = [&] {
        for (std::size_t c = 0; c < cars.size(); ++c)
            if (cars[c] != body)
                worstDent = std::max(
                    worstDent, probes[c]->Sample(Telemetry::CarProbe::SimulatedFrameTime(1.0f)).deformation);
    };
    for (int i = 0; i < FramesFor(10.0f); ++i) {
        Cruise(1, 52.0f, 0.0f);
        sampleAll();
    }
    for (int i = 0; i < FramesFor(2.0f); ++i) {
        Step(-0.45f, 0.0f);
        sampleAll();
    }
    for (std::size_t c = 0; c < cars.size(); ++c)
        if (cars[c] != body)
            worstShift = std::max(worstShift, WorstNodeError(cars[c]->NodePositions(), spawned[c]));
    Report("reset_all_pile_up_struck_dent", worstDent * 100.0f, "cm");
    Report("reset_all_pile_up_struck_shift", worstShift, "m");
    ASSERT_GT(worstDent, 0.012f) << "a parked car was dented";
    ASSERT_GT(worstShift, 0.3f) << "a parked car was pushed";

    // R alone puts back the player's car only.
    PressKey(Host::KeyCode::R);
    float stillShifted = 0.0f;
    for (std::size_t c = 0; c < cars.size(); ++c)
        if (cars[c] != body)
            stillShifted = std::max(stillShifted, WorstNodeError(cars[c]->NodePositions(), spawned[c]));
    EXPECT_GT(stillShifted, 0.3f) << "the player's reset leaves the other cars where they are";
    Step(0.0f, 0.0f); // R up for a frame, so that it goes down again

    Host::Input::FeedKey(Host::KeyCode::LeftShift, true);
    PressKey(Host::KeyCode::R);
    Host::Input::FeedKey(Host::KeyCode::LeftShift, false);
    Drive(kSettle, 0.0f, 0.0f);
    float worstError = 0.0f;
    for (std::size_t c = 0; c < cars.size(); ++c) {
        const float error = WorstNodeError(cars[c]->NodePositions(), spawned[c]);
        worstError = std::max(worstError, error);
        EXPECT_LT(error, 0.01f) << cars[c]->node().name() << " is back where it appeared";
        EXPECT_TRUE(cars[c]->BrokenEdges().empty()) << cars[c]->node().name();
    }
    Report("reset_all_node_error", worstError * 100.0f, "cm");

    // Undented: the probes that measured the crash find no more permanent displacement than
    // before it once the restored bodies have held their shape.
    float dentAfter = 0.0f;
    for (int i = 0; i < 2 * Telemetry::CarStateTracker::kPermanentFrames; ++i) {
        Step(0.0f, 0.0f);
        for (auto& p : probes)
            dentAfter =
                std::max(dentAfter, p->Sample(Telemetry::CarProbe::SimulatedFrameTime(1.0f)).deformation);
    }
    Report("reset_all_dent_resting", restingDent * 100.0f, "cm");
    Report("reset_all_dent_after", dentAfter * 100.0f, "cm");
    EXPECT_LT(dentAfter, restingDent + 0.001f);
    EXPECT_FALSE(nonFinite);
}

} // namespace
} // namespace NorvikEngine::Shell::Testing
