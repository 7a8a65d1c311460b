// The frame loop, telemetry, the headless runner and the windowed-runner hook.
#include "host/HostApp.h"

#include "host/Analytics.h"
#include "host/Audio.h"
#include "host/Compute.h"
#include "host/Input.h"
#include "host/Lifecycle.h"
#include "host/Preferences.h"
#include "host/Rendering.h"
#include "host/Resources.h"
#include "host/Scene.h"
#include "host/SceneLoader.h"
#include "host/ScriptedInput.h"
#include "host/Time.h"
#include "host/UI.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <unistd.h>

namespace NorvikEngine::Host {

namespace fs = std::filesystem;

// --- Telemetry ---

namespace {
// Drives the game frame by frame and collects a table of per-frame numbers beside it. RunHeadless
// calls Initialize, loads the first scene, then alternates UpdateFrame and EndFrame until the
// frame limit, a quit request or a script error, and finishes with Shutdown and Telemetry::Close.
// The telemetry calls share one state: Open starts it, Set fills the current row, WriteRow files
// that row at the end of a frame, and Close prints the whole table. The options, the shutdown flag
// and the windowed runner sit in function-local statics, so each exists from its first use.
struct TelemetryState {
    std::ostream* out = nullptr;
    std::vector<std::string> columns;
    std::map<std::string, std::size_t, std::less<>> index;
    std::vector<std::optional<double>> current;
    std::vector<std::vector<std::optional<double>>> rows;
};
TelemetryState& TS() {
    static TelemetryState t;
    return t;
}
} // namespace

bool Telemetry::enabled() {
    return TS().out != nullptr;
}

// The first Set of a name adds a column and later ones find it through the index, so a column
// keeps its position once given. Open registers four names, so the first new one gets index 4.
// With no stream open the call does nothing, and callers need not check enabled() first.
void Telemetry::Set(std::string_view column, double value) {
    auto& t = TS();
    if (!t.out)
        return;
    auto it = t.index.find(column);
    std::size_t i;
    if (it == t.index.end()) {
        i = t.columns.size();
        t.columns.emplace_back(column);
        t.index.emplace(std::string(column), i);
    } else {
        i = it->second;
    }
    // A row grows only as far as the highest column set in it; slots skipped on the way stay
    // nullopt and print as empty cells. Setting a column twice in one frame keeps the last value.
    if (t.current.size() <= i)
        t.current.resize(i + 1);
    t.current[i] = value;
}

// Starts from an empty state, so rows not yet closed are dropped. The stream is borrowed and must
// stay alive until Close; null leaves telemetry off.
void Telemetry::Open(std::ostream* out) {
    auto& t = TS();
    t = TelemetryState{};
    t.out = out;
    if (out) // the loop's own columns come first
        for (const char* c : {"frame", "time", "unscaled_dt", "time_scale"}) {
            t.index.emplace(c, t.columns.size());
            t.columns.emplace_back(c);
        }
}

void Telemetry::WriteRow() {
    auto& t = TS();
    if (!t.out)
        return;
    t.rows.push_back(std::move(t.current));
    // A moved-from vector has no promised content, so it is cleared to keep this frame's values
    // out of the next row.
    t.current.clear();
}

void Telemetry::Close() {
    // Rows are kept until the end so that a column first set late still gets a header.
    auto& t = TS();
    if (!t.out)
        return;
    std::ostream& o = *t.out;
    for (std::size_t c = 0; c < t.columns.size(); ++c)
        o << (c ? "," : "") << t.columns[c];
    o << "\n";
    char buf[64];
    for (auto& row : t.rows) {
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            if (c)
                o << ",";
            // Rows filed before a column existed are shorter than the header. If "speed" is column
            // 4 and is first set in frame 3, rows 1 and 2 hold four cells, so 4 < 4 fails and
            // their cell stays empty.
            if (c < row.size() && row[c]) {
                std::snprintf(buf, sizeof buf, "%.9g", *row[c]);
                o << buf;
            }
        }
        o << "\n";
    }
    o.flush();
    t = TelemetryState{};
}

// --- HostApp ---

namespace {
RunOptions& Options() {
    static RunOptions o;
    return o;
}
bool& ShutDown() {
    static bool s = false;
    return s;
}

fs::path FindAssets(const std::string& option) {
    if (!option.empty())
        return fs::absolute(option);
    if (const char* env = std::getenv("NORVIK_ASSETS_DIR"); env && *env)
        return fs::absolute(env);
    std::error_code ec;
    if (fs::exists("assets/scenes/build.json", ec))
        return fs::absolute("assets");
    // Installed next to the executable, or the source tree above a build folder.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // The walk stops at the root, whose parent is itself and would repeat forever. From
    // /opt/n/build/bin it tries that folder, then /opt/n/build, /opt/n and /opt.
    for (fs::path d = exe.parent_path(); !ec && !d.empty() && d != d.root_path(); d = d.parent_path())
        if (fs::exists(d / "assets" / "scenes" / "build.json", ec))
            return d / "assets";
    return fs::absolute("assets");
}
} // namespace

const RunOptions& HostApp::options() {
    return Options();
}

