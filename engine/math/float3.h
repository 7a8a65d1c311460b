// float3: the engine's 3-D vector (metres, m/s, N, … depending on use). A plain 12-byte value with
// the same layout as the bridge record type norvik_float3, so records convert without reordering.
#pragma once

#include <cmath>
#include <type_traits>

#include "norvik/norvik_types.h"

namespace NorvikEngine {

// Supplies the vector arithmetic for values that also cross the bridge. Binary operators return
// new values, compound assignments and normalise change the object, and both record conversions
// are implicit, so either type can be passed where the other is expected. Only normalise guards
// against a zero divisor; plain division follows float rules to infinity or NaN.
struct float3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr float3() = default;
    constexpr float3(float fx, float fy, float fz) : x(fx), y(fy), z(fz) {}
    // Explicit, so v + 1.0f is rejected rather than adding one to every component.
    explicit constexpr float3(float s) : x(s), y(s), z(s) {}
    constexpr float3(const norvik_float3& v) : x(v.x), y(v.y), z(v.z) {}
    constexpr operator norvik_float3() const { return norvik_float3{x, y, z}; }
    constexpr norvik_float3 toRecord() const { return norvik_float3{x, y, z}; }

    // No range check: 0 is x, 1 is y, and every other index, negative ones included, reads z.
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr float3 operator+(const float3& r) const { return {x + r.x, y + r.y, z + r.z}; }
    constexpr float3 operator-(const float3& r) const { return {x - r.x, y - r.y, z - r.z}; }
    constexpr float3 operator-() const { return {-x, -y, -z}; }
    constexpr float3 operator*(float s) const { return {x * s, y * s, z * s}; }
    /// Component-wise product.
    constexpr float3 operator*(const float3& r) const { return {x * r.x, y * r.y, z * r.z}; }
    constexpr float3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr float3& operator+=(const float3& r) {
        x += r.x;
        y += r.y;
        z += r.z;
        return *this;
    }
    constexpr float3& operator-=(const float3& r) {
        x -= r.x;
        y -= r.y;
        z -= r.z;
        return *this;
    }
    // s is a copy, so v *= v.x scales all three components by the old x.
    constexpr float3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr float3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    /// Exact component-wise equality (no tolerance).
    constexpr bool operator==(const float3& r) const { return x == r.x && y == r.y && z == r.z; }
    // A NaN component makes a vector unequal even to itself.
    constexpr bool operator!=(const float3& r) const { return !(*this == r); }

    constexpr float dot(const float3& r) const { return x * r.x + y * r.y + z * r.z; }
    // Order matters: UNIT_X.cross(UNIT_Y) is UNIT_Z, and swapping the two negates it.
    constexpr float3 cross(const float3& r) const {
        return {y * r.z - z * r.y, z * r.x - x * r.z, x * r.y - y * r.x};
    }
    constexpr float squaredLength() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }

    /// Scales to unit length and returns the previous length. A zero vector stays zero: the
    /// collision code relies on a degenerate normal contributing nothing rather than NaN.
    float normalise() {
        const float len = length();
        // (3, 0, 4) becomes (0.6, 0, 0.8) and returns 5. The test also fails for a NaN length,
        // which leaves the components as they were.
        if (len > 0.0f) {
            x /= len;
            y /= len;
            z /= len;
        }
        return len;
    }
    float3 normalisedCopy() const {
        float3 r = *this;
        r.normalise();
        return r;
    }

    // Only declared here, because the type is still incomplete inside its own body.
    static const float3 ZERO;
    static const float3 UNIT_X;
    static const float3 UNIT_Y;
    static const float3 UNIT_Z;
    static const float3 NEGATIVE_UNIT_X;
    static const float3 NEGATIVE_UNIT_Y;
    static const float3 NEGATIVE_UNIT_Z;
    static const float3 UNIT_SCALE;
};

// Inline lets the files that include this header share one definition, and constexpr fixes the
// values before any run-time initialisation.
inline constexpr float3 float3::ZERO{0.0f, 0.0f, 0.0f};
inline constexpr float3 float3::UNIT_X{1.0f, 0.0f, 0.0f};
inline constexpr float3 float3::UNIT_Y{0.0f, 1.0f, 0.0f};
inline constexpr float3 float3::UNIT_Z{0.0f, 0.0f, 1.0f};
inline constexpr float3 float3::NEGATIVE_UNIT_X{-1.0f, 0.0f, 0.0f};
inline constexpr float3 float3::NEGATIVE_UNIT_Y{0.0f, -1.0f, 0.0f};
inline constexpr float3 float3::NEGATIVE_UNIT_Z{0.0f, 0.0f, -1.0f};
inline constexpr float3 float3::UNIT_SCALE{1.0f, 1.0f, 1.0f};

// Allows the scalar on the left, which a member operator cannot.
constexpr float3 operator*(float s, const float3& v) {
    return {s * v.x, s * v.y, s * v.z};
}
constexpr float dot(const float3& a, const float3& b) {
    return a.dot(b);
}
constexpr float3 cross(const float3& a, const float3& b) {
    return a.cross(b);
}

// Padding or an added member fails here at compile time; the order of the components is not
// checked.
static_assert(sizeof(float3) == 12, "float3 must match norvik_float3");
static_assert(std::is_trivially_copyable_v<float3>);
static_assert(std::is_standard_layout_v<float3>);

} // namespace NorvikEngine
