// Cost of the collision queries a physics step makes per node, and of ray casts. Each benchmark
// walks a fixed set of 256 query points so the numbers include realistic cache behaviour of the
// hash buckets; items/s is queries per second.
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "norvik_fixtures/CollisionFixtures.h"

using NorvikEngine::CollisionManager;
using NorvikEngine::float3;
using NorvikEngine::HitData;
using NorvikEngine::Ray;

namespace {

constexpr float dt = 0.0005f;

// A 100 m bumpy terrain (257² samples), a yard of 64 boxes and a 4096-triangle ground mesh, as on a
// track.
struct Scene {
    CollisionManager world;
    std::vector<float3> points;

    Scene() {
        world.AddPhysicsMaterial({});
        NorvikTest::TerrainRecord terrain({0, 0, 0}, {100, 5, 100}, 257, [](int i, int j) {
            return 0.5f + 0.1f * std::sin(i * 0.1f) * std::cos(j * 0.13f);
        });
        world.AddTerrain(terrain.Build());
        for (int k = 0; k < 64; ++k) {
            NorvikTest::AddBox(world, k + 1, {110.0f + (k % 8) * 4.0f, 1.0f, 10.0f + (k / 8) * 4.0f},
                               {1.5f, 1, 1.5f});
        }
        std::vector<float3> v;
        std::vector<int32_t> idx;
        const int n = 33; // 32 × 32 quads over [200, 264] × [0, 64]
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                v.push_back({200.0f + i * 2.0f, 0.5f + 0.2f * std::sin(i * 0.5f), j * 2.0f});
            }
        }
        for (int j = 0; j + 1 < n; ++j) {
            for (int i = 0; i + 1 < n; ++i) {
                const int a = j * n + i;
                idx.insert(idx.end(), {a, a + n + 1, a + 1, a, a + n, a + n + 1});
            }
        }
        NorvikTest::AddMesh(world, 1000, v, idx);
    }

    // 256 points over [x0, x0 + w] × [z0, z0 + w] at height y (deterministic).
    void Points(float x0, float z0, float w, float y) {
        points.clear();
        for (int k = 0; k < 256; ++k) {
            const float fx = static_cast<float>((k * 37) % 256) / 256.0f;
            const float fz = static_cast<float>((k * 101) % 256) / 256.0f;
            points.push_back({x0 + fx * w, y, z0 + fz * w});
        }
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

template <class Query> void RunNodes(benchmark::State& state, Query query) {
    Scene& s = TheScene();
    std::vector<NorvikEngine::node_cl> nodes;
    for (const float3& p : s.points) {
        nodes.push_back(NorvikTest::MakeNode(p, {0.5f, -1.0f, 0.0f}));
    }
    int contacts = 0;
    for (auto _ : state) {
        for (auto& node : nodes) {
            node.force = float3(0.0f, -9.8f, 0.0f);
            contacts += query(s.world, node) ? 1 : 0;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
    state.counters["contact_ratio"] =
        static_cast<double>(contacts) / static_cast<double>(state.iterations() * nodes.size());
}

void BM_GroundCollision_Terrain(benchmark::State& state) {
    TheScene().Points(1, 1, 98, 1.0f); // below the surface (heights 2 … 3 m): every node in contact
    RunNodes(state,
             [](const CollisionManager& w, NorvikEngine::node_cl& n) { return w.GroundCollision(n, dt); });
}
BENCHMARK(BM_GroundCollision_Terrain);

// A car's nodes are close together: the same queries over a 2 × 4 m patch stay in cache.
void BM_GroundCollision_TerrainCarPatch(benchmark::State& state) {
    TheScene().Points(40, 40, 3, 1.0f);
    RunNodes(state,
             [](const CollisionManager& w, NorvikEngine::node_cl& n) { return w.GroundCollision(n, dt); });
}
BENCHMARK(BM_GroundCollision_TerrainCarPatch);

void BM_GroundCollision_Airborne(benchmark::State& state) {
    TheScene().Points(1, 1, 98, 10.0f);
    RunNodes(state,
             [](const CollisionManager& w, NorvikEngine::node_cl& n) { return w.GroundCollision(n, dt); });
}
BENCHMARK(BM_GroundCollision_Airborne);

void BM_NodeCollision_Boxes(benchmark::State& state) {
    TheScene().Points(108.5f, 8.5f, 31, 1.5f); // inside the yard, half the points inside a box
    RunNodes(state,
             [](const CollisionManager& w, NorvikEngine::node_cl& n) { return w.NodeCollision(n, dt); });
}
BENCHMARK(BM_NodeCollision_Boxes);

void BM_NodeCollision_Triangles(benchmark::State& state) {
    TheScene().Points(201, 1, 62, 0.45f); // just under the mesh
    RunNodes(state,
             [](const CollisionManager& w, NorvikEngine::node_cl& n) { return w.NodeCollision(n, dt); });
}
BENCHMARK(BM_NodeCollision_Triangles);

void BM_NodeCollision_AboveEverything(benchmark::State& state) {
    TheScene().Points(108.5f, 8.5f, 31, 5.0f); // the top-height early-out
    RunNodes(state,
             [](const CollisionManager& w, NorvikEngine::node_cl& n) { return w.NodeCollision(n, dt); });
}
BENCHMARK(BM_NodeCollision_AboveEverything);

void BM_RayCast(benchmark::State& state) {
    Scene& s = TheScene();
    // Horizontal unit rays through the box yard, or downward rays onto the mesh.
    const bool down = state.range(0) == 1;
    s.Points(down ? 201.0f : 100.0f, down ? 1.0f : 9.0f, down ? 62.0f : 30.0f, down ? 5.0f : 1.0f);
    int hits = 0;
    for (auto _ : state) {
        for (const float3& p : s.points) {
            HitData hit;
            const Ray ray(p, down ? float3(0, -1, 0) : float3(1, 0, 0));
            hits += s.world.RayCast(ray, 50.0f, hit) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.points.size()));
    state.counters["hit_ratio"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations() * s.points.size());
}
BENCHMARK(BM_RayCast)->Arg(0)->Arg(1)->ArgNames({"down"});

} // namespace
