#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/Application.h"
#include "app/Constants.h"

namespace {

TEST(StepCount, FixedFrameModeTruncatesScaleTimes33) {
    struct Case {
        float scale;
        int steps;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1.0f, 33},
        {0.5f, 16},
        {0.1f, 3},
        {0.02f, 0},
        {1.0f / 33.0f, 1},
        {0.0303f, 0},
        {2.0f, 66},
        {0.0f, 0},
        // Unclamped scales: a negative one gives a negative count (no steps are run), and values
        // that do not fit an int neither wrap nor reach the undefined float-to-int conversion.
        {-1.0f, -33},
        {nan, 0},
        {1e30f, std::numeric_limits<int>::max()},
    };
    App::Application app;
    for (const auto& c : cases) {
        app.timeScale = c.scale;
        EXPECT_EQ(app.ComputeStepCount(), c.steps) << "scale " << c.scale;
    }
}

TEST(StepCount, AccumulatedModeFollowsFrameTime) {
    App::Application app;
    app.fixedFrameMode = false;

    app.frameTime = 0.0f;
    EXPECT_EQ(app.ComputeStepCount(), 0);

    // The game's fixed frame at scale 1: every job runs 33 steps and the single-precision
    // remainder stays within a few billionths of a second of zero.
    app.frameTime = 0.0165f;
    for (int job = 0; job < 10000; ++job) {
        ASSERT_EQ(app.ComputeStepCount(), 33) << "job " << job;
        ASSERT_LT(std::fabs(app.timeAccumulator), 1e-8f) << "job " << job;
    }

    // A frame too short for one step runs nothing and drops its own time.
    app.timeAccumulator = 0.0002f;
    app.frameTime = 0.0002f;
    EXPECT_EQ(app.ComputeStepCount(), 0);
    EXPECT_EQ(app.timeAccumulator, 0.0002f);

    app.frameTime = 0.0004f;
    EXPECT_EQ(app.ComputeStepCount(), 1);
    EXPECT_NEAR(app.timeAccumulator, 0.0001f, 1e-9f);

    app.timeScale = 0.5f;
    app.timeAccumulator = 0.0f;
    app.frameTime = 0.0165f;
    EXPECT_EQ(app.ComputeStepCount(), 16);
    EXPECT_NEAR(app.timeAccumulator, 0.00025f, 1e-9f);
}

TEST(StepCount, OneFrameIsThe33StepsOfTheFixedStep) {
    EXPECT_EQ(NorvikEngine::PHYSICS_STEP, 0.0005f);
    EXPECT_EQ(NorvikEngine::STEPS_PER_FRAME, 33);
}

} // namespace
