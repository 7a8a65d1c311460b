// The frame loop shared by the headless and the windowed runner, the run options of the game
// executable, per-frame telemetry, and the hook through which the windowed runner plugs in.
//
// One frame:
//   UpdateFrame(dt): pending scene switch → Time and Input → Start of new components → UI pointer
//                    events → Update → due delayed calls → LateUpdate → particles → audio
//   (the windowed runner draws here)
//   EndFrame():      OnEndOfFrame → deferred destruction → debug lines cleared → telemetry row
#pragma once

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

/// Per-frame telemetry, one CSV line per frame, or one per record when the frame has records (a
/// line per car): the loop writes frame, time, unscaled frame time and time scale on every line;
/// game code adds frame values with Set and records with AddRecord/SetInRecord. The header holds
/// the declared columns and those set before the first line; a column first seen later is left
/// out (with a warning). Lines are written and flushed as they are made, so memory stays bounded
/// and a run that dies keeps what it wrote.
class Telemetry {
public:
    static bool enabled();
    /// Adds columns to the header, in order; only before the first line is written.
    static void Declare(const std::vector<std::string>& columns);
    /// A value of the current frame, written on each of its lines.
    static void Set(std::string_view column, double value);
    /// Starts another line of the current frame; SetInRecord fills it.
    static void AddRecord();
    /// A value of the last record; an empty value leaves the field empty.
    static void SetInRecord(std::string_view column, std::optional<double> value);
    /// Runs at the end of every frame, just before the frame's lines are written (the game adds
    /// its records here). One source; an empty function removes it.
    static void SetFrameSource(std::function<void()> source);

    /// Loop side. OpenPath: a file, or "-" for standard output, which then carries the CSV alone:
    /// whatever else is written to standard output from then on goes to standard error. Returns
    /// false with a message when the file cannot be written.
    static bool OpenPath(const std::string& path, std::string& error);
    static void Open(std::ostream* out);
    static void WriteRow();
    static void Close();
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
