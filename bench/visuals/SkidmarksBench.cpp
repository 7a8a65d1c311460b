// The skid-mark mesh is rebuilt in every frame in which a wheel laid a mark: a full ring of 1024
// marks in one strip is the worst case a sliding car reaches.
#include "visuals/Skidmarks.h"

#include <benchmark/benchmark.h>

#include <memory>

using NorvikEngine::Visuals::Skidmarks;

static void BM_SkidmarksRebuildFullRing(benchmark::State& state) {
    Skidmarks marks;
    marks.mesh = std::make_shared<NorvikEngine::Host::Mesh>("Skidmarks");
    int last = -1;
    for (int i = 0; i < 1100; ++i)
        last = marks.AddSkidMark({0.3f * static_cast<float>(i % 3), 0.0f, 0.4f * static_cast<float>(i)},
                                 {0.0f, 1.0f, 0.0f}, 0.6f, 0.25f, last);
    for (auto _ : state) {
        marks.UpdateSkidmarksMesh();
        benchmark::DoNotOptimize(marks.mesh->vertexCount());
    }
    state.counters["vertices"] = static_cast<double>(marks.mesh->vertexCount());
}
BENCHMARK(BM_SkidmarksRebuildFullRing);

static void BM_SkidmarksAddMark(benchmark::State& state) {
    Skidmarks marks;
    int last = -1;
    float z = 0.0f;
    for (auto _ : state) {
        z += 0.4f;
        last = marks.AddSkidMark({0.0f, 0.0f, z}, {0.0f, 1.0f, 0.0f}, 0.6f, 0.25f, last);
        benchmark::DoNotOptimize(last);
    }
}
BENCHMARK(BM_SkidmarksAddMark);
