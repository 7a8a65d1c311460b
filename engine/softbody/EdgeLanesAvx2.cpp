// The edge kernel with eight AVX2 lanes. Only this file is compiled for AVX2, and only code after
// the target switch below: every header it uses is included before it, so no inline function of
// another header is ever built here with instructions an older processor lacks. The step calls
// RunAvx2 only when the processor reports AVX2.
#include <cstddef>
#include <cstdint>

#include "softbody/SoftBodyComponent.h"
#include "softbody/SoftBodyTypes.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "math/Avx2TargetBegin.h"

#include "math/Avx2Transpose.h"
#include "softbody/EdgeLanes.h"

namespace NorvikEngine::EdgeLanes {
namespace {

struct Avx2 : ForceRows {
    using F = __m256;
    static constexpr int kWidth = 8;

    static void Transpose(F& a, F& b, F& c, F& d) { NorvikEngine::Avx2::TransposeHalves(a, b, c, d); }
    // Eight rows of eight floats to eight columns: column j holds float j of every row, in row
    // order.
    static void Transpose8(F (&r)[8]) {
        Transpose(r[0], r[1], r[2], r[3]);
        Transpose(r[4], r[5], r[6], r[7]);
        for (int j = 0; j < 4; ++j) {
            const F low = r[j];
            r[j] = _mm256_permute2f128_ps(low, r[j + 4], 0x20);
            r[j + 4] = _mm256_permute2f128_ps(low, r[j + 4], 0x31);
        }
    }
    static F Row(const char* base, size_t offset) {
        return _mm256_loadu_ps(reinterpret_cast<const float*>(base + offset));
    }
    // a − b of the eight-float row (position, mass, velocity, friction) of each edge's two ends.
    static void Differences(const char* const* a, const char* const* b, F& dx, F& dy, F& dz, F& dvx, F& dvy,
                            F& dvz) {
        F d[8];
        for (int l = 0; l < 8; ++l) {
            d[l] = _mm256_sub_ps(Row(a[l], 0), Row(b[l], 0));
        }
        Transpose8(d);
        dx = d[0];
        dy = d[1];
        dz = d[2];
        dvx = d[4];
        dvy = d[5];
        dvz = d[6];
    }
    static F Column(const float* p) { return _mm256_loadu_ps(p); }
    static void StoreColumn(float* p, const float* column) { _mm256_storeu_ps(p, _mm256_load_ps(column)); }
    static __m256i Types(const int32_t* type) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(type));
    }
    // The lanes whose edge is neither support nor broken.
    static int Plain(const int32_t* type, const uint8_t* broken) {
        const __m256i b = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(broken)));
        const __m256i support = _mm256_cmpeq_epi32(Types(type), _mm256_set1_epi32(EDGE_SUPPORT));
        const __m256i whole = _mm256_cmpeq_epi32(b, _mm256_setzero_si256());
        return _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(support, whole)));
    }
    static F Bounded(const int32_t* type) {
        return _mm256_castsi256_ps(_mm256_cmpeq_epi32(Types(type), _mm256_set1_epi32(EDGE_BOUNDED)));
    }
    static int Bits(F mask) { return _mm256_movemask_ps(mask); }
    static void Columns(F x, F y, F z, F w, float (*out)[4]) {
        Transpose(x, y, z, w);
        const F t[4] = {x, y, z, w};
        for (int l = 0; l < 4; ++l) {
            _mm_store_ps(out[l], _mm256_castps256_ps128(t[l]));
            _mm_store_ps(out[l + 4], _mm256_extractf128_ps(t[l], 1));
        }
    }
    static F Add(F a, F b) { return _mm256_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static F Div(F a, F b) { return _mm256_div_ps(a, b); }
    static F Sqrt(F a) { return _mm256_sqrt_ps(a); }
    static F Splat(float v) { return _mm256_set1_ps(v); }
    static F Neg(F a) { return _mm256_xor_ps(a, _mm256_set1_ps(-0.0f)); }
    static F Abs(F a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
    // Ordered and signalling, as SSE's cmpleps.
    static int LessEqualMask(F a, F b) { return _mm256_movemask_ps(_mm256_cmp_ps(a, b, _CMP_LE_OS)); }
    // Masks as SSE's cmpgtps, cmpltps and cmpneqps (not equal holds for a NaN).
    static F Greater(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
    static F Less(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    static F NotZero(F a) { return _mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_NEQ_UQ); }
    static F And(F a, F b) { return _mm256_and_ps(a, b); }
    static F AndNot(F mask, F a) { return _mm256_andnot_ps(mask, a); }
    static F Select(F mask, F a, F b) { return _mm256_blendv_ps(b, a, mask); }
    static void Store(float* p, F a) { _mm256_store_ps(p, a); }
};

} // namespace

int RunAvx2(SoftBodyComponent& body, int count) {
    return Run<Avx2>(body, 0, count);
}

} // namespace NorvikEngine::EdgeLanes

#include "math/Avx2TargetEnd.h"

#endif
