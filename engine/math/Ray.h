// Ray: origin followed by direction, 24 bytes like norvik_ray. The direction need not be unit
// length: the ray cast advances along it in steps of its own length.
#pragma once

#include <type_traits>

#include "math/float3.h"

namespace NorvikEngine {

struct Ray {
    float3 origin;    ///< start point, m
    float3 direction; ///< step vector, m (not necessarily unit length)

    constexpr Ray() = default;
    constexpr Ray(const float3& o, const float3& d) : origin(o), direction(d) {}
    constexpr Ray(const norvik_ray& r) : origin(r.origin), direction(r.direction) {}
    constexpr operator norvik_ray() const { return norvik_ray{origin, direction}; }

    /// Point origin + direction·t, m.
    constexpr float3 getPoint(float t) const { return origin + direction * t; }
};

static_assert(sizeof(Ray) == 24);
static_assert(std::is_trivially_copyable_v<Ray>);

} // namespace NorvikEngine
