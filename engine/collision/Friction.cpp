// The contact law shared by every static contact (terrain, boxes, triangles) and by body-to-body
// contact: a normal force that cancels the pressing force and most of the approach velocity, then
// either sticking (the applied tangential force is cancelled and slip damped) or Stribeck sliding
// friction with a viscous term.
//
// Both exponentials are bit-level approximations instead of library calls: they are cheap, and
// they give the same bits on every platform and library version, which keeps the simulation
// deterministic.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "collision/CollisionManager.h"
#include "softbody/SoftBodyTypes.h"

namespace NorvikEngine {

float fexp(float x) {
    if (x != x) {
        return x; // NaN propagates instead of becoming an undefined float-to-int conversion
    }
    if (x < -15.0f) {
        return 0.0f;
    }
    if (x > 88.0f) {
        return std::bit_cast<float>(0x7E967699u); // 1e38
    }
    // Writes x·log2(e)·2^23 plus the exponent bias (less a small bias that centres the error) into
    // the float's bits: the integer part lands in the exponent, the fraction in the mantissa.
    const float bits = x * 12102203.0f + 1064652288.0f;
    return std::bit_cast<float>(static_cast<int32_t>(bits));
}

float StribeckPower(float r) {
    // r^1 through the log-domain trick (bits − bias)·exponent + bias, with the exponent 1 folded
    // away: only the float rounding of (bits − bias) remains, touching the last mantissa bits.
    // 64-bit intermediates keep NaN and negative inputs defined; sound inputs give the same bits
    // as 32-bit arithmetic.
    const int64_t centred = static_cast<int64_t>(std::bit_cast<int32_t>(r)) - 1065353216;
    const double shifted = static_cast<double>(static_cast<float>(centred)) + 1065353216.0;
    return std::bit_cast<float>(static_cast<uint32_t>(static_cast<int64_t>(shifted)));
}

float3 primitiveCollision(node_cl& node, float3 velocity, float mass, float3 normal, float dt,
                          const physics_material& material, float depth) {
    return primitiveCollision(node, velocity, mass, normal, dt, material, depth, nullptr);
}

#if defined(__x86_64__)
namespace {

// (v.x + v.y) + v.z, the order of float3::dot and length.
inline float SumXyz(__m128 v) {
    __m128 sum = _mm_add_ss(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
    sum = _mm_add_ss(sum, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
    return _mm_cvtss_f32(sum);
}
inline __m128 Row(const float3& v) {
    return _mm_setr_ps(v.x, v.y, v.z, 0.0f);
}
inline float3 Vector(__m128 v) {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return {lanes[0], lanes[1], lanes[2]};
}

} // namespace
#endif

float3 primitiveCollision(node_cl& node, float3 velocity, float mass, float3 normal, float dt,
                          const physics_material& material, float depth, ContactOutputs* outputs) {
    if (depth < 0.0f) {
        return float3::ZERO;
    }
#if defined(__x86_64__)
    // The float3 arithmetic below, three lanes at a time with each lane's operations in the same
    // order (the fourth lane stays zero and is never stored).
    const __m128 n = Row(normal);
    const __m128 v = Row(velocity);
    const __m128 applied = Row(node.force);
    const float vn = SumXyz(_mm_mul_ps(v, n));
    const float fn = SumXyz(_mm_mul_ps(applied, n));
#else
    const float vn = velocity.dot(normal);
    const float3 applied = node.force;
    const float fn = applied.dot(normal);
#endif
    float Fn = -fn; // the part of the applied force pressing into the surface
    if (vn < 0.0f) {
        // Moving in: remove 80 % of the approach velocity within this step and push out 20 % of the
        // penetration per step. Moving out: only the pressing force is cancelled.
        Fn = Fn - mass * (0.8f * vn - 0.2f * depth / dt) / dt;
    }
    if (Fn <= 0.0f) {
        return float3::ZERO;
    }
    const float K = Fn * node.Friction;
    const float staticLimit = material.StaticFriction * K;

#if defined(__x86_64__)
    const __m128 Vt = _mm_sub_ps(v, _mm_mul_ps(n, _mm_set1_ps(vn)));
    const float s = std::sqrt(SumXyz(_mm_mul_ps(Vt, Vt)));
    const __m128 T = s > 0.0f ? _mm_div_ps(Vt, _mm_set1_ps(s)) : Vt;
    const __m128 Ft = _mm_sub_ps(applied, _mm_mul_ps(n, _mm_set1_ps(fn)));
    const __m128 pushed = _mm_mul_ps(n, _mm_set1_ps(Fn));
    __m128 result;
    if (s < material.Adhesion && K > 0.0f && SumXyz(_mm_mul_ps(Ft, Ft)) <= staticLimit * staticLimit) {
        // Sticking: cancel the applied tangential force in full and damp the remaining slip with a
        // force that approaches the static limit as the slip speed approaches the sticking speed.
        const float e = fexp(-s / material.Adhesion);
        const __m128 damping =
            _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(T, _mm_set1_ps(material.StaticFriction)), _mm_set1_ps(K)),
                       _mm_set1_ps(1.0f - e));
        result = _mm_sub_ps(_mm_sub_ps(pushed, damping), Ft);
    } else {
        // Sliding: Stribeck curve from μs at rest to μd well above sVelocity, plus viscous drag
        // (capped so a fast slide cannot produce an unbounded coefficient).
        const float r = StribeckPower(s / material.sVelocity);
        const float mu = material.DynamicFriction +
                         (material.StaticFriction - material.DynamicFriction) * fexp(-r) +
                         std::min(s * material.FluidFriction, 5.0f);
        result = _mm_sub_ps(pushed, _mm_mul_ps(_mm_mul_ps(T, _mm_set1_ps(K)), _mm_set1_ps(mu)));
    }
    const float3 pressed = Vector(_mm_mul_ps(_mm_xor_ps(n, _mm_set1_ps(-0.0f)), _mm_set1_ps(Fn)));
    node.slip_velocity = Vector(_mm_mul_ps(T, _mm_set1_ps(s)));
#else
    const float3 Vt = velocity - normal * vn;
    const float s = Vt.length();
    const float3 T = s > 0.0f ? Vt / s : Vt;
    const float3 Ft = applied - normal * fn;

    float3 result;
    if (s < material.Adhesion && K > 0.0f && Ft.squaredLength() <= staticLimit * staticLimit) {
        const float e = fexp(-s / material.Adhesion);
        result = normal * Fn - T * material.StaticFriction * K * (1.0f - e) - Ft;
    } else {
        const float r = StribeckPower(s / material.sVelocity);
        const float mu = material.DynamicFriction +
                         (material.StaticFriction - material.DynamicFriction) * fexp(-r) +
                         std::min(s * material.FluidFriction, 5.0f);
        result = normal * Fn - T * K * mu;
    }
    const float3 pressed = -normal * Fn;
    node.slip_velocity = T * s;
#endif
    node.contact_force = pressed;
    node.accumulated_contact_force += pressed;
    // Smoothed slip in double so the slow filter does not stall on float rounding.
    node.slip = static_cast<float>(0.995 * static_cast<double>(node.slip) + static_cast<double>(0.005f * s));
    node.material_id = material.id;
    if (outputs) {
        outputs->written = true;
        outputs->slipSpeed = s;
    }
#if defined(__x86_64__)
    return Vector(result);
#else
    return result;
#endif
}

} // namespace NorvikEngine
