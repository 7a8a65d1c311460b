// The frame loop shared by the headless and the windowed runner, the run options of the game
// executable, per-frame telemetry, and the hook through which the windowed runner plugs in.
//
// One frame:
//   UpdateFrame(dt): pending scene switch → Time and Input → Start of new components → UI pointer
//                    events → Update → due delayed calls → LateUpdate → particles → audio
//   (the windowed runner draws here)
//   EndFrame():      OnEndOfFrame → deferred destruction → debug lines cleared → telemetry row
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace NorvikEngine::Host {

struct RunOptions {
    bool headless = false;
    int sceneIndex = 0;         ///< build index of the first scene
    int frames = -1;            ///< frames to run; -1: until quit
    std::string inputScript;    ///< JSON input timeline (host/ScriptedInput.h), may be empty
    std::string telemetryPath;  ///< per-frame CSV; "-" for standard output; empty: none
    std::string screenshotPath; ///< windowed: PNG written after `screenshotFrame` frames
    int screenshotFrame = -1;
    int width = 1280, height = 720;         ///< window or virtual screen, pixels
    float headlessFrameTime = 1.0f / 60.0f; ///< s of real time per headless frame
    std::string dataFolder;                 ///< the user's data folder; empty: from the environment
    std::string assetsFolder;               ///< empty: found from the executable or the working directory
};

/// Per-frame telemetry: the loop records frame, time, unscaled frame time and time scale; game
/// code adds named values (the car's speed, rpm, …) with Set. Columns appear in the order they
/// are first set; a value not set in a frame is written empty.
class Telemetry {
public:
    static void Set(std::string_view column, double value);
    static bool enabled();
    /// Loop side.
    static void Open(std::ostream* out);
    static void WriteRow();
    static void Close();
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
    static int RunHeadless(const RunOptions& options);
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
