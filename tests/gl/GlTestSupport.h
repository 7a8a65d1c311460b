// Shared by the GL tests: a hidden window with a GL 4.5 context for the whole test program, and
// pixel helpers for screenshots.
#pragma once

#include "host/gl/Screenshot.h"
#include "host/gl/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace NorvikEngine::Host::Gl::Testing {

// One hidden window for fixtures that only need a context (compute, resources).
inline Window& SharedWindow() {
    static std::unique_ptr<Window> window = [] {
        WindowSettings s;
        s.width = 64;
        s.height = 64;
        s.hidden = true;
        s.vsync = false;
        return std::make_unique<Window>(s);
    }();
    window->MakeCurrent();
    return *window;
}

struct Rgb {
    int r, g, b;
};

inline Rgb PixelAt(const Image& image, int x, int y) {
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) *
        4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

inline int Distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

} // namespace NorvikEngine::Host::Gl::Testing
