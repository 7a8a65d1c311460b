// The game executable. Windowed by default (through the window back end, when it is linked and a
// display exists); `--headless` runs the same game without window, GPU or sound device.
//
//   norvik_game [--headless] [--scene N] [--frames N] [--input script.json] [--telemetry out.csv|-]
//               [--frame-time S] [--data-dir DIR] [--assets DIR] [--width W] [--height H]
//               [--screenshot out.png] [--screenshot-frame N] [--demo] [--replay FILE]
// With no --scene it opens the default track (build index 1); --demo runs the headless demo drive;
// --replay shows a saved instant replay on the track it was recorded on.
#include "host/app/HostApp.h"
#ifdef NORVIK_SHELL
#include "shell/DemoDrive.h"
#include "shell/ShellComponents.h"
#endif
#ifdef NORVIK_CAR_TELEMETRY
#include "telemetry/CarTelemetry.h"
#endif
#ifdef NORVIK_REPLAY
#include "replay/ReplayDirector.h"
#include "replay/ReplayLaunch.h"
#endif

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace {

using NorvikEngine::Host::RunOptions;

void PrintUsage(std::FILE* to) {
    std::fputs(
        "usage: norvik_game [--headless] [--scene N] [--frames N] [--input FILE] [--telemetry FILE|-]\n"
        "                   [--frame-time S] [--data-dir DIR] [--assets DIR] [--width W] [--height H]\n"
        "                   [--screenshot FILE] [--screenshot-frame N] [--demo] [--replay FILE]\n"
        "  --headless        no window, GPU or sound device\n"
        "  --scene N         build index of the first scene (0 = menu, default 1: the first track)\n"
        "  --frames N        frames to run (headless default 600; windowed: until closed, or until\n"
        "                    the --screenshot-frame screenshot is written)\n"
        "  --input FILE      scripted input timeline (JSON)\n"
        "  --telemetry FILE  CSV, one line per car and frame ('-': standard output, which then\n"
        "                    carries the CSV alone; other output goes to standard error)\n"
        "  --frame-time S    seconds of real time per headless frame (default 1/60)\n"
        "  --data-dir DIR    user data folder (preferences, analytics); also NORVIK_DATA_DIR\n"
        "  --assets DIR      assets folder; also NORVIK_ASSETS_DIR\n"
        "  --demo            headless demo drive printing speed, rpm and gear (with --input the\n"
        "                    script drives instead of the demo's own legs)\n"
        "  --replay FILE     shows a saved replay on its track; headless, every recorded frame once\n"
        "                    (its telemetry lines into --telemetry), then the run ends\n",
        to);
}

// The whole text must be one number; "12x", "" and out-of-range values are refused.
template <class T> bool ParseNumber(std::string_view text, T& out) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    out = value;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    RunOptions options;
    options.sceneIndex = 1; // the default track
    bool framesGiven = false;
    bool demo = false;
    std::string replay;
    std::function<void()> afterRun; // undoes what the run's set-up changed for the user
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "error: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        auto intValue = [&](const char* name, int& out, int min) {
            const char* v = value(name);
            if (!ParseNumber(v, out) || out < min) {
                std::fprintf(stderr, "error: %s: '%s' is not an integer of at least %d\n", name, v, min);
                std::exit(2);
            }
        };
        if (a == "--headless")
            options.headless = true;
        else if (a == "--scene")
            intValue("--scene", options.sceneIndex, 0);
        else if (a == "--frames") {
            intValue("--frames", options.frames, 0);
            framesGiven = true;
        } else if (a == "--input")
            options.inputScript = value("--input");
        else if (a == "--telemetry")
            options.telemetryPath = value("--telemetry");
        else if (a == "--frame-time") {
            const char* v = value("--frame-time");
            if (!ParseNumber(v, options.headlessFrameTime) || !(options.headlessFrameTime > 0.0f)) {
                std::fprintf(stderr, "error: --frame-time: '%s' is not a positive number of seconds\n", v);
                return 2;
            }
        } else if (a == "--data-dir")
            options.dataFolder = value("--data-dir");
        else if (a == "--assets")
            options.assetsFolder = value("--assets");
        else if (a == "--width")
            intValue("--width", options.width, 1);
        else if (a == "--height")
            intValue("--height", options.height, 1);
        else if (a == "--screenshot")
            options.screenshotPath = value("--screenshot");
        else if (a == "--screenshot-frame")
            intValue("--screenshot-frame", options.screenshotFrame, 0);
        else if (a == "--demo")
            demo = true;
        else if (a == "--replay")
            replay = value("--replay");
        else if (a == "--help" || a == "-h") {
            PrintUsage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "error: unknown option '%s'\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        }
    }

#ifdef NORVIK_SHELL
    NorvikEngine::Shell::RegisterGameComponents();
#endif
#ifdef NORVIK_REPLAY
    NorvikEngine::Replay::RegisterComponents();
#endif
#ifdef NORVIK_CAR_TELEMETRY
    if (!options.telemetryPath.empty())
        NorvikEngine::Telemetry::InstallCarTelemetry();
#endif
    if (!replay.empty()) {
#ifdef NORVIK_REPLAY
        using namespace NorvikEngine::Replay;
        ReplayRing ring;
        LevelInfo level;
        std::string error;
        if (!LoadReplay(replay, ring, level, error)) {
            std::fprintf(stderr, "error: %s\n", error.c_str());
            return 1;
        }
        options.sceneIndex = level.scene;
        try {
            afterRun = [choice = LevelChoice::Apply(options.dataFolder, level)] { choice.Restore(); };
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            return 1;
        }
        // The replay's frames carry the telemetry; the lines start with its first frame.
        ReplayDirector::OpenOnStart(std::move(ring), options.telemetryPath, options.headless);
        options.telemetryPath.clear();
        if (options.headless && !framesGiven) {
            // The run ends after the last frame is shown; this bound only stops a level that never starts.
            options.frames = static_cast<int>(ReplayLimits::kMaxFrames) + 6000;
            framesGiven = true;
        }
#else
        std::fputs("error: this build has no instant replay\n", stderr);
        return 2;
#endif
    }

#ifdef NORVIK_SHELL
    if (demo) {
        if (!framesGiven)
            options.frames = -1; // the whole script
        return NorvikEngine::Shell::RunDemoDrive(options);
    }
#else
    if (demo) {
        std::fputs("error: this build has no game shell for the demo drive\n", stderr);
        return 2;
    }
#endif
    if (!options.headless) {
        if (auto runner = NorvikEngine::Host::GetWindowedRunner()) {
            const int status = runner(options);
            if (afterRun)
                afterRun();
            return status;
        }
        std::fputs("note: this build has no window back end; running headless\n", stderr);
        options.headless = true;
    }
    if (!framesGiven)
        options.frames = 600; // ten seconds: a headless run must end by itself
    const int status = NorvikEngine::Host::HostApp::RunHeadless(options);
    if (afterRun)
        afterRun();
    return status;
}
