#include "shell/DemoDrive.h"

#include "shell/DrivingHud.h"

#include "bridge/CarInputs.h"
#include "bridge/FWorld.h"

#include "host/Input.h"
#include "host/Lifecycle.h"
#include "host/Scene.h"
#include "host/Time.h"

#include <exception>
#include <iterator>

namespace NorvikEngine::Shell {

namespace {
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
    try {
        HostApp::Initialize(options);
        SceneManager::LoadScene(options.sceneIndex);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    SetPlaying(true);
    std::fprintf(out, "demo drive on '%s' (build index %d)\n", SceneManager::GetActiveScene()->name().c_str(),
                 options.sceneIndex);
    const float total = kScript[std::size(kScript) - 1].until;
    float nextPrint = 0.0f;
    const char* leg = "";
    for (std::int64_t frame = 1; options.frames < 0 || frame <= options.frames; ++frame) {
        const float t = Time::time();
        if (t >= total)
            break;
        for (const DemoLeg& l : kScript)
            if (t < l.until) {
                Input::FeedAxisOverride("Vertical", l.vertical);
                Input::FeedAxisOverride("Horizontal", l.horizontal);
                leg = l.what;
                break;
            }
        HostApp::UpdateFrame(options.headlessFrameTime);
        HostApp::EndFrame();
        if (Time::time() >= nextPrint) {
            nextPrint += kPrintEvery;
            std::fprintf(out, "t %5.1f s  speed %s km/h  rpm %5s  gear %s  (%s)\n", Time::time(),
                         DrivingHud::FormatSpeed(Bridge::CarStatistics::Speed).c_str(),
                         DrivingHud::FormatRpm(Bridge::CarStatistics::RPM).c_str(),
                         DrivingHud::FormatGear(Bridge::CarStatistics::CurrentGear).c_str(), leg);
        }
        if (Application::isQuitRequested())
            break;
    }
    const bool started = Bridge::FWorld::IsStarted();
    HostApp::Shutdown();
    if (!started) {
        std::fputs("error: the scene has no started world to drive in\n", stderr);
        return 1;
    }
    if (Lifecycle::errorCount() > 0) {
        std::fprintf(stderr, "error: %d component callback(s) failed during the demo\n",
                     Lifecycle::errorCount());
        return 1;
    }
    return 0;
}

} // namespace NorvikEngine::Shell
