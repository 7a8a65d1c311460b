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

namespace {
// Runs the game's frame loop, from finding the folders to the exit status. Initialize must come
// first, as it sets the asset root, opens the preferences and registers the component types that
// scenes use. Each frame is then an UpdateFrame followed by an EndFrame, with room between them
// for a windowed runner to draw, and Shutdown closes the run. RunHeadless strings these together,
// adding scripted input, telemetry and caller hooks around the frames. The run options, the
// shutdown flag and the registered windowed runner are process-wide statics.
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

// The error_code overload makes a folder that cannot be examined count as having no build list,
// instead of throwing.
bool HasBuildList(const fs::path& folder) {
    std::error_code ec;
    return fs::exists(folder / "scenes" / "build.json", ec);
}

// An explicit option or environment variable is taken as given, without looking for a build list,
// so a wrong path shows up only when assets are loaded. The places searched after that must
// contain scenes/build.json.
fs::path FindAssets(const std::string& option) {
    if (!option.empty())
        return fs::absolute(option);
    if (const char* env = std::getenv("NORVIK_ASSETS_DIR"); env && *env)
        return fs::absolute(env);
    std::error_code ec;
    const fs::path exeDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (!ec) {
        // Normalising works on the text alone: with the default macro, an executable in /opt/n/bin
        // gives /opt/n/bin/../share/norvik, which becomes /opt/n/share/norvik. An installed game
        // is tried before the source tree.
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
    // Lets Shutdown act again, so one process can initialise and shut down several times.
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
    // Opened only after the data folder is known to exist; the check above has already thrown if
    // it could not be created.
    Preferences::Open(data);
    OpenAnalytics(data);
    Screen::SetSize(options.width, options.height);
    // Has to happen before the first scene load, which needs the types by name.
    RegisterBuiltinComponents();
}

void HostApp::UpdateFrame(float unscaledDt) {
    // Stays true until the end of EndFrame, so drawing done between the two calls still counts as
    // inside the frame.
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
    // Audio is given the unscaled time, so this call does not pass on a slowed or paused time
    // scale.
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
    // The quitting handlers run while the scenes are still loaded and can still reach their
    // objects. Unloading comes next, and the flush after it destroys what the unloading queued.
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
        // An unset hook is skipped, as calling an empty std::function would throw. A false result
        // ends the run before the script is fed; the status stays 0 and the shutdown below still
        // happens.
        if (hooks.before && !hooks.before(frame))
            break;
        if (script) {
            try {
                // Fed before UpdateFrame, so the scripted input is in place when Input::BeginFrame
                // runs for the same frame.
                script->Feed(frame);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "error: input script: %s\n", e.what());
                status = 1;
                break;
            }
        }
        UpdateFrame(options.headlessFrameTime);
        EndFrame();
        // Comes before the quit check, so the hook also sees the frame in which a quit was
        // requested.
        if (hooks.after)
            hooks.after(frame);
        if (Application::isQuitRequested())
            break;
    }
    Shutdown();
    Telemetry::Close();
    if (status == 0 && Application::isQuitRequested())
        status = Application::exitCode();
    // Counted after Shutdown, so failures recorded by quitting handlers or unloading are included.
    // They matter only if the status is still 0: a quit with code 3 returns 3 and prints no
    // summary.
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

// The last registration wins, and passing null removes the runner.
void SetWindowedRunner(WindowedRunner runner) {
    Runner() = runner;
}
WindowedRunner GetWindowedRunner() {
    return Runner();
}

} // namespace NorvikEngine::Host
