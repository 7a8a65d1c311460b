// The world's frame pacing: simulated time against real time for steady and uneven frame rates,
// driven by given frame times (no clock).
#include "bridge/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using NorvikEngine::Bridge::FramePacer;

namespace {

/// Simulated seconds (at time scale 1) for `seconds` of real time in frames of `frameTime`.
double Simulated(FramePacer& pacer, double seconds, float frameTime) {
    double simulated = 0.0;
    for (double t = 0.0; t < seconds - 1e-9; t += frameTime)
        simulated += pacer.WorldFramesFor(frameTime) * FramePacer::kWorldFrame;
    return simulated;
}

TEST(FramePacer, OnTimeFramesGetExactlyOneWorldFrame) {
    // A 60 Hz display, the headless loop's step and a jittery frame just under the limit: the
    // simulation follows the frames as it always did (0.0165 s each), nothing is owed.
    FramePacer pacer;
    for (float dt : {1.0f / 60.0f, 0.0165f, 0.0175f, 0.001f, 0.0f}) {
        EXPECT_EQ(pacer.WorldFramesFor(dt), 1) << dt;
        EXPECT_EQ(pacer.lag(), 0.0f);
    }
}

TEST(FramePacer, SlowFrameRatesKeepRealTimeWithinFivePercent) {
    const struct {
        float fps;
        double expectedRatio; ///< simulated / real time
    } cases[] = {
        {30.0f, 1.0},
        {45.0f, 1.0},
        {24.0f, 1.0},
        {20.0f, 1.0},
        {14.0f, 1.0},
        {11.0f, 1.0},
        // Below the cap's 10 fps the game slows down rather than spiralling: 6 × 0.0165 per frame.
        {8.0f, 6 * 0.0165 * 8.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        FramePacer pacer;
        const double ratio = Simulated(pacer, 60.0, 1.0f / c.fps) / 60.0;
        EXPECT_NEAR(ratio, c.expectedRatio, 0.05 * c.expectedRatio);
        EXPECT_LE(pacer.lag(), FramePacer::kWorldFrame);
    }
}

TEST(FramePacer, UnevenFramesArePaidBackWithoutStoringAStall) {
    FramePacer pacer;
    // Alternating 16 ms and 50 ms frames (a stutter every other frame): real time is kept.
    double real = 0.0, simulated = 0.0;
    for (int i = 0; i < 600; ++i) {
        const float dt = i % 2 ? 0.050f : 0.016f;
        real += dt;
        simulated += pacer.WorldFramesFor(dt) * FramePacer::kWorldFrame;
    }
    // On-time frames forgive what is left over, so at most one world frame per stutter is lost.
    EXPECT_GT(simulated / real, 0.8);
    EXPECT_LE(simulated / real, 1.0);
    // A one-second stall is capped, and the next on-time frame is one world frame again.
    EXPECT_EQ(pacer.WorldFramesFor(1.0f), FramePacer::kMaxWorldFrames);
    EXPECT_LE(pacer.lag(), FramePacer::kWorldFrame);
    EXPECT_EQ(pacer.WorldFramesFor(1.0f / 60.0f), 1);
}

} // namespace
