/*
 * Joins the window, the host's update and the renderers into one loop: Run builds a WindowedApp,
 * loads the scene and calls Frame until it returns false. Each frame passes from events and
 * scripted input through the update to drawing, an optional capture, the swap and pacing. frames_
 * counts the frames drawn, and last_ is the time from which both the next time step and the pacing
 * delay are measured. The window must outlive everything that holds GL objects, which fixes the
 * order of construction and teardown.
 */
#include "host/gl/WindowedApp.h"

#include "host/assets/Compute.h"
#include "host/components/Audio.h"
#include "host/components/Rendering.h"
#include "host/core/Application.h"
#include "host/core/Failures.h"
#include "host/devices/Input.h"
#include "host/gl/GlCompute.h"
#include "host/gl/MeshDeformKernel.h"
#include "host/gl/OpenAlAudio.h"
#include "host/gl/Showcase.h"
#include "host/scene/ComponentRegistry.h"
#include "host/scene/Scene.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace NorvikEngine::Host::Gl {

WindowedApp::WindowedApp(const RunOptions& options, bool hiddenWindow) : options_(options) {
    WindowSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.hidden = hiddenWindow;
    // Comes first because the GL objects created below need the context that the window makes
    // current.
    window_ = std::make_unique<Window>(settings);
    RegisterMeshDeformKernel();
    RegisterShowcaseComponents();
    ComputeSystem::SetBackend(std::make_unique<GlComputeBackend>());
    AudioSystem::SetBackend(OpenAlAudioBackend::CreateOrSilent());
    HostApp::Initialize(options);
    initialized_ = true;
    if (!options.inputScript.empty()) {
        script_ = ScriptedInput::Load(options.inputScript);
    }
    if (!options.telemetryPath.empty()) {
        std::string error;
        // OpenPath reports failure through the string; throwing it lets Run print the reason and
        // return status 1.
        if (!Telemetry::OpenPath(options.telemetryPath, error)) {
            throw std::runtime_error(error);
        }
        telemetryOpen_ = true;
    }
    SetPlaying(true);
    // Set here as well as in each frame, because Run loads the scene before the first call to
    // Frame.
    Screen::SetSize(window_->Width(), window_->Height());
    imgui_ = std::make_unique<ImGuiLayer>(window_->Handle(), window_->Context());
    input_ = std::make_unique<SdlInput>();
    scene_ = std::make_unique<SceneRenderer>();
    // The UI renderer keeps references to both objects, so they are created before it and released
    // after it.
    ui_ = std::make_unique<UiRenderer>(*imgui_, *scene_);
    // Scene loading in Run falls into the first measured step, which Frame caps at 0.1 s.
    last_ = std::chrono::steady_clock::now();
}

WindowedApp::~WindowedApp() {
    if (initialized_) {
        HostApp::Shutdown();
    }
    if (telemetryOpen_) {
        Telemetry::Close();
    }
    // GL objects go before the context; the GL compute back end holds programs and storage.
    ui_.reset();
    scene_.reset();
    imgui_.reset();
    // window_ is not reset in this body; it goes with the members afterwards, so the context still
    // exists while the back ends are replaced.
    ComputeSystem::SetBackend(std::make_unique<CpuComputeBackend>());
    AudioSystem::SetBackend(std::make_unique<SilentAudioBackend>());
}

void WindowedApp::ApplyFramePacing() {
    // Vsync when the game asks for no particular rate; a set target frame rate turns vsync off and
    // is kept by sleeping out the rest of each frame.
    const int rate = Application::targetFrameRate();
    // The swap interval is touched only when the rate changes. The initial 0 matches the vsync
    // that the Window constructor requested.
    if (rate != pacedRate_) {
        window_->SetVsync(rate <= 0);
        pacedRate_ = rate;
    }
    if (rate > 0) {
        const auto period = std::chrono::duration<double>(1.0 / rate);
        // Counted from last_, which Frame set before the update. At a rate of 50 the period is 20
        // ms: after 8 ms of work this sleeps about 12 ms, and after 25 ms the due time has passed
        // and there is no sleep.
        const auto due = last_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(due);
    }
}

// The number is zero-padded to six digits so names sort by frame: frame 42 gives
// screenshot_000042.png.
std::filesystem::path WindowedApp::NextScreenshotPath() const {
    char name[64];
    std::snprintf(name, sizeof name, "screenshot_%06lld.png", static_cast<long long>(frames_));
    return std::filesystem::path(Application::persistentDataPath()) / "screenshots" / name;
}

