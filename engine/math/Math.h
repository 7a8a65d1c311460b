// Math: single-precision constants, clamped arc functions, table trigonometry, angle units, random
// numbers, a Gaussian and a critically damped smoothing step. The tables and the angle unit are
// process-wide static state owned by one constructed Math instance.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace NorvikEngine {

/// Source of random numbers for Math::UnitRandom. Only the third operation is used.
class RandomValueProvider {
public:
    virtual ~RandomValueProvider() = default;
    virtual void seed(unsigned int value) = 0;
    virtual unsigned int next() = 0;
    /// Random float in [0, 1).
    virtual float getRandomUnit() = 0;
};

class Math {
public:
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float TWO_PI = 2.0f * PI;
    static constexpr float HALF_PI = 0.5f * PI;
    static constexpr float fDeg2Rad = PI / 180.0f;
    static constexpr float fRad2Deg = 180.0f / PI;
    static constexpr float LOG2 = 0.693147180559945309417f;
    static constexpr float POS_INFINITY = std::numeric_limits<float>::infinity();
    static constexpr float NEG_INFINITY = -std::numeric_limits<float>::infinity();

    /// Builds the sine and tangent tables with `trigTableSize` entries over one turn.
    explicit Math(unsigned int trigTableSize = 4096);
    ~Math();
    Math(const Math&) = delete;
    Math& operator=(const Math&) = delete;

    static void buildTrigTables();
    /// Table sine of x (rad), any sign.
    static float SinTable(float x);
    /// Table tangent of x (rad).
    static float TanTable(float x);

    /// π for x ≤ −1, 0 for x ≥ 1, acos x between (rad): never NaN for rounding overshoot.
    static float ACos(float x);
    /// −π/2 for x ≤ −1, π/2 for x ≥ 1, asin x between (rad).
    static float ASin(float x);

    static float UnitRandom();
    static void SetRandomValueProvider(RandomValueProvider* provider);

    /// 0 = degrees, 1 = radians.
    static void setAngleUnit(int unit);
    static int getAngleUnit();
    static float AngleUnitsToRadians(float units);
    static float RadiansToAngleUnits(float radians);
    static float AngleUnitsToDegrees(float units);
    static float DegreesToAngleUnits(float degrees);

    static float gaussianDistribution(float x, float offset = 0.0f, float scale = 1.0f);
    /// One critically damped step from rest towards target over dt (s); never overshoots.
    static float SmoothDamp(float current, float target, float smoothTime, float maxSpeed, float dt);

    static int mTrigTableSize;
    static float mTrigTableFactor; ///< entries per rad: size / 2π
    static float* mSinTable;
    static float* mTanTable;
    static int msAngleUnit;
    static RandomValueProvider* mRandProvider;
};

/// The classic bit-level estimate of 1/√v (0x5F3759DF minus half the bit pattern) refined by one
/// Newton step y·(1.5 − 0.5·v·y²); relative error below 0.18 %. Only for v > 0: at 0 the Newton
/// step overflows to NaN.
inline float FastInvSqrt(float v) {
    const uint32_t bits = 0x5F3759DFu - (std::bit_cast<uint32_t>(v) >> 1);
    const float y = std::bit_cast<float>(bits);
    return y * (1.5f - 0.5f * v * y * y);
}

} // namespace NorvikEngine
