// Scheduling overhead of the physics job: one job of 33 steps (66 barriers) over objects whose
// components do nothing, for 1, 8 and 64 objects on 1, 2 and 8 workers. What is measured is the
// pool alone: task hand-over, wake-ups and the two barriers of every step.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/Application.h"
#include "app/ThreadPool.h"

namespace {

class EmptyComponent : public Component {};

void BM_EmptyPhysicsJob(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int workers = static_cast<int>(state.range(1));
    App::DisposeThreadPool();
    setenv("NORVIK_WORKERS", std::to_string(workers).c_str(), 1);
    App::CreateThreadPool();
    unsetenv("NORVIK_WORKERS");
    App::CreateApplication();
    App::Application* app = App::GetApp();
    for (int i = 0; i < objects; ++i) {
        auto object = std::make_shared<Object>();
        object->id = i;
        object->AddComponent(std::make_shared<EmptyComponent>());
        app->RegisterObject(object);
    }
    App::StartApplication();
    app->SyncPhysicsThread();

    for (auto _ : state) {
        // One frame's job, launched and waited for as ConvertValue2 and ConvertValue do.
        app->ResumePhysicsThread();
        app->SyncPhysicsThread();
    }
    state.counters["barriers/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 66.0, benchmark::Counter::kIsRate);
    App::DisposeApplication();
}

BENCHMARK(BM_EmptyPhysicsJob)
    ->ArgNames({"objects", "workers"})
    ->ArgsProduct({{1, 8, 64}, {1, 2, 8}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
