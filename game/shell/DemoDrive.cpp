/*
 * Drives the car through the host's headless loop by way of two callbacks. Before a frame, one
 * holds the axes at the values of the current leg, or leaves them to a given input script, and
 * decides whether the run goes on. After a frame, the other notes whether a world has started and
 * prints the car's figures. They share the name of the current leg.
 */
#include "shell/DemoDrive.h"

#include "shell/DrivingHud.h"

#include "bridge/CarInputs.h"
#include "bridge/FWorld.h"

#include "host/app/ScriptedInput.h"
#include "host/core/Time.h"
#include "host/devices/Input.h"
#include "host/scene/Scene.h"

#include <exception>
#include <iterator>

namespace NorvikEngine::Shell {

namespace {
// Kept in rising order of end time: the leg search takes the first match, and the last entry sets
// the length of the drive.
constexpr DemoLeg kScript[] = {
    {1.0f, 0.0f, 0.0f, "settle"},     {9.0f, 1.0f, 0.0f, "full throttle"},
    {13.0f, 0.6f, 0.5f, "long bend"}, {18.0f, -1.0f, 0.0f, "brake, reverse"},
    {20.0f, 0.0f, 0.0f, "roll out"},
};
constexpr float kPrintEvery = 0.5f; ///< s of game time
} // namespace

std::span<const DemoLeg> DemoScript() {
    return kScript;
}

int RunDemoDrive(Host::RunOptions options, std::FILE* out) {
    using namespace NorvikEngine::Host;
    options.headless = true;
    if (options.telemetryPath == "-")
        out = stderr; // standard output carries the CSV alone
    // A given input script drives instead of the built-in legs; the demo then ends with the script.
    std::int64_t scriptEnd = -1;
    // Loaded here for its last frame; a script that fails to load ends the demo with status 1
    // before the host runs.
    if (!options.inputScript.empty()) {
        try {
            scriptEnd = ScriptedInput::Load(options.inputScript).lastFrame();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: input script: %s\n", e.what());
            return 1;
        }
    }
    const float total = kScript[std::size(kScript) - 1].until;
    float nextPrint = 0.0f;
    const char* leg = scriptEnd >= 0 ? "script" : "";
    bool started = false;
    FrameHooks hooks;
    hooks.before = [&](std::int64_t frame) {
        if (frame == 1)
            std::fprintf(out, "demo drive on '%s' (build index %d)\n",
                         SceneManager::GetActiveScene()->name().c_str(), options.sceneIndex);
        if (scriptEnd >= 0)
            return options.frames >= 0 || frame <= scriptEnd;
        const float t = Time::time();
        if (t >= total)
            return false;
        // The first leg ending after t applies: at t = 10 s the ends 1 and 9 are past, so "long
        // bend" (until 13) holds 0.6 and 0.5.
        for (const DemoLeg& l : kScript)
            if (t < l.until) {
                Input::FeedAxisOverride("Vertical", l.vertical);
                Input::FeedAxisOverride("Horizontal", l.horizontal);
                leg = l.what;
                break;
            }
        return true;
    };
    hooks.after = [&](std::int64_t) {
        // Latched, so a world that has stopped again by the end still counts as started.
        started = started || Bridge::FWorld::IsStarted();
        if (Time::time() >= nextPrint) {
            // Steps from the previous due time, not from now, so late frames do not stretch the
            // interval: a print at 0.52 s still leaves the next due at 1.0 s.
            nextPrint += kPrintEvery;
            std::fprintf(out, "t %5.1f s  speed %s km/h  rpm %5s  gear %s  (%s)\n", Time::time(),
                         DrivingHud::FormatSpeed(Bridge::CarStatistics::Speed).c_str(),
                         DrivingHud::FormatRpm(Bridge::CarStatistics::RPM).c_str(),
                         DrivingHud::FormatGear(Bridge::CarStatistics::CurrentGear).c_str(), leg);
        }
    };
    const int status = HostApp::RunHeadless(options, hooks);
    // Cleared before the status is looked at, so a failed run lets go of the axes too.
    Input::ClearAxisOverride("Vertical");
    Input::ClearAxisOverride("Horizontal");
    if (status != 0)
        return status;
    if (!started) {
        std::fputs("error: the scene has no started world to drive in\n", stderr);
        return 1;
    }
    return 0;
}

} // namespace NorvikEngine::Shell
