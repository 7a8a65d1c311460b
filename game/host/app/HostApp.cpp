// The frame loop, telemetry, the headless runner and the windowed-runner hook.
#include "host/app/HostApp.h"

#include "host/app/BuiltinComponents.h"
#include "host/app/ScriptedInput.h"
#include "host/assets/Compute.h"
#include "host/components/Audio.h"
#include "host/components/Rendering.h"
#include "host/components/UI.h"
#include "host/core/Analytics.h"
#include "host/core/Application.h"
#include "host/core/Failures.h"
#include "host/core/Preferences.h"
#include "host/core/Resources.h"
#include "host/core/Time.h"
#include "host/devices/Input.h"
#include "host/scene/Lifecycle.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneLoader.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <ext/stdio_filebuf.h>
#include <unistd.h>

namespace NorvikEngine::Host {

namespace fs = std::filesystem;

// --- Telemetry ---

namespace {
using Values = std::vector<std::optional<double>>;
struct TelemetryState {
    std::ostream* out = nullptr;
    std::unique_ptr<std::ostream> owned; ///< the file or the saved standard output
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> stdoutBuffer;
    std::vector<std::string> columns;
    std::map<std::string, std::size_t, std::less<>> index;
    bool headerWritten = false;
    std::set<std::string, std::less<>> dropped; ///< first seen after the header, warned once
    Values frame;
    std::vector<Values> records;
    std::function<void()> source;
    std::string line;
};
TelemetryState& TS() {
    static TelemetryState t;
    return t;
}

std::optional<std::size_t> Column(TelemetryState& t, std::string_view column) {
    if (auto it = t.index.find(column); it != t.index.end())
        return it->second;
    if (t.headerWritten) {
        if (t.dropped.emplace(column).second)
            std::fprintf(stderr, "warning: telemetry column '%.*s' first set after the header; left out\n",
                         static_cast<int>(column.size()), column.data());
        return std::nullopt;
    }
    t.index.emplace(std::string(column), t.columns.size());
    t.columns.emplace_back(column);
    return t.columns.size() - 1;
}

void Put(Values& values, std::size_t i, std::optional<double> value) {
    if (values.size() <= i)
        values.resize(i + 1);
    values[i] = value;
}
} // namespace

bool Telemetry::enabled() {
    return TS().out != nullptr;
}

void Telemetry::Declare(const std::vector<std::string>& columns) {
    auto& t = TS();
    if (!t.out)
        return;
    for (const std::string& c : columns)
        Column(t, c);
}

void Telemetry::Set(std::string_view column, double value) {
    auto& t = TS();
    if (!t.out)
        return;
    if (auto i = Column(t, column))
        Put(t.frame, *i, value);
}

void Telemetry::AddRecord() {
    auto& t = TS();
    if (t.out)
        t.records.emplace_back();
}

void Telemetry::SetInRecord(std::string_view column, std::optional<double> value) {
    auto& t = TS();
    if (!t.out)
        return;
    if (t.records.empty())
        t.records.emplace_back();
    if (auto i = Column(t, column))
        Put(t.records.back(), *i, value);
}

void Telemetry::SetFrameSource(std::function<void()> source) {
    TS().source = std::move(source);
}

bool Telemetry::OpenPath(const std::string& path, std::string& error) {
    Close();
    std::unique_ptr<std::ostream> stream;
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> buffer;
    if (path == "-") {
        // The CSV keeps the real standard output; everything else that writes to it (the engine's
        // start-up line, a demo's report) lands on standard error instead.
        std::cout.flush();
        std::fflush(stdout);
        const int csv = ::dup(STDOUT_FILENO);
        if (csv < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            error = "cannot redirect standard output";
            return false;
        }
        buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(csv, std::ios::out);
        stream = std::make_unique<std::ostream>(buffer.get());
    } else {
        auto file = std::make_unique<std::ofstream>(path, std::ios::trunc);
        if (!*file) {
            error = "cannot write telemetry to '" + path + "'";
            return false;
        }
        stream = std::move(file);
    }
    Open(stream.get());
    TS().owned = std::move(stream);
    TS().stdoutBuffer = std::move(buffer);
    return true;
}

void Telemetry::Open(std::ostream* out) {
    auto& t = TS();
    auto source = std::move(t.source);
    t = TelemetryState{};
    t.source = std::move(source);
    t.out = out;
    if (out) // the loop's own columns come first
        for (const char* c : {"frame", "time", "unscaled_dt", "time_scale"})
            Column(t, c);
}

void Telemetry::WriteRow() {
    auto& t = TS();
    if (!t.out)
        return;
    if (t.source)
        t.source();
    std::string& line = t.line;
    line.clear();
    if (!t.headerWritten) {
        for (std::size_t c = 0; c < t.columns.size(); ++c)
            (line += c ? "," : "") += t.columns[c];
        line += "\n";
        t.headerWritten = true;
    }
    char buf[32];
    const auto writeLine = [&](const Values* record) {
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            if (c)
                line += ',';
            std::optional<double> v;
            if (record && c < record->size() && (*record)[c])
                v = (*record)[c];
            else if (c < t.frame.size())
                v = t.frame[c];
            if (v) {
                std::snprintf(buf, sizeof buf, "%.9g", *v);
                line += buf;
            }
        }
        line += '\n';
    };
    if (t.records.empty())
        writeLine(nullptr);
    for (const Values& r : t.records)
        writeLine(&r);
    t.out->write(line.data(), static_cast<std::streamsize>(line.size()));
    t.out->flush();
    t.frame.clear();
    t.records.clear();
}

