// Small numeric helpers shared by the drivetrain components: clamps that keep NaN (so a bad value
// shows up downstream instead of being hidden at an arbitrary bound) and the bit-trick exponential
// the clutch uses.
#pragma once

#include <bit>
#include <cstdint>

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
inline float FastExp(float x) {
    const float y = 12102203.0f * x + 1064652288.0f;
    return std::bit_cast<float>(static_cast<int32_t>(y));
}

} // namespace NorvikEngine
