// The engine's headline figures side by side in one run, all through the C exports:
//   Lattice/B          B lattices (10 x 5 x 6 nodes 0.4 m apart, 5 kg each, axis and face-diagonal
//                      edges, k = 2e6 N/m, c = 200 N·s/m) resting on flat terrain, one 33-step frame
//   Floor/B            the same lattice stepped by an external hand-written program, when
//                      NORVIK_FLOOR names it (run as `FLOOR 20000 B B simd`); skipped otherwise
//   ShippedCars/N      N of the game's cars (its prefab, its skeleton) resting on its terrain
//   PacedFrame/N       the same, one frame every 16.5 ms of real time: process CPU per frame
//   CarsBlock/N, CarsApart/N   N cars side by side, bodies touching, against the same cars apart
// The worker count is fixed per process: NORVIK_WORKERS (default here 8). scripts/bench-table.py
// runs this with 1 and 8 workers, interleaved, and prints the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bridge/BridgeComponents.h"
#include "bridge/FWorld.h"
#include "bridge/SoftBodyComponent.h"
#include "host/app/HostApp.h"
#include "host/core/Application.h"
#include "host/scene/Lifecycle.h"
#include "host/scene/Scene.h"
#include "norvik_engine.h"
#include "norvik_fixtures/CountingAllocator.h"
#include "norvik_fixtures/Scenes.h"
#include "visuals/VisualsComponents.h"

