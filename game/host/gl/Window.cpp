/*
 * Owns one SDL window and its OpenGL context from construction to destruction. The constructor
 * acquires subsystems, window and context in turn, and each failing step releases what was
 * acquired before it throws, because the destructor does not run for an object whose constructor
 * threw. PollEvents drains the event queue for the caller, while SetFullscreen and SetVsync record
 * in members what SDL accepted, so the getters report the actual state and not the request.
 */
#include "host/gl/Window.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <stdexcept>

namespace NorvikEngine::Host::Gl {

Window::Window(const WindowSettings& settings) {
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // Touch and mouse stay separate streams; the input adapter merges them into pointer events.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw Unavailable(std::string("cannot start SDL video: ") + SDL_GetError());
    }
    // Gamepads are optional: a machine without the subsystem still gets a window.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    // Attributes apply to windows and contexts created afterwards, so they have to be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               settings.width, settings.height, flags);
    if (window_ == nullptr) {
        // The message is copied before the clean-up, since later SDL calls may replace the text
        // that SDL_GetError returns.
        std::string message = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        throw Unavailable(message);
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        std::string message = std::string("cannot create an OpenGL 4.5 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        throw Unavailable(message);
    }
    SDL_GL_MakeCurrent(window_, context_);
    // epoxy reports major * 10 + minor for the current context, so 4.5 gives 45 and 4.6 passes as
    // 46. The query needs the context made current above.
    if (epoxy_gl_version() < 45) {
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        throw Unavailable("the OpenGL driver offers no 4.5 core context");
    }
    // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
    SetVsync(settings.vsync);
    if (settings.fullscreen) {
        SetFullscreen(true);
    }
}

Window::~Window() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

// Drains the whole queue even after a close request, so the callback also sees the closing event
// and whatever follows it. A close event counts only when it carries this window's id; SDL_QUIT
// counts regardless.
bool Window::PollEvents(const std::function<void(const SDL_Event&)>& onEvent) {
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
             event.window.windowID == SDL_GetWindowID(window_))) {
            open = false;
        }
        if (onEvent) {
            onEvent(event);
        }
    }
    return open;
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(window_);
}

void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(window_, context_);
}

void Window::Resize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    // Let the window system apply it before the next frame reads the drawable size.
    SDL_PumpEvents();
}

void Window::SetFullscreen(bool on) {
    if (on == fullscreen_) {
        return;
    }
    if (on) {
        // The size has to be taken before the switch, because afterwards Width and Height report
        // the fullscreen size. A 1280x720 window is thus resized to 1280x720 again when fullscreen
        // ends.
        windowedWidth_ = Width();
        windowedHeight_ = Height();
    }
    // Desktop fullscreen keeps the display mode: no mode switch, the drawable simply grows.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        return;
    }
    // Reached only when SDL made the switch; after a failure the flag keeps its old value, so the
    // next toggle tries the same change again.
    fullscreen_ = on;
    // Without a window manager to restore it the window would keep the screen's size.
    if (!on && windowedWidth_ > 0 && windowedHeight_ > 0) {
        Resize(windowedWidth_, windowedHeight_);
    }
}

bool Window::SetVsync(bool on) {
    if (!on) {
        SDL_GL_SetSwapInterval(0);
        vsync_ = false;
        return true;
    }
    // Adaptive first (tears rather than stalls on a late frame), plain vsync when not offered.
    vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    return vsync_;
}

int Window::Width() const {
    int w = 0;
    SDL_GetWindowSize(window_, &w, nullptr);
    return w;
}

int Window::Height() const {
    int h = 0;
    SDL_GetWindowSize(window_, nullptr, &h);
    return h;
}

int Window::DrawableWidth() const {
    int w = 0;
    SDL_GL_GetDrawableSize(window_, &w, nullptr);
    return w;
}

int Window::DrawableHeight() const {
    int h = 0;
    SDL_GL_GetDrawableSize(window_, nullptr, &h);
    return h;
}

bool Window::DisplayAvailable() {
    // Only the environment is examined, and an empty variable counts as unset. Opening the window
    // can still fail, which the constructor reports as Unavailable.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

} // namespace NorvikEngine::Host::Gl
