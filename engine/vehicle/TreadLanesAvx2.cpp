// The tread drive with eight AVX2 lanes. Only this file is compiled for AVX2, and only code after
// the target switch below: every header it uses is included before it, so no inline function of
// another header is ever built here with instructions an older processor lacks.
#include "vehicle/TreadLanes.h"

#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>

#include "math/Avx2TargetBegin.h"

#include "math/Avx2Transpose.h"

namespace NorvikEngine::TreadLanes {
namespace {

using F = __m256;

// The four-float row at `offset` of nodes 0..7, as lanes x, y, z and the fourth float.
[[gnu::always_inline]] inline void Load(node_cl* const* nodes, size_t offset, F& x, F& y, F& z, F& w) {
    __m128 rows[8];
    for (int k = 0; k < 8; ++k) {
        rows[k] =
            _mm_loadu_ps(reinterpret_cast<const float*>(reinterpret_cast<const char*>(nodes[k]) + offset));
    }
    // Each register pairs node k in its low half with node k + 4 in its high half. Transposing the
    // halves separately then puts node k in lane k, for all eight nodes.
    x = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[0]), rows[4], 1);
    y = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[1]), rows[5], 1);
    z = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[2]), rows[6], 1);
    w = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[3]), rows[7], 1);
    Avx2::TransposeHalves(x, y, z, w);
}

// The inverse of Load: the same transpose turns lanes back into one row per node. Rows are written
// whole, so w must hold the fourth float as it was read, or the field behind the vector is
// overwritten. If a node appeared twice in the group, its later row would replace the earlier one.
[[gnu::always_inline]] inline void Store(node_cl* const* nodes, size_t offset, F x, F y, F z, F w) {
    Avx2::TransposeHalves(x, y, z, w);
    const F rows[4] = {x, y, z, w};
    for (int k = 0; k < 4; ++k) {
        _mm_storeu_ps(reinterpret_cast<float*>(reinterpret_cast<char*>(nodes[k]) + offset),
                      _mm256_castps256_ps128(rows[k]));
        _mm_storeu_ps(reinterpret_cast<float*>(reinterpret_cast<char*>(nodes[k + 4]) + offset),
                      _mm256_extractf128_ps(rows[k], 1));
    }
}

// ClampValue in every lane: below lo gives lo, above hi gives hi, anything else (NaN) is kept.
[[gnu::always_inline]] inline F Clamp(F v, F lo, F hi) {
    // Ordered comparisons are false for NaN, so the blend leaves such a lane unchanged.
    v = _mm256_blendv_ps(v, lo, _mm256_cmp_ps(v, lo, _CMP_LT_OQ));
    return _mm256_blendv_ps(v, hi, _mm256_cmp_ps(v, hi, _CMP_GT_OQ));
}

// Lane 0 takes the first argument. Groups start at multiples of 8, so even lanes are even node
// indices and get the even hub.
[[gnu::always_inline]] inline F Alternate(float even, float odd) {
    return _mm256_setr_ps(even, odd, even, odd, even, odd, even, odd);
}

} // namespace