namespace {

namespace fs = std::filesystem;
namespace Host = NorvikEngine::Host;
using namespace NorvikFixtures;

[[maybe_unused]] const bool kWorkersSet = [] {
    setenv("NORVIK_WORKERS", "8", 0); // keep a value given by the caller
    return true;
}();

constexpr int kSteps = 33;
constexpr float kFrame = 0.0165f;

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// ---------------------------------------------------------------------------------------------
// The lattice.

void Lattice(benchmark::State& state) {
    const int bodies = static_cast<int>(state.range(0));
    const Skeleton skeleton = FloorLattice();
    const int nodes = static_cast<int>(skeleton.Nodes.size());
    SkeletonHandle handle(skeleton);
    auto terrain = FlatTerrain(0.0f, -100.0f, -100.0f, 200.0f);
    {
        World world;
        world.AddDefaultMaterial();
        world.AddTerrain(*terrain, 1);
        std::vector<std::unique_ptr<SoftBodyExchange>> exchanges;
        for (int b = 0; b < bodies; ++b) {
            // 1 m between neighbouring bodies, as the floor lays them out.
            const float z = static_cast<float>(b) * (5 * 0.4f + 1.0f);
            exchanges.push_back(
                std::make_unique<SoftBodyExchange>(handle.get(), nodes, norvik_float3{0, 0.2f, z}));
            world.AddSoftBody(*exchanges.back(), 100 + b);
        }
        world.Start();
        world.Frames(30);
        for (auto _ : state) {
            world.Frame();
        }
        ConvertValue(kFrame);
    }
    const double edgeSteps = static_cast<double>(skeleton.Edges.size()) * kSteps * bodies;
    state.counters["ns_per_edge_step"] = benchmark::Counter(
        edgeSteps * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["edges"] = static_cast<double>(skeleton.Edges.size());
}
BENCHMARK(Lattice)->ArgName("bodies")->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

void Floor(benchmark::State& state) {
    const char* floor = std::getenv("NORVIK_FLOOR");
    if (floor == nullptr || *floor == '\0') {
        state.SkipWithError("NORVIK_FLOOR is not set");
        return;
    }
    const int bodies = static_cast<int>(state.range(0));
    const std::string command =
        std::string(floor) + " 20000 " + std::to_string(bodies) + " " + std::to_string(bodies) + " simd";
    double nsPerEdgeStep = 0.0;
    for (auto _ : state) {
        FILE* out = popen(command.c_str(), "r");
        char line[1024] = {};
        const bool read = out != nullptr && std::fgets(line, sizeof line, out) != nullptr;
        if (out != nullptr) {
            pclose(out);
        }
        const char* field = read ? std::strstr(line, "ns_per_edge_step=") : nullptr;
        if (field == nullptr) {
            state.SkipWithError("the floor printed no ns_per_edge_step");
            return;
        }
        nsPerEdgeStep = std::atof(field + std::strlen("ns_per_edge_step="));
        // One iteration stands for one 33-step frame of the lattices.
        state.SetIterationTime(nsPerEdgeStep * 2042.0 * kSteps * bodies * 1e-9);
    }
    state.counters["ns_per_edge_step"] = nsPerEdgeStep;
}
BENCHMARK(Floor)->ArgName("bodies")->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// The game's car, set up by the game's own bridge in a headless host, then stepped through the
// exports alone (the game side's per-frame work is not part of the figure).

fs::path SourceAssets() {
    return fs::path(NORVIK_SOURCE_DIR) / "assets";
}

class CarScene {
public:
    /// count cars in rows of `perRow`, `gapX` and `gapZ` metres between their bounds.
    CarScene(int count, int perRow, float gapX, float gapZ) {
        root = fs::temp_directory_path() / ("norvik_bench_assets_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::copy(SourceAssets(), root, fs::copy_options::recursive);
        std::ofstream(root / "scenes" / "build.json") << R"({"scenes": ["bridge_world"]})";
        Host::HostApp::Reset();
        Host::RunOptions o;
        o.headless = true;
        o.assetsFolder = root.string();
        o.dataFolder = (root / "data").string();
        Host::HostApp::Initialize(o);
        NorvikEngine::Bridge::RegisterComponents();
        NorvikEngine::Visuals::RegisterComponents();
        Host::SetPlaying(true);
        NorvikEngine::Bridge::FWorld::deltaTime = 0.0f;
        Host::SceneManager::LoadScene(0);
        world = NorvikEngine::Bridge::FWorld::instance();

        world->StartLevel();
        HostFrames(10);
        // The scene's own car, settled, gives the size of one car; the others join the running
        // level from the next frame on.
        auto* first = Host::SceneManager::FindObjectOfType<NorvikEngine::Bridge::SoftBodyComponent>();
        const Host::Vector3 spawn = first->node().position();
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
        for (const auto& p : first->NodePositions()) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
        nodes = static_cast<int>(first->NodePositions().size());
        const float pitchX = maxX - minX + gapX;
        const float pitchZ = maxZ - minZ + gapZ;
        auto prefab = Host::Prefab::Load("car_hatch");
        for (int i = 1; i < count; ++i) {
            const Host::Vector3 at{spawn.x + pitchX * static_cast<float>(i % perRow), spawn.y,
                                   spawn.z + pitchZ * static_cast<float>(i / perRow)};
            Host::SceneManager::Instantiate(*prefab, at, Host::Quaternion::identity());
        }
        HostFrames(60);
        cars = static_cast<int>(
            Host::SceneManager::FindObjectsOfType<NorvikEngine::Bridge::SoftBodyComponent>().size());
    }
    ~CarScene() {
        ConvertValue(kFrame); // the last job ends before the scene goes
        Host::HostApp::Shutdown();
        Host::SetPlaying(false);
        Host::HostApp::Reset();
        fs::remove_all(root);
    }
    static void HostFrames(int n) {
        for (int f = 0; f < n; ++f) {
            Host::HostApp::UpdateFrame(1.0f / 60.0f);
            Host::HostApp::EndFrame();
        }
    }
    /// One engine frame as the game drives it: wait for the previous job and publish, then launch.
    static void Frame() {
        ConvertValue(kFrame);
        ConvertValue2(kFrame);
    }
    bool Sound() const {
        for (auto* body : Host::SceneManager::FindObjectsOfType<NorvikEngine::Bridge::SoftBodyComponent>()) {
            for (const auto& p : body->NodePositions()) {
                if (!std::isfinite(p.x + p.y + p.z)) {
                    return false;
                }
            }
        }
        return true;
    }

    fs::path root;
    NorvikEngine::Bridge::FWorld* world = nullptr;
    int nodes = 0;
    int cars = 0;
};

void ShippedCars(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CarScene scene(n, 16, 3.0f, 4.0f);
    long allocations = 0;
    for (auto _ : state) {
        const long before = BenchAllocations::Begin();
        CarScene::Frame();
        allocations += BenchAllocations::End() - before;
    }
    // Every thread's heap allocations per frame: launching the frame's job (its task) is one, the
    // steps should add none.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["cars"] = scene.cars;
    state.counters["nodes"] = scene.nodes;
    state.counters["workers"] = std::atoi(std::getenv("NORVIK_WORKERS"));
    // T1 N / (8 TN) with T1, one car on one worker, from NORVIK_BENCH_T1_MS (the script measures it
    // in its one-worker run).
    if (const char* t1 = std::getenv("NORVIK_BENCH_T1_MS")) {
        state.counters["efficiency"] =
            benchmark::Counter(std::atof(t1) * 1e-3 * n / 8.0, benchmark::Counter::kIsIterationInvariantRate);
    }
    if (!scene.Sound()) {
        state.SkipWithError("a car blew up");
    }
}
BENCHMARK(ShippedCars)
    ->ArgName("cars")
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void PacedFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CarScene scene(n, 16, 3.0f, 4.0f);
    const auto period = std::chrono::microseconds(16500);
    auto next = std::chrono::steady_clock::now();
    double cpu = 0.0;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        CarScene::Frame();
        next += period;
        std::this_thread::sleep_until(next);
        cpu += ProcessCpuSeconds() - before;
    }
    state.counters["cpu_ms_per_frame"] = cpu * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(PacedFrame)
    ->ArgName("cars")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Bodies 2 cm apart side by side and nose to tail: their bounds overlap, so body contact runs.
void CarsBlock(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CarScene scene(n, n <= 2 ? n : n / 2, 0.02f, 0.02f);
    for (auto _ : state) {
        CarScene::Frame();
    }
    state.counters["cars"] = scene.cars;
    if (!scene.Sound()) {
        state.SkipWithError("a car blew up");
    }
}
BENCHMARK(CarsBlock)->ArgName("cars")->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void CarsApart(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CarScene scene(n, n <= 2 ? n : n / 2, 3.0f, 4.0f);
    for (auto _ : state) {
        CarScene::Frame();
    }
    state.counters["cars"] = scene.cars;
}
BENCHMARK(CarsApart)->ArgName("cars")->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
