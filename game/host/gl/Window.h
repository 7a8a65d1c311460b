// The SDL2 window with its OpenGL 4.5 core context: resizable, high-DPI aware (the drawable size
// can exceed the window size), fullscreen toggle, vsync. Events are handed to the caller; the SDL
// input adapter turns them into the host's input state.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace NorvikEngine::Host::Gl {

struct WindowSettings {
    std::string title = "Norvik";
    int width = 1280; // window size in screen coordinates
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false; // tests render into a window that is never shown
};

class Window {
public:
    // No display, or no OpenGL 4.5 core context: the caller may run without a window instead.
    class Unavailable : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Opens the window and makes its context current; throws Unavailable with SDL's message when
    // no display or no GL 4.5 core context is available.
    explicit Window(const WindowSettings& settings);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Pumps SDL's queue: window events are handled here (resize, close), every event is passed on.
    // Returns false once the window was asked to close.
    bool PollEvents(const std::function<void(const SDL_Event&)>& onEvent);
    void SwapBuffers();
    void MakeCurrent();
    // Resizes the window (screen coordinates), as a user dragging its border would.
    void Resize(int width, int height);

    void SetFullscreen(bool on);
    bool IsFullscreen() const { return fullscreen_; }
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    // Vsync when on (adaptive when the driver offers it); returns whether the driver accepted it.
    bool SetVsync(bool on);
    bool Vsync() const { return vsync_; }

    int Width() const; // screen coordinates (UI layout units)
    int Height() const;
    int DrawableWidth() const; // pixels
    int DrawableHeight() const;

    SDL_Window* Handle() const { return window_; }
    SDL_GLContext Context() const { return context_; }

    // True when an X11 or Wayland display is reachable, i.e. a window could open on a desktop.
    static bool DisplayAvailable();

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = false;
    int windowedWidth_ = 0; // the size to go back to when fullscreen ends, screen coordinates
    int windowedHeight_ = 0;
};

} // namespace NorvikEngine::Host::Gl
