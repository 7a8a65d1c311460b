// Handling at and beyond the grip limit on flat asphalt: a step of steering at speed must make the
// car slide or run wide, never lift it onto its side. Each case runs the car up to its speed on
// the proving ground's open west half, holds the steering for a few seconds, coasting or on full
// throttle, and records how far the car's up axis leans over and how hard it corners.
#include "norvik_fixtures/DrivingFixture.h"

#include "shell/DemoDrive.h"

#include "host/core/Time.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace NorvikEngine::Shell::Testing {
namespace {

int FramesFor(float seconds) {
    return static_cast<int>(std::ceil(seconds / Bridge::FWorld::kFrameTime));
}

struct StepSteerCase {
    const char* car;
    float kmh;
    float steering;
    bool throttle;
};

std::string CaseName(const ::testing::TestParamInfo<StepSteerCase>& info) {
    const StepSteerCase& c = info.param;
    return std::string(c.car) + "_" + std::to_string(static_cast<int>(c.kmh)) + "kmh_steer" +
           std::to_string(static_cast<int>(c.steering * 100)) + (c.throttle ? "_throttle" : "_coast");
}

class StepSteerTest : public DrivingTest, public ::testing::WithParamInterface<StepSteerCase> {
protected:
    /// Drives north up a lane at x = -150 (nothing stands west of the bridge) until `kmh`; when
    /// the lane runs out the car is carried back to its south end, and onto the lane's line, with
    /// its motion unchanged.
    void RunUpTo(float kmh) {
        MoveBy({-150.0f - Position().x, 0.0f, -185.0f - Position().z}, true);
        Drive(60, 0.0f, 0.0f);
        for (int i = 0; i < FramesFor(40.0f) && SpeedKmh() < kmh; ++i) {
            Step(1.0f, 0.0f);
            if (Position().z > 100.0f)
                MoveBy({-150.0f - Position().x, 0.0f, -285.0f}, false);
        }
        if (Position().z > -60.0f)
            MoveBy({-150.0f - Position().x, 0.0f, -185.0f - Position().z}, false);
    }
    void MoveBy(Vector3 delta, bool reset) {
        const Vector3 target = body->NodePositions()[0] + delta;
        body->node().GetComponent<Bridge::FObject>()->SetPosition(
            Bridge::ToFloat3(target), Bridge::ToQuaternion(Quaternion::identity()), reset);
        Step(reset ? 0.0f : 1.0f, 0.0f);
    }
};

TEST_P(StepSteerTest, UpAxisStaysAboveHalfWhileTheCarSlidesOrRunsWide) {
    const StepSteerCase& c = GetParam();
    Open("proving_ground", 0, std::string("car_") + c.car); // the run-up settles the car itself
    RunUpTo(c.kmh);
    ASSERT_GE(SpeedKmh(), c.kmh - 1.0f) << "run-up";

    // The roof axis' vertical component as the telemetry writes it, over the steering and a second
    // after it; the lateral acceleration is the velocity's turn rate (square to the path, so a
    // spinning car's yaw does not count), averaged over quarter seconds.
    float minUp = 1.0f, peakLateralG = 0.0f;
    Vector3 last = body->GetVelocity(), turn{};
    for (int i = 0; i < FramesFor(4.0f); ++i) {
        const bool steering = i < FramesFor(3.0f);
        Step(steering && c.throttle ? 1.0f : 0.0f, steering ? c.steering : 0.0f);
        minUp = std::min(minUp, Sample().upY);
        const Vector3 v = body->GetVelocity();
        const Vector3 across = Vector3::Cross(Vector3::up(), Vector3{v.x, 0.0f, v.z}).normalized();
        turn = turn + across * (Vector3::Dot(v - last, across) / kFrame);
        last = v;
        if (i % 15 == 14) {
            peakLateralG = std::max(peakLateralG, turn.magnitude() / 15.0f / 9.8f);
            turn = {};
        }
    }
    Report("step_steer_min_up", minUp, "");
    Report("step_steer_peak_lateral", peakLateralG, "g");
    EXPECT_FALSE(nonFinite);
    EXPECT_GE(minUp, 0.5f) << "the car lifted onto its side";
}

std::vector<StepSteerCase> StepSteerTable() {
    std::vector<StepSteerCase> out;
    for (const char* car : {"hatch", "rally"})
        for (float kmh : {30.0f, 60.0f, 90.0f, 120.0f})
            for (float steering : {0.25f, 0.5f, 1.0f})
                for (bool throttle : {false, true})
                    out.push_back({car, kmh, steering, throttle});
    // Close to each car's top speed (about 137 and 184 km/h): a nudge on throttle and full lock
    // coasting.
    for (const auto& [car, kmh] : {std::pair{"hatch", 130.0f}, std::pair{"rally", 160.0f}}) {
        out.push_back({car, kmh, 0.25f, true});
        out.push_back({car, kmh, 1.0f, false});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(FlatAsphalt, StepSteerTest, ::testing::ValuesIn(StepSteerTable()), CaseName);

class DemoDriveTest : public DrivingTest, public ::testing::WithParamInterface<const char*> {};

// The scripted demo (full throttle, a long bend on throttle, braking into reverse) from start to
// end, frame for frame as `--headless --demo` drives it.
TEST_P(DemoDriveTest, StaysUprightFromStartToEnd) {
    Open("proving_ground", 0, std::string("car_") + GetParam());
    const auto script = DemoScript();
    float minUp = 1.0f;
    for (const DemoLeg& leg : script)
        while (Host::Time::time() < leg.until) {
            Step(leg.vertical, leg.horizontal);
            minUp = std::min(minUp, Up().y);
        }
    Report("demo_min_up", minUp, "");
    EXPECT_FALSE(nonFinite);
    EXPECT_GE(minUp, 0.9f) << "the car tipped during the demo";
}

std::string CarName(const ::testing::TestParamInfo<const char*>& p) {
    return p.param;
}

INSTANTIATE_TEST_SUITE_P(BothCars, DemoDriveTest, ::testing::Values("hatch", "rally"), CarName);

} // namespace
} // namespace NorvikEngine::Shell::Testing
