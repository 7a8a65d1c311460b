// The windowed game loop: opens the window, installs the GL compute and OpenAL back ends, runs
// the host's frame (input from SDL, update, draw the scene and the UI, swap) at vsync or the
// target frame rate, and takes screenshots (F12, or after N frames by option; a run given only
// the screenshot frame ends after it). F11 toggles fullscreen; both keys are read through the
// host's input, so scripts press them too. Registered as the host's windowed runner; with no
// display it says so and runs the headless loop instead.
#pragma once

#include "host/app/HostApp.h"
#include "host/gl/ImGuiLayer.h"
#include "host/gl/SceneRenderer.h"
#include "host/gl/Screenshot.h"
#include "host/gl/SdlInput.h"
#include "host/gl/UiRenderer.h"
#include "host/gl/Window.h"

#include "host/app/ScriptedInput.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace NorvikEngine::Host::Gl {

class WindowedApp {
public:
    // Opens the window and initialises the host (back ends, folders, the input script and the
    // telemetry file of the options). Throws std::runtime_error when no window or GL 4.5 context
    // can be had, or the script or telemetry file cannot be used.
    explicit WindowedApp(const RunOptions& options, bool hiddenWindow = false);
    WindowedApp(const WindowedApp&) = delete;
    WindowedApp& operator=(const WindowedApp&) = delete;
    ~WindowedApp();

    // One frame: events, update, draw, optional screenshot, swap, end of frame. `dt` overrides the
    // measured frame time (tests run at a fixed step). False once the window closed or the game quit.
    bool Frame(std::optional<float> dt = std::nullopt);
    // The frame as drawn before the last swap (the screenshot of the last frame).
    const Image& LastCapture() const { return capture_; }
    // Captures the next frame drawn.
    void RequestCapture() { captureNext_ = true; }
    std::int64_t frames() const { return frames_; }

    Window& window() { return *window_; }
    SceneRenderer& sceneRenderer() { return *scene_; }
    ImGuiLayer& imgui() { return *imgui_; }

    // The whole run: load the scene, loop, shut down. Returns the exit status.
    static int Run(const RunOptions& options);

private:
    void Draw();
    void ApplyFramePacing();
    std::filesystem::path NextScreenshotPath() const;

    RunOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<ImGuiLayer> imgui_;
    std::unique_ptr<SdlInput> input_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    std::optional<ScriptedInput> script_;
    bool telemetryOpen_ = false;
    Image capture_;
    bool captureNext_ = false;
    bool screenshotKey_ = false;
    bool initialized_ = false;
    std::int64_t frames_ = 0;
    std::chrono::steady_clock::time_point last_;
    int pacedRate_ = 0; // target frame rate the swap interval was last set for
};

} // namespace NorvikEngine::Host::Gl
