// The live telemetry overlay on a track: it samples the player's car in every world frame whether
// shown or not, its ring holds ten seconds, acceleration, braking and anti-lock show in what it
// keeps, and T shows the charts with exactly the kept values and stores the choice.
#include "norvik_fixtures/DrivingFixture.h"

#include "shell/TelemetryOverlay.h"

#include <algorithm>

namespace NorvikEngine::Shell::Testing {
namespace {

using History = Telemetry::TelemetryHistory;

TEST_F(DrivingTest, TelemetryOverlayKeepsTheLastTenSecondsAndShowsThemOnT) {
    Open("proving_ground", 30);
    auto* overlay = Host::SceneManager::FindObjectOfType<TelemetryOverlay>();
    ASSERT_NE(overlay, nullptr) << "the HUD builds the overlay";
    EXPECT_FALSE(overlay->shown()) << "hidden until asked for";
    EXPECT_FALSE(overlay->chart(TelemetryOverlay::Speed)->node().activeInHierarchy());
    const std::size_t settled = overlay->history().size();
    EXPECT_GE(settled, 30u) << "sampled while hidden, one entry per world frame";

    // Full throttle, then a hard stop from speed.
    float peakLongG = 0.0f;
    for (int i = 0; i < 300; ++i) {
        Step(1.0f, 0.0f);
        peakLongG = std::max(peakLongG, overlay->history().Newest().longitudinalG);
    }
    EXPECT_NEAR(overlay->history().Newest().speedKmh, SpeedKmh(), 1.0f);
    EXPECT_EQ(overlay->history().Newest().gear, Gear());
    EXPECT_GT(peakLongG, 0.15f) << "accelerating reads as positive longitudinal g";
    ASSERT_GT(SpeedKmh(), 65.0f);
    float lowestLongG = 0.0f;
    bool antiLock = false;
    for (int i = 0; i < 120; ++i) {
        Step(-1.0f, 0.0f);
        lowestLongG = std::min(lowestLongG, overlay->history().Newest().longitudinalG);
        antiLock = antiLock || overlay->history().Newest().antiLock;
    }
    EXPECT_LT(lowestLongG, -0.4f) << "braking reads as negative longitudinal g";
    EXPECT_TRUE(antiLock) << "full braking from speed brings in the anti-lock";

    PressKey(Host::KeyCode::T);
    EXPECT_TRUE(overlay->shown());
    EXPECT_TRUE(TelemetryOverlay::IsStoredShown());
    const Host::LineGraph* speed = overlay->chart(TelemetryOverlay::Speed);
    ASSERT_TRUE(speed->node().activeInHierarchy());
    const History& history = overlay->history();
    ASSERT_EQ(speed->count, history.size());
    for (std::size_t i = 0; i < history.size(); ++i) {
        ASSERT_EQ(speed->series[0].values[i], history[i].speedKmh) << i;
        ASSERT_EQ(overlay->chart(TelemetryOverlay::Slip)->bands[1].on[i] != 0, history[i].antiLock) << i;
    }
    EXPECT_GE(speed->series[0].maxValue,
              *std::max_element(speed->series[0].values.begin(),
                                speed->series[0].values.begin() + static_cast<std::ptrdiff_t>(speed->count)))
        << "the range holds the line";

    // Ten seconds on the ring holds just that much: the oldest entries are the ones let go.
    Drive(static_cast<int>(History::kSeconds * 60.0f), 0.0f, 0.0f);
    EXPECT_EQ(history.size(), History::kCapacity);
    EXPECT_NEAR(history.Newest().speedKmh, SpeedKmh(), 1.0f);

    PressKey(Host::KeyCode::T);
    EXPECT_FALSE(overlay->shown());
    EXPECT_FALSE(TelemetryOverlay::IsStoredShown());
    EXPECT_FALSE(speed->node().activeInHierarchy());
}

} // namespace
} // namespace NorvikEngine::Shell::Testing
