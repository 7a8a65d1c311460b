// The four-by-four transpose that the AVX2 kernels (edges, tread) use on eight rows held two to a
// register. Include it only after a file's AVX2 target switch: it is built with the instructions of
// the file that includes it, and it has internal linkage so no other build of it is ever shared.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

namespace NorvikEngine::Avx2 {
namespace {

// Rows l and l + 4 share a register; a four-by-four transpose in each half turns four such
// registers of rows into lanes in row order, and back.
[[gnu::always_inline]] inline void TransposeHalves(__m256& a, __m256& b, __m256& c, __m256& d) {
    const __m256 t0 = _mm256_unpacklo_ps(a, b);
    const __m256 t1 = _mm256_unpackhi_ps(a, b);
    const __m256 t2 = _mm256_unpacklo_ps(c, d);
    const __m256 t3 = _mm256_unpackhi_ps(c, d);
    a = _mm256_shuffle_ps(t0, t2, 0x44);
    b = _mm256_shuffle_ps(t0, t2, 0xEE);
    c = _mm256_shuffle_ps(t1, t3, 0x44);
    d = _mm256_shuffle_ps(t1, t3, 0xEE);
}

} // namespace
} // namespace NorvikEngine::Avx2
#endif