void WindowedApp::Draw() {
    // The scene is drawn in drawable pixels and the UI in window coordinates; the two sizes differ
    // on a high-DPI display. The UI comes second so that it lies over the scene.
    scene_->Draw(window_->DrawableWidth(), window_->DrawableHeight());
    imgui_->BeginFrame();
    ui_->Draw(window_->Width(), window_->Height());
    imgui_->EndFrame();
}

bool WindowedApp::Frame(std::optional<float> dt) {
    const bool open = window_->PollEvents([&](const SDL_Event& e) {
        imgui_->ProcessEvent(e);
        input_->HandleEvent(e, window_->Width(), window_->Height());
    });
    if (!open) {
        // The frame is still completed; the quit request is looked at in the final return.
        Application::Quit(0);
    }
    Screen::SetSize(window_->Width(), window_->Height());

    // frames_ counts finished frames, so the script is fed the number of the frame now being
    // prepared, starting at 1. It runs before the update so that this frame's update sees the
    // input.
    if (script_) {
        // A script that misses its widget is a broken demo: the error ends the run.
        script_->Feed(frames_ + 1);
    }
    const auto now = std::chrono::steady_clock::now();
    // A stalled frame (window drag, breakpoint) must not become one huge time step.
    float measured = std::min(std::chrono::duration<float>(now - last_).count(), 0.1f);
    last_ = now;
    // A dt given by the caller is used as it is, without the cap on measured time.
    HostApp::UpdateFrame(dt.value_or(measured));
    // Read through the host's input rather than the window's events, so that a script presses
    // them exactly as a player does.
    if (Input::GetKeyDown(KeyCode::F12)) {
        screenshotKey_ = true;
    }
    if (Input::GetKeyDown(KeyCode::F11)) {
        window_->ToggleFullscreen();
    }
    Draw();
    ++frames_;

    // Compared after the increment, so frame 1 is the first one drawn; a negative option means no
    // shot.
    const bool optionShot = options_.screenshotFrame >= 0 && frames_ == options_.screenshotFrame;
    if (captureNext_ || screenshotKey_ || optionShot) {
        // Read before the swap, since the back buffer's contents are undefined afterwards.
        // RequestCapture alone only fills capture_; F12 or the option also writes a file, and the
        // option's path wins when both fall on one frame.
        capture_ = ReadFramebuffer(window_->DrawableWidth(), window_->DrawableHeight());
        if (screenshotKey_ || optionShot) {
            const std::filesystem::path path = optionShot && !options_.screenshotPath.empty()
                                                   ? std::filesystem::path(options_.screenshotPath)
                                                   : NextScreenshotPath();
            WritePng(path, capture_);
            std::printf("screenshot: %s\n", path.string().c_str());
        }
        captureNext_ = false;
        screenshotKey_ = false;
    }
    window_->SwapBuffers();
    HostApp::EndFrame();
    // Fixed-step callers skip the pacing and are not slept to a target rate.
    if (!dt) {
        ApplyFramePacing();
    }
    // Tested after drawing, so at least one frame is drawn; a limit of 10 stops after the tenth. A
    // negative limit means none.
    if (options_.frames >= 0 && frames_ >= options_.frames) {
        return false;
    }
    // A run asked only for a screenshot ends once it is written.
    if (options_.frames < 0 && options_.screenshotFrame >= 0 && frames_ >= options_.screenshotFrame) {
        return false;
    }
    return !Application::isQuitRequested();
}

int WindowedApp::Run(const RunOptions& options) {
    if (!Window::DisplayAvailable()) {
        std::fprintf(stderr, "no display found: running headless\n");
        RunOptions headless = options;
        headless.headless = true;
        return HostApp::RunHeadless(headless);
    }
    std::unique_ptr<WindowedApp> app;
    // Unavailable derives from std::runtime_error, so its handler has to stand before the general
    // one, or the headless fallback would never be reached.
    try {
        app = std::make_unique<WindowedApp>(options);
    } catch (const Window::Unavailable& e) {
        std::fprintf(stderr, "%s: running headless\n", e.what());
        RunOptions headless = options;
        headless.headless = true;
        return HostApp::RunHeadless(headless);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    try {
        SceneManager::LoadScene(options.sceneIndex);
        while (app->Frame()) {
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    // Exceptions in component callbacks are caught and counted without stopping the loop; here
    // they still turn the exit status into 1.
    if (Failures::count() > 0) {
        std::fprintf(stderr, "error: %d failure(s) during the run (see above)\n", Failures::count());
        return 1;
    }
    return Application::exitCode();
}

namespace {
// Registers during static initialisation, so it takes effect only in programs that link this
// object file.
const WindowedRunnerRegistrar kRegistrar(&WindowedApp::Run);
} // namespace

} // namespace NorvikEngine::Host::Gl