void HostApp::Initialize(const RunOptions& options) {
    Options() = options;
    ShutDown() = false;
    fs::path assets = FindAssets(options.assetsFolder);
    Assets::SetRoot(assets);
    SceneLoader::ResetBuildList();
    fs::path data = ResolveDataFolder(options.dataFolder);
    std::error_code ec;
    fs::create_directories(data, ec);
    if (ec)
        throw std::runtime_error("cannot create the data folder '" + data.string() + "': " + ec.message());
    SetApplicationFolders(assets.string(), (assets / "streaming").string(), data.string());
    Preferences::Open(data);
    OpenAnalytics(data);
    Screen::SetSize(options.width, options.height);
    ComponentRegistry::Find(""); // registers the built-in types now rather than mid-load
}

void HostApp::UpdateFrame(float unscaledDt) {
    Lifecycle::inFrame() = true;
    ProcessPendingSceneLoads();
    OnlineServices::Poll();
    Time::BeginFrame(unscaledDt);
    Input::BeginFrame(unscaledDt);
    Lifecycle::RunStart();
    EventSystem::Process(Screen::width(), Screen::height());
    Lifecycle::RunUpdate();
    Time::RunDelayedCalls();
    Lifecycle::RunLateUpdate();
    AudioSystem::Update(unscaledDt);
}

void HostApp::EndFrame() {
    Lifecycle::RunEndOfFrame();
    Lifecycle::FlushDestroyed();
    DebugDraw::Clear();
    if (Telemetry::enabled()) {
        Telemetry::Set("frame", static_cast<double>(Time::frameCount()));
        Telemetry::Set("time", Time::time());
        Telemetry::Set("unscaled_dt", Time::unscaledDeltaTime());
        Telemetry::Set("time_scale", Time::timeScale());
        // The row is filed after the end-of-frame callbacks and the destruction, so values set by
        // them still land in this frame's row.
        Telemetry::WriteRow();
    }
    Lifecycle::inFrame() = false;
}

void HostApp::Shutdown() {
    if (ShutDown())
        return;
    // The flag goes up before the handlers run, so a handler that calls Shutdown again returns at
    // once instead of recursing.
    ShutDown() = true;
    Lifecycle::inFrame() = false;
    RunQuittingHandlers();
    UnloadAllScenes();
    Lifecycle::FlushDestroyed();
    SetPlaying(false);
}

void HostApp::Reset() {
    Lifecycle::Reset();
    ResetSceneManager();
    SceneLoader::ResetBuildList();
    Time::Reset();
    Input::Reset();
    EventSystem::Reset();
    AudioSystem::Reset();
    ComputeSystem::SetBackend(nullptr);
    DebugDraw::Clear();
    DebugDraw::SetEnabled(false);
    OnlineServices::Reset();
    ResetAnalytics();
    Lifecycle::ResetErrors();
    Assets::Clear();
    ShutDown() = false;
}

int HostApp::RunHeadless(const RunOptions& options) {
    try {
        Initialize(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    std::optional<ScriptedInput> script;
    if (!options.inputScript.empty()) {
        try {
            script = ScriptedInput::Load(options.inputScript);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: input script: %s\n", e.what());
            return 1;
        }
    }
    // Declared outside the branch because Telemetry keeps only a pointer to it; it has to live
    // until the Close calls below.
    std::ofstream telemetryFile;
    if (!options.telemetryPath.empty()) {
        if (options.telemetryPath == "-") {
            Telemetry::Open(&std::cout);
        } else {
            telemetryFile.open(options.telemetryPath, std::ios::trunc);
            if (!telemetryFile) {
                std::fprintf(stderr, "error: cannot write telemetry to '%s'\n",
                             options.telemetryPath.c_str());
                return 1;
            }
            Telemetry::Open(&telemetryFile);
        }
    }
    try {
        SceneManager::LoadScene(options.sceneIndex);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        Telemetry::Close();
        return 1;
    }
    SetPlaying(true);
    int status = 0;
    // A negative limit never ends the loop by itself; 0 runs no frame but still passes through
    // Shutdown and the status checks.
    for (std::int64_t frame = 1; options.frames < 0 || frame <= options.frames; ++frame) {
        if (script) {
            try {
                script->Feed(frame);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "error: input script: %s\n", e.what());
                status = 1;
                break;
            }
        }
        UpdateFrame(options.headlessFrameTime);
        EndFrame();
        if (Application::isQuitRequested())
            break;
    }
    Shutdown();
    Telemetry::Close();
    // A script error keeps status 1. Otherwise the exit code of a quit counts, and callback errors
    // only turn a 0 into 1: quitting with 3 after two errors returns 3, quitting with 0 returns 1.
    if (status == 0 && Application::isQuitRequested())
        status = Application::exitCode();
    if (status == 0 && Lifecycle::errorCount() > 0) {
        std::fprintf(stderr, "error: %d component callback(s) failed during the run\n",
                     Lifecycle::errorCount());
        status = 1;
    }
    return status;
}

// --- windowed runner hook ---

namespace {
// A local static is ready even when a registrar in another translation unit calls in before main.
// Null means that no windowed runner was registered.
WindowedRunner& Runner() {
    static WindowedRunner r = nullptr;
    return r;
}
} // namespace

void SetWindowedRunner(WindowedRunner runner) {
    Runner() = runner;
}
WindowedRunner GetWindowedRunner() {
    return Runner();
}

} // namespace NorvikEngine::Host
