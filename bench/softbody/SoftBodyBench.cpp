// Cost of the soft-body step on a car-sized lattice (300 nodes, about 2000 edges) on a height-map
// terrain with a few boxes:
//   SoftBodyFrame/N   one 33-step frame through the exports, N bodies on the worker pool
//   SoftBodyStep      the bare step of one body (no scheduling), with an allocation counter
//   MassSpringFloor   a minimal hand-written mass-spring loop over the same lattice: gravity, a
//                     ground plane, semi-implicit Euler, spring-dampers and nothing else
// Per-step counters are seconds per node-step and per edge-step (smaller is better).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/Application.h"
#include "norvik_fixtures/CountingAllocator.h"
#include "norvik_fixtures/Scenes.h"
#include "softbody/SoftBodyComponent.h"

namespace {

using namespace NorvikFixtures;

constexpr int STEPS = 33;

// A world with bumpy terrain, the box yard and `count` bench cars resting on them.
struct BenchScene {
    explicit BenchScene(int count) {
        world.AddYard(*terrain);
        for (int i = 0; i < count; ++i) {
            const float x = -10.5f + 6.0f * static_cast<float>(i % 4);
            const float z = i < 4 ? -4.0f : 5.0f;
            bodies.push_back(
                std::make_unique<SoftBodyExchange>(handle.get(), nodes, norvik_float3{x, 1.2f, z}));
            world.AddSoftBody(*bodies.back(), 100 + i);
        }
        world.Start();
        world.Frames(60); // settle into contact
    }

    Skeleton skeleton = BenchCarSkeleton();
    int nodes = static_cast<int>(skeleton.Nodes.size());
    int edges = static_cast<int>(skeleton.Edges.size());
    SkeletonHandle handle{skeleton};
    std::unique_ptr<TerrainFixture> terrain = BumpyTerrain();
    World world;
    std::vector<std::unique_ptr<SoftBodyExchange>> bodies;
};

void SetStepCounters(benchmark::State& state, double nodeSteps, double edgeSteps) {
    using benchmark::Counter;
    state.counters["node_step"] = Counter(nodeSteps, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["edge_step"] = Counter(edgeSteps, Counter::kIsIterationInvariantRate | Counter::kInvert);
}

void SoftBodyFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BenchScene scene(count);
    for (auto _ : state) {
        scene.world.Frame();
    }
    ConvertValue(0.0165f); // let the last job finish inside the scene's lifetime
    SetStepCounters(state, double(STEPS) * scene.nodes * count, double(STEPS) * scene.edges * count);
    state.counters["nodes"] = scene.nodes;
    state.counters["edges"] = scene.edges;
}
BENCHMARK(SoftBodyFrame)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

void SoftBodyStep(benchmark::State& state) {
    BenchScene scene(1);
    ConvertValue(0.0165f); // no job runs from here on
    auto object = App::GetApp()->GetObject(100);
    auto body = object->GetComponents<NorvikEngine::SoftBodyComponent>().at(0);
    long counted = 0;
    for (auto _ : state) {
        const long before = BenchAllocations::Begin();
        for (int i = 0; i < STEPS; ++i) {
            body->PhysicsUpdate();
        }
        counted += BenchAllocations::End() - before;
        body->Sync();
        body->BridgeWrite(); // keeps accumulators and shocks as in a real frame
    }
    SetStepCounters(state, double(STEPS) * scene.nodes, double(STEPS) * scene.edges);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(counted), benchmark::Counter::kAvgIterations);
}
BENCHMARK(SoftBodyStep)->Unit(benchmark::kMicrosecond);

// The floor: the same lattice with the least a mass-spring simulation needs.
void MassSpringFloor(benchmark::State& state) {
    const Skeleton s = BenchCarSkeleton();
    struct P {
        float x, y, z, vx, vy, vz, fx, fy, fz, m;
    };
    struct S {
        int a, b;
        float rest, k, c;
    };
    std::vector<P> p;
    for (const NorvikSkeleton::Node& n : s.Nodes) {
        p.push_back(P{n.X, n.Y + 0.01f, n.Z, 0, 0, 0, 0, 0, 0, n.Mass});
    }
    std::vector<S> springs;
    for (const NorvikSkeleton::Edge& e : s.Edges) {
        const P& a = p[static_cast<size_t>(e.Node1)];
        const P& b = p[static_cast<size_t>(e.Node2)];
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        springs.push_back(S{e.Node1, e.Node2, std::sqrt(dx * dx + dy * dy + dz * dz), e.Spring, e.Damping});
    }
    const float dt = 0.0005f;
    for (auto _ : state) {
        for (int step = 0; step < STEPS; ++step) {
            for (P& n : p) {
                const float inv = 1.0f / n.m;
                n.vx += n.fx * inv * dt;
                n.vy += n.fy * inv * dt;
                n.vz += n.fz * inv * dt;
                n.x += n.vx * dt;
                n.y += n.vy * dt;
                n.z += n.vz * dt;
                if (n.y < 0.0f) {
                    n.y = 0.0f;
                    n.vy = n.vy < 0.0f ? 0.0f : n.vy;
                }
                n.fx = 0;
                n.fy = -9.8f * n.m;
                n.fz = 0;
            }
            for (const S& e : springs) {
                P& a = p[static_cast<size_t>(e.a)];
                P& b = p[static_cast<size_t>(e.b)];
                const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
                const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
                const float u = 1.0f / len;
                const float v = ((a.vx - b.vx) * dx + (a.vy - b.vy) * dy + (a.vz - b.vz) * dz) * u;
                const float f = (-e.k * (len - e.rest) - e.c * v) * u;
                a.fx += dx * f;
                a.fy += dy * f;
                a.fz += dz * f;
                b.fx -= dx * f;
                b.fy -= dy * f;
                b.fz -= dz * f;
            }
        }
        benchmark::DoNotOptimize(p.data());
        benchmark::ClobberMemory();
    }
    SetStepCounters(state, double(STEPS) * static_cast<double>(p.size()),
                    double(STEPS) * static_cast<double>(springs.size()));
}
BENCHMARK(MassSpringFloor)->Unit(benchmark::kMicrosecond);

} // namespace
