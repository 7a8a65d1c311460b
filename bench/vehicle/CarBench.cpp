// Cost of a 33-step frame for complete cars (about 300 nodes, four wheels, engine, two
// differentials, stability control, steering and, when the engine has it, a body collider) on a
// flat terrain, measured at the C boundary as the game drives it: each iteration is one
// ConvertValue (waits for the previous physics job) plus one ConvertValue2 (launches the next).
//
// The worker count is fixed per process: NORVIK_WORKERS (default here 8). Run once with
// NORVIK_WORKERS=1 for the single-core figure.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "norvik_fixtures/CarFixture.h"
#include "norvik_fixtures/CountingAllocator.h"

namespace {

using VehicleCar::Car;
using VehicleCar::CarOptions;

[[maybe_unused]] const bool kWorkersSet = [] {
    setenv("NORVIK_WORKERS", "8", 0); // keep a value given by the caller
    return true;
}();

struct Scene {
    VehicleCar::CarWorld world;
    std::vector<std::unique_ptr<Car>> cars;
    bool bodyCollider = true;

    /// Cars in a grid 4 m apart sideways and 7 m apart lengthwise, each driving in a circle (full
    /// lock, part throttle) so that they stay on the terrain however long the benchmark runs.
    void AddCars(int n, float throttle) {
        for (int i = 0; i < n; ++i) {
            CarOptions o = VehicleCar::BenchCarOptions();
            o.origin = norvik_float3{static_cast<float>(i % 8) * 4.0f - 14.0f, 0.02f,
                                     static_cast<float>(i / 8) * 7.0f};
            AddCar(o, throttle);
            cars.back()->steeringInput = 1.0f;
        }
    }
    void AddCar(CarOptions o, float throttle) {
        o.bodyCollider = bodyCollider;
        cars.push_back(std::make_unique<Car>(o));
        if (!cars.back()->AddTo(static_cast<int32_t>(cars.size()) + 10)) {
            // The engine has no body collider yet: fall back to cars without one.
            bodyCollider = false;
            o.bodyCollider = false;
            cars.back() = std::make_unique<Car>(o);
            cars.back()->AddTo(static_cast<int32_t>(cars.size()) + 10);
        }
        cars.back()->throttle = throttle;
    }
};

void Run(benchmark::State& state, Scene& scene) {
    scene.world.world.Start();
    scene.world.Frames(30);
    long allocations = 0;
    for (auto _ : state) {
        const long before = BenchAllocations::Begin();
        scene.world.Frames(1);
        allocations += BenchAllocations::End() - before;
    }
    // Heap allocations per frame, every thread: the launch of the frame's physics job (its task)
    // is one; the 33 steps themselves should add none.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["cars"] = static_cast<double>(scene.cars.size());
    state.counters["nodes"] = static_cast<double>(scene.cars.front()->NodeCount());
    state.counters["body_collider"] = scene.bodyCollider ? 1 : 0;
    state.counters["speed_m_s"] = scene.cars.front()->ForwardSpeed();
}

void BM_CarsFrame(benchmark::State& state) {
    Scene scene;
    scene.AddCars(static_cast<int>(state.range(0)), 0.25f);
    Run(state, scene);
}
// Real time is the frame's latency; process CPU time is the work of every worker together, the
// better figure on a loaded machine.
BENCHMARK(BM_CarsFrame)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_TwoCarsPressed(benchmark::State& state) {
    // The rear car drives into the front one, which brakes: the bodies stay pressed together.
    Scene scene;
    CarOptions rear = VehicleCar::BenchCarOptions();
    scene.AddCar(rear, 0.3f);
    CarOptions front = VehicleCar::BenchCarOptions();
    front.origin = norvik_float3{0, 0.02f, 4.1f};
    scene.AddCar(front, 0.0f);
    scene.cars.back()->brake = 0.3f;
    Run(state, scene);
    state.counters["gap_m"] = scene.cars[1]->Centre().z - scene.cars[0]->Centre().z - 4.0f;
}
BENCHMARK(BM_TwoCarsPressed)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
