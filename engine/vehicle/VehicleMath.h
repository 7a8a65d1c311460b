// Small numeric helpers shared by the drivetrain components: clamps that keep NaN (so a bad value
// shows up downstream instead of being hidden at an arbitrary bound) and the bit-trick exponential
// the clutch uses.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "math/float3.h"

namespace NorvikEngine {

/// Below lo gives lo, above hi gives hi, anything else (NaN included) is kept. Unlike std::clamp
/// this is defined when lo > hi (lo wins), which a negative torque bound can produce.
inline float ClampValue(float v, float lo, float hi) {
    if (v < lo) {
        return lo;
    }
    if (v > hi) {
        return hi;
    }
    return v;
}

/// Clamps every component of v to [lo, hi] by the rule of ClampValue.
inline float3 ClampForce(const float3& v, float lo, float hi) {
    return float3(ClampValue(v.x, lo, hi), ClampValue(v.y, lo, hi), ClampValue(v.z, lo, hi));
}

/// e^x for small negative x by writing a linear function of x straight into a float's exponent and
/// mantissa bits. Cheap and bit-exact on every machine, which the clutch needs every step; accurate
/// to a few per cent, which is all a slip fade needs.
/// Outside the int32 range of the bit pattern the conversion would be undefined: NaN stays NaN,
/// x above about 89 (beyond the float range of e^x anyway) gives infinity, and x below about −265
/// gives −0, the value the processor's conversion produced there, so results keep their bits.
inline float FastExp(float x) {
    const float y = 12102203.0f * x + 1064652288.0f;
    if (y != y) {
        return y;
    }
    if (y >= 2147483648.0f) {
        return std::numeric_limits<float>::infinity();
    }
    if (y < -2147483648.0f) {
        return -0.0f;
    }
    return std::bit_cast<float>(static_cast<int32_t>(y));
}

} // namespace NorvikEngine
