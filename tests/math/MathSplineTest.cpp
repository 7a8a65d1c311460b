#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "math/Math.h"
#include "math/Spline.h"

namespace NorvikEngine {
namespace {

TEST(Math, ClampedArcFunctions) {
    struct Case {
        float x, acos, asin;
    };
    const Case cases[] = {
        {-2.0f, Math::PI, -Math::HALF_PI},
        {-1.0f, Math::PI, -Math::HALF_PI},
        {1.0f, 0.0f, Math::HALF_PI},
        {1.5f, 0.0f, Math::HALF_PI},
        {0.5f, std::acos(0.5f), std::asin(0.5f)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Math::ACos(c.x), c.acos) << c.x;
        EXPECT_EQ(Math::ASin(c.x), c.asin) << c.x;
    }
}

class MathTables : public ::testing::Test {
protected:
    Math math{360};
};

TEST_F(MathTables, SinAndTanTables) {
    EXPECT_EQ(Math::mTrigTableSize, 360);
    EXPECT_EQ(Math::getAngleUnit(), 0); // construction selects degrees
    // Entry i holds sin(2π·i/size); the lookup truncates.
    const float step = Math::TWO_PI / 360.0f;
    EXPECT_EQ(Math::SinTable(0.0f), 0.0f);
    EXPECT_EQ(Math::SinTable(90.5f * step), std::sin(Math::TWO_PI * 90.0f / 360.0f));
    EXPECT_EQ(Math::SinTable(Math::TWO_PI * 3.0f + 10.5f * step), Math::mSinTable[10]); // wraps
    // Negative: index size − 1 − (int(−x·factor) mod size).
    EXPECT_EQ(Math::SinTable(-0.5f * step), Math::mSinTable[359]);
    EXPECT_EQ(Math::SinTable(-90.5f * step), Math::mSinTable[269]);
    EXPECT_NEAR(Math::SinTable(-90.5f * step), -1.0f, 1e-3f);
    EXPECT_EQ(Math::TanTable(45.5f * step), Math::mTanTable[45]);
    EXPECT_NEAR(Math::TanTable(45.5f * step), 1.0f, 1e-5f);
    // Negative tangent mirrors (tan is odd) rather than reading before the table.
    EXPECT_EQ(Math::TanTable(-45.5f * step), -Math::mTanTable[45]);
}

TEST_F(MathTables, AngleUnits) {
    struct Case {
        int unit;
        float toRad, toUnits, toDeg, fromDeg;
    };
    const Case cases[] = {
        {0, 180.0f * Math::fDeg2Rad, Math::PI * Math::fRad2Deg, 180.0f, 180.0f},
        {1, 180.0f, Math::PI, 180.0f * Math::fRad2Deg, 180.0f * Math::fDeg2Rad},
    };
    for (const Case& c : cases) {
        Math::setAngleUnit(c.unit);
        EXPECT_EQ(Math::getAngleUnit(), c.unit);
        EXPECT_EQ(Math::AngleUnitsToRadians(180.0f), c.toRad);
        EXPECT_EQ(Math::RadiansToAngleUnits(Math::PI), c.toUnits);
        EXPECT_EQ(Math::AngleUnitsToDegrees(180.0f), c.toDeg);
        EXPECT_EQ(Math::DegreesToAngleUnits(180.0f), c.fromDeg);
    }
}

struct FixedProvider : RandomValueProvider {
    void seed(unsigned int) override {}
    unsigned int next() override { return 0; }
    float getRandomUnit() override { return 0.25f; }
};

TEST(Math, UnitRandomAndGaussian) {
    FixedProvider provider;
    Math::SetRandomValueProvider(&provider);
    EXPECT_EQ(Math::UnitRandom(), 0.25f);
    Math::SetRandomValueProvider(nullptr);
    for (int i = 0; i < 100; ++i) {
        const float r = Math::UnitRandom();
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
    }
    EXPECT_EQ(Math::gaussianDistribution(3.0f, 3.0f, 2.0f), 1.0f / (2.0f * 2.50663f));
    EXPECT_NEAR(Math::gaussianDistribution(1.0f), std::exp(-0.5f) / 2.50663f, 1e-7f);
}

TEST(Math, SmoothDamp) {
    struct Case {
        const char* name;
        float current, target, smoothTime, maxSpeed, dt, expected;
    };
    auto step = [](float current, float change, float omega, float dt) {
        const float x = omega * dt;
        const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        return (current - change) + (change + omega * change * dt) * e;
    };
    const Case cases[] = {
        {"no time passes", 0, 10, 1, 100, 0, 0},
        {"free step", 0, 10, 1, 100, 0.1f, step(0, -10, 2, 0.1f)},
        {"change clamped to maxSpeed·smoothTime", 0, 10, 1, 1, 0.1f, step(0, -1, 2, 0.1f)},
        {"smooth time floored at 1e-4", 0, 10, 0, 1e9f, 0.1f, step(0, -10, 2.0f / 0.0001f, 0.1f)},
        // From rest the damped step cannot pass the target for dt > 0; a negative dt can, and the
        // guard then returns the target itself.
        {"overshoot guard", 0, 10, 1, 100, -0.6f, 10},
        {"overshoot guard going down", 10, 0, 1, 100, -0.6f, 0},
        {"at target", 5, 5, 1, 1, 0.1f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Math::SmoothDamp(c.current, c.target, c.smoothTime, c.maxSpeed, c.dt), c.expected);
    }
    // The clamp moves the result no further than maxSpeed·smoothTime from the start point's path.
    EXPECT_LT(Math::SmoothDamp(0, 10, 1, 1, 0.1f), Math::SmoothDamp(0, 10, 1, 100, 0.1f));
}

using P = Vector<2, float>;

spline Make(std::initializer_list<P> pts) {
    spline s;
    for (const P& p : pts) {
        s.AddPoint(p);
    }
    return s;
}

TEST(Spline, InterpolatesThroughItsPoints) {
    const spline s = Make({{0, 0}, {1, 1}, {2, 0}});
    EXPECT_EQ(s.GetNumPoints(), 3);
    EXPECT_EQ(s.Interpolate(0.5f), P(1, 1)); // segment 1 at t = 0
    EXPECT_EQ(s.Interpolate(1.0f), P(2, 0)); // last point
    EXPECT_EQ(s.Interpolate(0.0f), P(0, 0));
    EXPECT_EQ(s.Interpolate(0u, 1.0f), P(1, 1));
    EXPECT_EQ(s.Interpolate(2u, 0.3f), P(2, 0)); // last index gives the last point
    // Open tangents: ends use one-sided differences, the middle the central one.
    EXPECT_EQ(s.GetTangents()[0], P(0.5f, 0.5f));
    EXPECT_EQ(s.GetTangents()[1], P(1.0f, 0.0f));
    EXPECT_EQ(s.GetTangents()[2], P(0.5f, -0.5f));
    // Hermite weights at t = 0.5: (0.5, 0.5, 0.125, −0.125).
    EXPECT_EQ(s.Interpolate(0u, 0.5f), P(0.5f + 0.125f * 0.5f - 0.125f * 1.0f, 0.5f + 0.125f * 0.5f));
    // Out-of-range parameters clamp instead of reading past the points.
    EXPECT_EQ(s.Interpolate(1.5f), P(2, 0));
    EXPECT_EQ(s.Interpolate(-1.0f), P(0, 0));
    EXPECT_EQ(s.Interpolate(std::nanf("")), P(0, 0));
}

TEST(Spline, ClosedCurveUsesSeamTangents) {
    const spline s = Make({{0, 0}, {1, 2}, {3, 1}, {0, 0}});
    const P t0 = (P(1, 2) - P(3, 1)) * 0.5f;
    EXPECT_EQ(s.GetTangents()[0], t0);
    EXPECT_EQ(s.GetTangents()[3], t0);
    // Moving the last point opens the curve again.
    spline open = s;
    open.UpdatePoint(3, {0, 0.5f});
    EXPECT_EQ(open.GetTangents()[0], P(0.5f, 1.0f));
    EXPECT_EQ(open.GetTangents()[3], (P(0, 0.5f) - P(3, 1)) * 0.5f);
}

TEST(Spline, EmptyAndBadIndices) {
    spline s;
    EXPECT_EQ(s.Interpolate(0.5f), P(0, 0));
    s.AddPoint({4, 5});
    EXPECT_EQ(s.Interpolate(0.7f), P(4, 5)); // a single point is the whole curve
    EXPECT_THROW(s.Interpolate(1u, 0.5f), std::out_of_range);
    EXPECT_THROW(s.UpdatePoint(1, {0, 0}), std::out_of_range);
    EXPECT_THROW(s.GetPoint(1), std::out_of_range);
    s.Clear();
    EXPECT_EQ(s.GetNumPoints(), 0);
    EXPECT_TRUE(s.GetTangents().empty());
}

} // namespace
} // namespace NorvikEngine