void Telemetry::Close() {
    auto& t = TS();
    if (t.out)
        t.out->flush();
    auto source = std::move(t.source);
    t = TelemetryState{};
    t.source = std::move(source);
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

// An installed game keeps its assets in PREFIX/share/norvik beside PREFIX/bin; a development build
// finds the source tree's assets above its build folder. Neither depends on the working directory.
#ifndef NORVIK_ASSETS_FROM_BIN
#define NORVIK_ASSETS_FROM_BIN "../share/norvik"
#endif

bool HasBuildList(const fs::path& folder) {
    std::error_code ec;
    return fs::exists(folder / "scenes" / "build.json", ec);
}

fs::path FindAssets(const std::string& option) {
    if (!option.empty())
        return fs::absolute(option);
    if (const char* env = std::getenv("NORVIK_ASSETS_DIR"); env && *env)
        return fs::absolute(env);
    std::error_code ec;
    const fs::path exeDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (!ec) {
        if (fs::path installed = (exeDir / NORVIK_ASSETS_FROM_BIN).lexically_normal();
            HasBuildList(installed))
            return installed;
        for (fs::path d = exeDir; !d.empty() && d != d.root_path(); d = d.parent_path())
            if (HasBuildList(d / "assets"))
                return d / "assets";
    }
#ifdef NORVIK_INSTALLED_ASSETS
    if (HasBuildList(NORVIK_INSTALLED_ASSETS))
        return NORVIK_INSTALLED_ASSETS;
#endif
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
    RegisterBuiltinComponents();
}

void HostApp::UpdateFrame(float unscaledDt) {
    Lifecycle::inFrame() = true;
    ProcessPendingSceneLoads();
    OnlineServices::Poll();
    Time::BeginFrame(unscaledDt);
    Input::BeginFrame(unscaledDt);
    // F3: the debug lines (the soft bodies' lattices), from a player's key or a script's.
    if (Input::GetKeyDown(KeyCode::F3))
        DebugDraw::SetEnabled(!DebugDraw::enabled());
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
        Telemetry::WriteRow();
    }
    Lifecycle::inFrame() = false;
}

void HostApp::Shutdown() {
    if (ShutDown())
        return;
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
    ResetApplication();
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
    Failures::Reset();
    Assets::Clear();
    ShutDown() = false;
}

int HostApp::RunHeadless(const RunOptions& options, const FrameHooks& hooks) {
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
    if (!options.telemetryPath.empty()) {
        std::string error;
        if (!Telemetry::OpenPath(options.telemetryPath, error)) {
            std::fprintf(stderr, "error: %s\n", error.c_str());
            return 1;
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
    for (std::int64_t frame = 1; options.frames < 0 || frame <= options.frames; ++frame) {
        if (hooks.before && !hooks.before(frame))
            break;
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
        if (hooks.after)
            hooks.after(frame);
        if (Application::isQuitRequested())
            break;
    }
    Shutdown();
    Telemetry::Close();
    if (status == 0 && Application::isQuitRequested())
        status = Application::exitCode();
    if (status == 0 && Failures::count() > 0) {
        std::fprintf(stderr, "error: %d failure(s) during the run (see above)\n", Failures::count());
        status = 1;
    }
    return status;
}

// --- windowed runner hook ---

namespace {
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
