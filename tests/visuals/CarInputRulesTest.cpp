/*
 * Checks that held buttons ease the steering towards a target while axes set it directly, and that
 * throttle and brake follow at once either way.
 */
#include "visuals/CarInputRules.h"

#include <gtest/gtest.h>

using namespace NorvikEngine::Visuals;

namespace {
constexpr float kDt = 0.0165f, kSpeed = 5.0f, kSens = 0.5f;
const float kStep = kDt * kSpeed * kSens; // fraction of the remaining distance per frame
} // namespace

// The first step gives -0.04125; the second adds 0.04125 of the remaining 0.95875, making about
// -0.0808. Without the snap to zero, the first step to the right would still end at about -0.036.
TEST(CarInputRules, LeftWinsWhileBothHeldAndSwitchingSidesSnapsToZeroFirst) {
    CarInputState s;
    UpdateFromButtons(s, {false, false, true, false}, kDt, kSpeed, kSens);
    EXPECT_FLOAT_EQ(s.Steering, -kStep);
    UpdateFromButtons(s, {false, false, true, true}, kDt, kSpeed, kSens);
    EXPECT_LT(s.Steering, -kStep); // still going left
    EXPECT_EQ(s.steeringTarget, -1.0f);

    UpdateFromButtons(s, {false, false, false, true}, kDt, kSpeed, kSens);
    EXPECT_FLOAT_EQ(s.Steering, kStep); // from 0, not from the left value
    EXPECT_EQ(s.steeringTarget, 1.0f);

    UpdateFromButtons(s, {true, false, false, false}, kDt, kSpeed, kSens);
    EXPECT_EQ(s.Steering, 0.0f); // released: centred at once
    EXPECT_EQ(s.steeringTarget, 0.0f);
    EXPECT_EQ(s.Throttle, 1.0f);
    EXPECT_EQ(s.Brake, 0.0f);
}

// The fraction 1 · 5 · 0.5 = 2.5 has to be capped at 1, or the steering would overshoot to 2.5.
TEST(CarInputRules, LongFrameReachesTargetInOneStep) {
    CarInputState s;
    UpdateFromButtons(s, {false, true, false, true}, 1.0f, kSpeed, kSens);
    EXPECT_EQ(s.Steering, 1.0f);
    EXPECT_EQ(s.Brake, 1.0f);
}

TEST(CarInputRules, AxesSplitVerticalIntoThrottleAndBrake) {
    struct Case {
        float vertical, horizontal, throttle, brake;
    };
    for (Case c :
         {Case{-0.4f, 0.3f, 0.0f, 0.4f}, Case{0.7f, -1.0f, 0.7f, 0.0f}, Case{0.0f, 0.0f, 0.0f, 0.0f}}) {
        // Starts from non-zero values, so a field the call failed to overwrite would show.
        CarInputState s{0.5f, 0.5f, 0.0f, 0.0f};
        UpdateFromAxes(s, c.vertical, c.horizontal);
        EXPECT_EQ(s.Throttle, c.throttle);
        EXPECT_EQ(s.Brake, c.brake);
        EXPECT_EQ(s.Steering, c.horizontal);
    }
}
