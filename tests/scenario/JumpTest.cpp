// The proving ground's jump ramp at speed: the landing may dent the body, but the suspension and
// steering come down as they went up (toe and camber of every wheel within a degree) and the car
// runs straight on afterwards with the wheel straight.
#include "norvik_fixtures/DrivingFixture.h"

#include <algorithm>
#include <cmath>

namespace NorvikEngine::Shell::Testing {
namespace {

int FramesFor(float seconds) {
    return static_cast<int>(std::ceil(seconds / Bridge::FWorld::kFrameTime));
}

class JumpTest : public DrivingTest, public ::testing::WithParamInterface<float> {
protected:
    /// Toe and camber of every wheel, degrees, averaged over `frames` frames of straight cruising.
    std::vector<std::pair<float, float>> Geometry(int frames, float kmh) {
        std::vector<std::pair<float, float>> sum;
        for (int f = 0; f < frames; ++f) {
            Cruise(1, kmh, 0.0f);
            const Telemetry::CarSample s = Sample();
            sum.resize(s.wheels.size());
            for (std::size_t w = 0; w < s.wheels.size(); ++w) {
                sum[w].first += s.wheels[w].toe / static_cast<float>(frames);
                sum[w].second += s.wheels[w].camber / static_cast<float>(frames);
            }
        }
        return sum;
    }
};

TEST_P(JumpTest, LandingLeavesToeAndCamberAndTheCarRunsStraight) {
    const float kmh = GetParam();
    Open("proving_ground");
    // Run up along the open lane, then carry the car, moving, onto the ramp's line (x = 40; the
    // ramp rises 2.2 m over 14 m from z = 20) 40 m short of it.
    AccelerateTo(40.0f, FramesFor(10.0f));
    Cruise(FramesFor(1.0f), 40.0f, 0.0f);
    const std::vector<std::pair<float, float>> before = Geometry(FramesFor(1.0f), 40.0f);
    AccelerateTo(kmh, FramesFor(20.0f));
    const Vector3 n0 = body->NodePositions()[0];
    body->node().GetComponent<Bridge::FObject>()->SetPosition(
        Bridge::ToFloat3(n0 + Vector3{40.0f - Position().x, 0.0f, -20.0f - Position().z}),
        Bridge::ToQuaternion(Quaternion::identity()), false);
    float top = 0.0f, rampTopKmh = 0.0f;
    for (int i = 0; i < FramesFor(8.0f) && (Position().z < 20.0f || Position().y > 0.3f || top < 1.0f); ++i) {
        Cruise(1, kmh, 0.0f);
        if (Position().z < 34.0f)
            rampTopKmh = SpeedKmh();
        top = std::max(top, Position().y);
    }
    ASSERT_GT(top, 1.0f) << "went over the ramp";
    Cruise(FramesFor(2.0f), 40.0f, 0.0f); // landed; let the suspension settle
    const float yawBefore = Sample().yaw;
    const std::vector<std::pair<float, float>> after = Geometry(FramesFor(3.0f), 40.0f);
    const float drift = std::fabs(Sample().yaw - yawBefore);

    Report("jump_speed_leaving_the_ramp", rampTopKmh, "km/h");
    Report("jump_height", top, "m");
    Report("jump_heading_drift_3s", drift, "deg");
    ASSERT_EQ(after.size(), before.size());
    ASSERT_EQ(before.size(), 4u);
    float worstToe = 0.0f, worstCamber = 0.0f;
    for (std::size_t w = 0; w < before.size(); ++w) {
        worstToe = std::max(worstToe, std::fabs(after[w].first - before[w].first));
        worstCamber = std::max(worstCamber, std::fabs(after[w].second - before[w].second));
    }
    Report("jump_toe_change", worstToe, "deg");
    Report("jump_camber_change", worstCamber, "deg");
    EXPECT_LT(worstToe, 1.0f);
    EXPECT_LT(worstCamber, 1.0f);
    EXPECT_LT(drift, 5.0f) << "the car steers itself with the wheel straight";
    EXPECT_GT(Sample().upY, 0.9f) << "on its wheels";
    EXPECT_FALSE(nonFinite);
}

INSTANTIATE_TEST_SUITE_P(RampJump, JumpTest, ::testing::Values(60.0f, 80.0f),
                         [](const ::testing::TestParamInfo<float>& p) {
                             return std::to_string(static_cast<int>(p.param)) + "kmh";
                         });

} // namespace
} // namespace NorvikEngine::Shell::Testing
