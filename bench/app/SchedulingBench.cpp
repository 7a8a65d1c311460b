// Scheduling overhead of the physics job: one job of 33 steps (66 barriers) over objects whose
// components do nothing, for 1, 8 and 64 objects on 1, 2 and 8 workers. What is measured is the
// pool alone: task hand-over, wake-ups and the two barriers of every step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>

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

// A component whose step is a fixed amount of arithmetic (about as long as a car's soft-body
// step), so that the pool's spread of real work over the workers shows: on w free cores, 8 such
// objects should take about 1/min(w, 8) of the one-worker time.
class BusyComponent : public Component {
public:
    void PhysicsUpdate() override {
        float x = seed;
        for (int i = 0; i < 20000; ++i) {
            x = x * 0.999f + 0.001f;
        }
        seed = x;
    }
    float seed = 0.5f;
};

void BM_BusyPhysicsJob(benchmark::State& state) {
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
        object->AddComponent(std::make_shared<BusyComponent>());
        app->RegisterObject(object);
    }
    App::StartApplication();
    app->SyncPhysicsThread();
    for (auto _ : state) {
        app->ResumePhysicsThread();
        app->SyncPhysicsThread();
    }
    App::DisposeApplication();
}

BENCHMARK(BM_BusyPhysicsJob)
    ->ArgNames({"objects", "workers"})
    ->ArgsProduct({{8, 32}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace

namespace {

// CPU time charged to the pool's worker threads, microseconds.
double WorkerCpuMicroseconds() {
    double total = 0.0;
    for (auto& worker : App::GetThreadPool()->workers) {
        clockid_t clock;
        timespec ts{};
        if (pthread_getcpuclockid(worker.native_handle(), &clock) == 0 && clock_gettime(clock, &ts) == 0) {
            total += static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
        }
    }
    return total;
}

// Idle workers must use no processor time between jobs. Reports the CPU time of the worker
// threads (their own thread clocks) during 100 ms without a job, starting 5 ms after a job ended,
// and during the first 5 ms (the short spin in the queue's take before a worker blocks).
void BM_IdleWorkersBetweenJobs(benchmark::State& state) {
    const int workers = static_cast<int>(state.range(0));
    App::DisposeThreadPool();
    setenv("NORVIK_WORKERS", std::to_string(workers).c_str(), 1);
    App::CreateThreadPool();
    unsetenv("NORVIK_WORKERS");
    App::CreateApplication();
    App::Application* app = App::GetApp();
    for (int i = 0; i < 8; ++i) {
        auto object = std::make_shared<Object>();
        object->AddComponent(std::make_shared<EmptyComponent>());
        app->RegisterObject(object);
    }
    App::StartApplication();
    app->SyncPhysicsThread();
    double settleCpu = 0.0;
    double idleCpu = 0.0;
    for (auto _ : state) {
        app->ResumePhysicsThread();
        app->SyncPhysicsThread();
        const double jobEnd = WorkerCpuMicroseconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double settled = WorkerCpuMicroseconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        settleCpu += settled - jobEnd;
        idleCpu += WorkerCpuMicroseconds() - settled;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["settle_cpu_us_first_5ms"] = settleCpu / n;
    state.counters["idle_cpu_us_per_100ms"] = idleCpu / n;
    App::DisposeApplication();
}

BENCHMARK(BM_IdleWorkersBetweenJobs)
    ->ArgName("workers")
    ->Arg(8)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace
