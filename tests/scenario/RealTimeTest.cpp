// The game keeps real time on a slow machine: the same seconds of throttle give the same speed
// whether the display manages 60, 30 or 20 frames per second, with and without slow motion. The
// frame times are given to the loop (as a slow machine would measure them), not timed.
#include "norvik_fixtures/DrivingFixture.h"

#include "bridge/FWorld.h"

#include <cmath>

namespace NorvikEngine::Shell::Testing {
namespace {

class RealTimeTest : public DrivingTest {
protected:
    /// Speed after `seconds` of real time at full throttle, at `fps` host frames per second.
    float SpeedAfter(float fps, float seconds, float timeScale) {
        hostFrameTime = 1.0f / fps;
        Open("proving_ground", static_cast<int>(std::lround(1.5f * fps)));
        Bridge::FWorld::SetTimeScale(timeScale);
        Drive(static_cast<int>(std::lround(seconds * fps)), 1.0f, 0.0f);
        const float speed = SpeedKmh();
        Bridge::FWorld::SetTimeScale(1.0f);
        TearDown();
        body = nullptr; // went with the track
        return speed;
    }
};

TEST_F(RealTimeTest, ThrottleTimeGivesTheSameSpeedAtThirtyAndTwentyFps) {
    const struct {
        float timeScale, seconds;
    } modes[] = {{1.0f, 4.0f}, {0.1f, 25.0f}}; // slow motion: 25 s of real time are 2.5 s of driving
    for (const auto& m : modes) {
        SCOPED_TRACE(m.timeScale);
        const float reference = SpeedAfter(60.0f, m.seconds, m.timeScale);
        ASSERT_GT(reference, 10.0f);
        for (float fps : {30.0f, 20.0f}) {
            SCOPED_TRACE(fps);
            const float speed = SpeedAfter(fps, m.seconds, m.timeScale);
            EXPECT_NEAR(speed, reference, 0.05f * reference);
            const std::string what = "speed_ratio_" + std::to_string(static_cast<int>(fps)) + "fps_vs_60fps" +
                                     (m.timeScale < 1.0f ? "_slow_motion" : "");
            Report(what.c_str(), speed / reference, "");
        }
    }
}

} // namespace
} // namespace NorvikEngine::Shell::Testing
