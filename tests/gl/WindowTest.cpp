// The window's fullscreen toggle: leaving fullscreen gives the window back its own size, also
// where no window manager restores it (the virtual screen the tests run on has none).
#include "host/gl/Window.h"

#include <gtest/gtest.h>

namespace NorvikEngine::Host::Gl {
namespace {

TEST(WindowTest, LeavingFullscreenRestoresTheWindowedSize) {
    WindowSettings s;
    s.width = 640;
    s.height = 360;
    s.vsync = false;
    Window window(s);
    window.ToggleFullscreen();
    ASSERT_TRUE(window.IsFullscreen());
    window.PollEvents(nullptr);
    window.ToggleFullscreen();
    window.PollEvents(nullptr);
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_EQ(window.Width(), 640);
    EXPECT_EQ(window.Height(), 360);
}

} // namespace
} // namespace NorvikEngine::Host::Gl
