// The frame loop shared by the headless and the windowed runner, the run options of the game
// executable (whose telemetry lines are host/core/Telemetry.h), and the hook through which the
// windowed runner plugs in.
//
// One frame:
//   UpdateFrame(dt): pending scene switch → Time and Input → Start of new components → UI pointer
//                    events → Update → due delayed calls → LateUpdate → particles → audio
//   (the windowed runner draws here)
//   EndFrame():      OnEndOfFrame → deferred destruction → debug lines cleared → telemetry row
#pragma once

#include "host/core/Telemetry.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace NorvikEngine::Host {

struct RunOptions {
    bool headless = false;
    int sceneIndex = 0;         ///< build index of the first scene
    int frames = -1;            ///< frames to run; -1: until quit
    std::string inputScript;    ///< JSON input timeline (host/app/ScriptedInput.h), may be empty
    std::string telemetryPath;  ///< per-frame CSV; "-" for standard output; empty: none
    std::string screenshotPath; ///< windowed: PNG written after `screenshotFrame` frames
    int screenshotFrame = -1;
    int width = 1280, height = 720;         ///< window or virtual screen, pixels
    float headlessFrameTime = 1.0f / 60.0f; ///< s of real time per headless frame
    std::string dataFolder;                 ///< the user's data folder; empty: from the environment
    std::string assetsFolder;               ///< empty: found from the executable or the working directory
};

/// What a headless run does around each frame (the demo drive steers with it).
struct FrameHooks {
    /// Before frame `frame` (1 = the first) begins; false ends the run before it.
    std::function<bool(std::int64_t frame)> before;
    /// After the frame has ended.
    std::function<void(std::int64_t frame)> after;
};

class HostApp {
public:
    /// Sets up folders, preferences, built-in component types and back ends (silent audio, CPU
    /// compute unless a runner installed others). Throws std::runtime_error on bad folders.
    static void Initialize(const RunOptions& options);
    static void UpdateFrame(float unscaledDt);
    static void EndFrame();
    /// Unloads the scene (the unloaded event fires) and runs the quitting handlers once.
    static void Shutdown();
    static const RunOptions& options();
    /// Back to the state before Initialize: no scenes, time 0, no input, silent audio (tests).
    static void Reset();

    /// Runs the headless loop: loads the scene, runs the frames (or until quit), returns the
    /// exit status. A scene that fails to load prints the error and returns 1.
    static int RunHeadless(const RunOptions& options, const FrameHooks& hooks = {});
};

/// The windowed runner: set by the window back end before main runs (a static registrar in a
/// translation unit the executable links). Returns the exit status.
using WindowedRunner = int (*)(const RunOptions& options);
void SetWindowedRunner(WindowedRunner runner);
WindowedRunner GetWindowedRunner();

struct WindowedRunnerRegistrar {
    explicit WindowedRunnerRegistrar(WindowedRunner runner) { SetWindowedRunner(runner); }
};

} // namespace NorvikEngine::Host
