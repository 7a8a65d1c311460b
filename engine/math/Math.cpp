/*
 * Supplies scalar float helpers backed by process-wide static state: two trigonometric tables, an
 * angle unit and a random source. Constructing a Math sets the table size, then allocates and
 * fills both tables; the lookups need that instance alive, since its destructor frees them. The
 * other helpers work without an instance, though construction resets the angle unit to degrees.
 */
#include "math/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace NorvikEngine {

int Math::mTrigTableSize = 0;
float Math::mTrigTableFactor = 0.0f;
float* Math::mSinTable = nullptr;
float* Math::mTanTable = nullptr;
int Math::msAngleUnit = 0;
RandomValueProvider* Math::mRandProvider = nullptr;

// trigTableSize must be at least 1, because the lookups take a remainder by it. Size and factor
// are set before buildTrigTables(), which reads the size.
Math::Math(unsigned int trigTableSize) {
    msAngleUnit = 0;
    mTrigTableSize = static_cast<int>(trigTableSize);
    mTrigTableFactor = static_cast<float>(mTrigTableSize) / TWO_PI;
    delete[] mSinTable;
    delete[] mTanTable;
    mSinTable = new float[trigTableSize];
    mTanTable = new float[trigTableSize];
    buildTrigTables();
}

Math::~Math() {
    delete[] mSinTable;
    delete[] mTanTable;
    mSinTable = nullptr;
    mTanTable = nullptr;
}

void Math::buildTrigTables() {
    for (int i = 0; i < mTrigTableSize; ++i) {
        const float angle = TWO_PI * static_cast<float>(i) / static_cast<float>(mTrigTableSize);
        mSinTable[i] = std::sin(angle);
        mTanTable[i] = std::tan(angle);
    }
}

float Math::SinTable(float x) {
    int idx;
    if (x >= 0.0f) {
        idx = static_cast<int>(x * mTrigTableFactor) % mTrigTableSize;
    } else {
        // A negative angle counts back from the last entry. With 4096 entries, x = −1 truncates
        // 651.9 to 651 and reads entry 3444, about 5.283 rad, which is −1 plus one turn.
        idx = mTrigTableSize - 1 - (static_cast<int>(-x * mTrigTableFactor) % mTrigTableSize);
    }
    return mSinTable[idx];
}

float Math::TanTable(float x) {
    // Tangent is odd, so a negative argument mirrors the table instead of indexing before it.
    if (x < 0.0f) {
        return -TanTable(-x);
    }
    const int idx = static_cast<int>(x * mTrigTableFactor) % mTrigTableSize;
    return mTanTable[idx];
}

float Math::ACos(float x) {
    if (x > -1.0f) {
        if (x < 1.0f) {
            return std::acos(x);
        }
        return 0.0f;
    }
    return PI;
}

float Math::ASin(float x) {
    if (x > -1.0f) {
        if (x < 1.0f) {
            return std::asin(x);
        }
        return HALF_PI;
    }
    return -HALF_PI;
}

float Math::UnitRandom() {
    if (mRandProvider != nullptr) {
        return mRandProvider->getRandomUnit();
    }
    return static_cast<float>(std::rand()) * 4.656612873077392578125e-10f; // 2^-31
}

// The provider is borrowed: it is not deleted here and must stay valid while set. Passing nullptr
// brings back std::rand().
void Math::SetRandomValueProvider(RandomValueProvider* provider) {
    mRandProvider = provider;
}

// The value is stored unchecked; with anything other than 0 or 1, all four conversions return
// their input.
void Math::setAngleUnit(int unit) {
    msAngleUnit = unit;
}
int Math::getAngleUnit() {
    return msAngleUnit;
}

float Math::AngleUnitsToRadians(float units) {
    return msAngleUnit == 0 ? units * fDeg2Rad : units;
}
float Math::RadiansToAngleUnits(float radians) {
    return msAngleUnit == 0 ? radians * fRad2Deg : radians;
}
float Math::AngleUnitsToDegrees(float units) {
    return msAngleUnit == 1 ? units * fRad2Deg : units;
}
float Math::DegreesToAngleUnits(float degrees) {
    return msAngleUnit == 1 ? degrees * fDeg2Rad : degrees;
}

// scale must be positive; 2.50663 approximates √(2π).
float Math::gaussianDistribution(float x, float offset, float scale) {
    const float nom = std::exp(-((x - offset) * (x - offset)) / (2.0f * scale * scale));
    const float denom = scale * 2.50663f;
    return nom / denom;
}

float Math::SmoothDamp(float current, float target, float smoothTime, float maxSpeed, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float maxChange = maxSpeed * smoothTime;
    // min/max rather than std::clamp: a negative maxSpeed must not be undefined behaviour.
    const float change = std::min(std::max(current - target, -maxChange), maxChange);
    const float xx = omega * dt;
    const float e = 1.0f / (1.0f + xx + 0.48f * xx * xx + 0.235f * xx * xx * xx);
    const float temp = omega * change * dt;
    // The clamped change puts the goal at current − change, and e approximates exp(−omega·dt).
    // From 0 towards 10 with smoothTime 1, maxSpeed 100 and dt 0.5, e ≈ 0.368 and the result is
    // about 2.63.
    float result = (current - change) + (change + temp) * e;
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
    }
    return result;
}

} // namespace NorvikEngine
