// Costs of the math operations the physics step and the mesh-body frame update use, and of the
// decompositions for comparison.
#include <benchmark/benchmark.h>

#include <cmath>

#include "math/Math.h"
#include "math/Matrix3.h"
#include "math/Quaternion.h"

namespace NorvikEngine {
namespace {

void BM_QuaternionRotate(benchmark::State& state) {
    const Quaternion q(Radian(0.7f), float3(1, 2, 3).normalisedCopy());
    float3 v(0.3f, -1.2f, 2.0f);
    for (auto _ : state) {
        // Each product is the next input, so the rotations form a dependency chain and the time is
        // latency; the normalised axis keeps v from growing.
        v = q * v;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_QuaternionRotate);

void BM_Matrix3Inverse(benchmark::State& state) {
    // The determinant is about 27.8, far from zero, so an inverse exists.
    Matrix3 m(2.0f, -1.0f, 0.5f, 0.3f, 4.0f, -2.0f, 1.0f, 0.7f, 3.0f);
    Matrix3 inv;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.Inverse(inv, 1e-6f));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Matrix3Inverse);

void BM_Matrix3Svd(benchmark::State& state) {
    // Same entries as in the inverse benchmark, so the two times can be compared directly.
    const Matrix3 m(2.0f, -1.0f, 0.5f, 0.3f, 4.0f, -2.0f, 1.0f, 0.7f, 3.0f);
    Matrix3 l, r;
    float3 s;
    for (auto _ : state) {
        m.SingularValueDecomposition(l, s, r);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Matrix3Svd);

void BM_InvSqrt(benchmark::State& state) {
    const bool fast = state.range(0) != 0;
    float v = 2.5f, acc = 0.0f;
    for (auto _ : state) {
        acc += fast ? FastInvSqrt(v) : 1.0f / std::sqrt(v);
        // A changing input keeps the root from being computed once outside the loop; floats near
        // 2.5 lie about 2.4e-7 apart, so this step is not rounded away.
        v += 1e-6f;
        benchmark::DoNotOptimize(acc);
    }
    state.SetLabel(fast ? "fast" : "1/sqrt");
}
BENCHMARK(BM_InvSqrt)->Arg(0)->Arg(1);

} // namespace
} // namespace NorvikEngine