// Hub values are loaded once before the loop, which is valid only because no hub is among the
// treads being written. Multiplications and additions stay separate and in the one-node order,
// since fusing or regrouping them would change the rounding and so the bits.
size_t DriveEights(node_cl* const* treads, size_t n, const node_cl& evenHub, const node_cl& oddHub,
                   const float3& axle, float tau, float& speed) {
    constexpr size_t kPosition = offsetof(node_cl, position);
    constexpr size_t kVelocity = offsetof(node_cl, velocity);
    constexpr size_t kForce = offsetof(node_cl, force);
    const F hx = Alternate(evenHub.position.x, oddHub.position.x);
    const F hy = Alternate(evenHub.position.y, oddHub.position.y);
    const F hz = Alternate(evenHub.position.z, oddHub.position.z);
    const F hvx = Alternate(evenHub.velocity.x, oddHub.velocity.x);
    const F hvy = Alternate(evenHub.velocity.y, oddHub.velocity.y);
    const F hvz = Alternate(evenHub.velocity.z, oddHub.velocity.z);
    const F ax = _mm256_set1_ps(axle.x);
    const F ay = _mm256_set1_ps(axle.y);
    const F az = _mm256_set1_ps(axle.z);
    const F t8 = _mm256_set1_ps(tau);
    const F forceLo = _mm256_set1_ps(-TREAD_FORCE_LIMIT);
    const F forceHi = _mm256_set1_ps(TREAD_FORCE_LIMIT);
    const F velocityLo = _mm256_set1_ps(-TREAD_VELOCITY_LIMIT);
    const F velocityHi = _mm256_set1_ps(TREAD_VELOCITY_LIMIT);
    size_t i = 0;
    // Only full groups are taken: n = 20 drives 16 nodes and leaves 4 to the caller, and n = 7
    // drives none.
    for (; i + 8 <= n; i += 8) {
        node_cl* const* group = treads + i;
        // pw is not a coordinate; it takes no part in the arithmetic, and the position row is
        // never written back.
        F px, py, pz, pw;
        Load(group, kPosition, px, py, pz, pw);
        const F rx = _mm256_sub_ps(px, hx);
        const F ry = _mm256_sub_ps(py, hy);
        const F rz = _mm256_sub_ps(pz, hz);
        const F rLength = _mm256_sqrt_ps(_mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(rx, rx), _mm256_mul_ps(ry, ry)), _mm256_mul_ps(rz, rz)));
        // The tangent is axle × r / |r|. With axle (1, 0, 0) and r = (0, 0.5, 0) it is (0, 0, 1),
        // and a tau of 100 then adds 100 / 0.5 = 200 N along z.
        const F tx = _mm256_div_ps(_mm256_sub_ps(_mm256_mul_ps(ay, rz), _mm256_mul_ps(az, ry)), rLength);
        const F ty = _mm256_div_ps(_mm256_sub_ps(_mm256_mul_ps(az, rx), _mm256_mul_ps(ax, rz)), rLength);
        const F tz = _mm256_div_ps(_mm256_sub_ps(_mm256_mul_ps(ax, ry), _mm256_mul_ps(ay, rx)), rLength);

        F fx, fy, fz, fw;
        Load(group, kForce, fx, fy, fz, fw);
        // The limit applies to the sum of the force already on the node and the drive force, not
        // to the drive force alone.
        fx = Clamp(_mm256_add_ps(fx, _mm256_div_ps(_mm256_mul_ps(tx, t8), rLength)), forceLo, forceHi);
        fy = Clamp(_mm256_add_ps(fy, _mm256_div_ps(_mm256_mul_ps(ty, t8), rLength)), forceLo, forceHi);
        fz = Clamp(_mm256_add_ps(fz, _mm256_div_ps(_mm256_mul_ps(tz, t8), rLength)), forceLo, forceHi);
        Store(group, kForce, fx, fy, fz, fw); // fw, the float after each force, goes back as read

        F vx, vy, vz, vw;
        Load(group, kVelocity, vx, vy, vz, vw);
        // Clamped before the speed is taken, so the speed reported and the velocity stored agree.
        vx = Clamp(vx, velocityLo, velocityHi);
        vy = Clamp(vy, velocityLo, velocityHi);
        vz = Clamp(vz, velocityLo, velocityHi);
        alignas(32) float speeds[8];
        // Speed along the tangent relative to the hub, so the car's own travel does not count as
        // wheel rotation.
        _mm256_store_ps(speeds, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(tx, _mm256_sub_ps(vx, hvx)),
                                                            _mm256_mul_ps(ty, _mm256_sub_ps(vy, hvy))),
                                              _mm256_mul_ps(tz, _mm256_sub_ps(vz, hvz))));
        Store(group, kVelocity, vx, vy, vz, vw);
        // Added one at a time in node order; a pairwise sum across the lanes could round
        // differently from the one-node loop.
        for (const float s : speeds) {
            speed += s;
        }
    }
    // The caller resumes at this index, and as a multiple of 8 it keeps the even and odd hubs in
    // step.
    return i;
}

} // namespace NorvikEngine::TreadLanes

#include "math/Avx2TargetEnd.h"

#else

namespace NorvikEngine::TreadLanes {

// Without x86-64 no node is driven and the speed is left untouched, so a result of 0 leaves all
// the nodes to the caller.
size_t DriveEights(node_cl* const*, size_t, const node_cl&, const node_cl&, const float3&, float, float&) {
    return 0;
}

} // namespace NorvikEngine::TreadLanes

#endif
