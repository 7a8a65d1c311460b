/*
 * Checks the traffic driver's free functions in two groups. The geometry functions find points on,
 * beside and nearest to a closed line, using a square whose distances can be worked out by hand.
 * The driving functions turn a heading error, a gap and a wanted speed into steering, throttle and
 * brake. Nothing here needs a scene or a frame, as each result depends on the arguments alone.
 */
#include "visuals/TrafficRules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace NorvikEngine::Visuals;
using NorvikEngine::Host::Vector2;

namespace {

/// A 40 m square driven anticlockwise seen from above (+x then +z), points every 10 m.
std::vector<Vector2> Square() {
    // Each loop stops one step short of the next corner, so no point is doubled. Indices 0, 4, 8
    // and 12 are the corners, and the last 10 m, from point 15 back to point 0, exist only by
    // wrapping.
    std::vector<Vector2> line;
    for (int i = 0; i < 4; ++i)
        line.push_back({10.0f * i, 0});
    for (int i = 0; i < 4; ++i)
        line.push_back({40, 10.0f * i});
    for (int i = 0; i < 4; ++i)
        line.push_back({40 - 10.0f * i, 40});
    for (int i = 0; i < 4; ++i)
        line.push_back({0, 40 - 10.0f * i});
    return line;
}

} // namespace

TEST(TrafficRules, AimPointWalksTheClosedLineAndWrapsPastItsEnd) {
    const auto line = Square();
    const struct {
        std::size_t from;
        float distance;
        Vector2 expected;
    } cases[] = {{0, 0, {0, 0}}, {0, 25, {25, 0}}, {2, 25, {40, 5}}, {15, 15, {5, 0}}, {0, 160, {0, 0}}};
    for (const auto& c : cases) {
        // From point 2 at (20, 0), 25 m is 20 m to the corner and 5 m up the next side: (40, 5).
        // From point 15 at (0, 10), 10 m reach the origin and 5 m remain: (5, 0).
        const Vector2 p = PointAlong(line, c.from, c.distance);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.from << " + " << c.distance;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.from << " + " << c.distance;
    }
    // Going round a stopped car: to the left of the way the line runs.
    const struct {
        std::size_t from;
        float distance;
        Vector2 expected;
    } beside[] = {{0, 25, {25, 3}}, {4, 5, {37, 5}}, {8, 15, {25, 37}}};
    for (const auto& c : beside) {
        // Left is the inside of this square: +z on the first side, −x on the second, −z on the
        // third. Point 8 plus 15 m is (25, 40), moved 3 m to (25, 37).
        const Vector2 p = PointBeside(line, c.from, c.distance, 3.0f);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.from << " + " << c.distance;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.from << " + " << c.distance;
    }
    // Point 6 is (40, 20) and point 13 is (0, 30).
    EXPECT_EQ(NearestPoint(line, {41, 19}, 0), 6u);
    EXPECT_EQ(NearestPoint(line, {-1, 31}, 6), 13u);
}

TEST(TrafficRules, HeadingErrorCountsRightTurnsPositiveAsTheSteeringDoes) {
    // Facing +z (heading 0), +x lies to the right.
    EXPECT_NEAR(HeadingError({0, 1}, {1, 1}), 0.7853982f, 1e-5f);
    EXPECT_NEAR(HeadingError({0, 1}, {-1, 1}), -0.7853982f, 1e-5f);
    // Vectors of different length but equal direction give no error, so callers need not normalise
    // them.
    EXPECT_NEAR(HeadingError({0, 2}, {0, 5}), 0.0f, 1e-6f);
    const DriverTuning tuning{.cruiseSpeed = 15.0f};
    DriverView view;
    view.forward = {0, 1};
    view.forwardSpeed = 15.0f;
    EXPECT_GT(Drive(tuning, view, {3, 10}, 15.0f).Steering, 0.0f) << "aim to the right steers right";
    EXPECT_FLOAT_EQ(Drive(tuning, view, {-30, 1}, 15.0f).Steering, -1.0f) << "far off to the left: full lock";
}

TEST(TrafficRules, SlowsBehindACarAheadAndStopsWithoutSelectingReverse) {
    const DriverTuning tuning{.cruiseSpeed = 14.0f};
    // The huge gap stands for an empty road.
    EXPECT_FLOAT_EQ(DesiredSpeed(tuning, 0.0f, 1e9f), 14.0f);
    // The wanted speed is already zero at followGap, not only at contact.
    EXPECT_FLOAT_EQ(DesiredSpeed(tuning, 0.0f, tuning.followGap), 0.0f);
    const float halfway = DesiredSpeed(tuning, 0.0f, 0.5f * (tuning.followGap + tuning.clearGap));
    EXPECT_NEAR(halfway, 7.0f, 1e-4f);
    EXPECT_LT(DesiredSpeed(tuning, 0.5f, 1e9f), 14.0f) << "slower into a bend";

    DriverView view;
    view.forward = {0, 1};
    view.forwardSpeed = 14.0f;
    const auto braking = Drive(tuning, view, {0, 10}, 0.5f);
    EXPECT_EQ(braking.Throttle, 0.0f);
    EXPECT_GT(braking.Brake, 0.9f) << "well above the wanted speed: brake hard";
    // At a standstill the engine would take a brake past half travel as a wish to back up.
    for (float speed : {0.0f, 1.0f})
        for (float wanted : {0.0f, 0.5f}) {
            view.forwardSpeed = speed;
            const auto c = Drive(tuning, view, {0, 10}, wanted);
            // The second bound ties the constant itself to the half-travel limit, so raising
            // kHoldingBrake to 0.5 or more fails here.
            EXPECT_LE(c.Brake, kHoldingBrake) << speed << " m/s wanting " << wanted;
            EXPECT_LT(c.Brake, 0.5f);
        }
}

TEST(TrafficRules, AKnockIntoReverseIsUndoneByTheThrottle) {
    const DriverTuning tuning{.cruiseSpeed = 14.0f};
    DriverView view;
    view.forward = {0, 1};
    view.gear = -1;
    // Even a wish to stand still must give throttle in reverse gear.
    for (float wanted : {0.0f, 14.0f}) {
        const auto c = Drive(tuning, view, {0, 10}, wanted);
        EXPECT_GT(c.Throttle, 0.5f) << wanted;
        EXPECT_LT(c.Brake, 0.5f) << wanted;
    }
}
