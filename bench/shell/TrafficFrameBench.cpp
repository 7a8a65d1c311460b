// The game's frame on the hills loop with traffic: the player's car and 0 or 8 traffic cars (all
// of them soft bodies in body contact), the telemetry overlay shown, run headless through the
// host's frame loop one 1/60 s host frame per iteration. Drawing is not included: a headless run
// has no window. Each run reports medians over its frames, in milliseconds:
//
//   frame_ms    the whole host frame on the main thread, as the game runs it: the physics job
//               runs on the pool while the game side works, and the frame waits for what is left
//   game_ms     the game side's own work in the frame: the frame less the time in engine calls
//   physics_ms  the physics job alone ("serial" runs only: the job launched by ConvertValue2 is
//               waited for at once, so the engine call's time is the job's)
//
// The frame budget is 16.7 ms (60 frames a second); in an overlapped frame the main thread waits
// only for the part of the job that outlasts the game side.
//   bench_shell --benchmark_filter=HillsTraffic
#include "shell/LevelManager.h"
#include "shell/ShellComponents.h"
#include "shell/TelemetryOverlay.h"

#include "bridge/EngineApi.h"
#include "bridge/FWorld.h"
#include "bridge/SoftBodyComponent.h"

#include "visuals/TrafficDriver.h"

#include "host/app/HostApp.h"
#include "host/core/Application.h"
#include "host/core/Preferences.h"
#include "host/devices/Input.h"
#include "host/scene/Lifecycle.h"
#include "host/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace NorvikEngine;
using Clock = std::chrono::steady_clock;

Bridge::EngineApi native{};
bool serial = false;
double engineSeconds = 0.0; ///< time inside engine frame calls this host frame

double Since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void TimedConvertValue(float dt) {
    const auto t0 = Clock::now();
    native.ConvertValue(dt);
    engineSeconds += Since(t0);
}

void TimedConvertValue2(float dt) {
    const auto t0 = Clock::now();
    native.ConvertValue2(dt);
    // Waiting at once for the job just launched measures it alone; its results are published
    // again, unchanged, by the next frame's call.
    if (serial)
        native.ConvertValue(dt);
    engineSeconds += Since(t0);
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void HillsTraffic(benchmark::State& state) {
    const int traffic = static_cast<int>(state.range(0));
    serial = state.range(1) != 0;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("norvik_bench_shell_" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    Host::HostApp::Reset();
    Host::RunOptions o;
    o.headless = true;
    o.assetsFolder = NORVIK_ASSETS_DIR;
    o.dataFolder = data.string();
    Host::HostApp::Initialize(o);
    Shell::RegisterGameComponents();
    Host::Preferences::SetInt(Visuals::TrafficRoute::kCountKey, traffic);
    Host::Preferences::SetInt(Shell::TelemetryOverlay::kShownKey, 1);
    native = Bridge::EngineApi::Current();
    Bridge::EngineApi timed = native;
    timed.ConvertValue = TimedConvertValue;
    timed.ConvertValue2 = TimedConvertValue2;
    const Bridge::EngineApi previous = Bridge::EngineApi::Install(timed);

    int index = -1;
    for (int i = 0; i < Host::SceneManager::sceneCountInBuildSettings(); ++i)
        if (Host::SceneManager::GetSceneNameByBuildIndex(i) == "hills")
            index = i;
    if (index < 0) {
        state.SkipWithError("no hills scene in the build list");
        return;
    }
    Host::SceneManager::LoadScene(index);
    Host::SetPlaying(true);
    const auto frame = [] {
        Host::HostApp::UpdateFrame(1.0f / 60.0f);
        Host::HostApp::EndFrame();
    };
    // Loading, the start and the settling of every car on its wheels; the player's car then
    // drives off at part throttle while the traffic goes round.
    for (int i = 0; i < 120; ++i)
        frame();
    Host::Input::FeedAxisOverride("Vertical", 0.4f);
    std::vector<double> frames, game, physics;
    for (auto _ : state) {
        engineSeconds = 0.0;
        const auto t0 = Clock::now();
        frame();
        const double total = Since(t0);
        frames.push_back(total);
        game.push_back(total - engineSeconds);
        physics.push_back(engineSeconds);
    }
    const auto ms = [](double s) { return benchmark::Counter(1000.0 * s); };
    state.counters["frame_ms"] = ms(Median(frames));
    state.counters["game_ms"] = ms(Median(game));
    if (serial)
        state.counters["physics_ms"] = ms(Median(physics));
    state.counters["cars"] =
        static_cast<double>(Host::SceneManager::FindObjectsOfType<Bridge::SoftBodyComponent>().size());

    Host::Input::ClearAxisOverride("Vertical");
    Host::HostApp::Shutdown();
    Host::HostApp::Reset();
    Bridge::EngineApi::Install(previous);
    std::filesystem::remove_all(data);
}

// {traffic cars, serial}: 600 frames are ten seconds of play.
BENCHMARK(HillsTraffic)
    ->ArgNames({"traffic", "serial"})
    ->Args({0, 0})
    ->Args({8, 0})
    ->Args({0, 1})
    ->Args({8, 1})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

} // namespace
