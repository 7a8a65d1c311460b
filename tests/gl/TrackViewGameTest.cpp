// The game's own scenes in a (hidden) window: F3 pressed through the host's input draws the car's
// lattice over the track and a second press removes it, and every menu button's label fits its
// button on a 16:9 desktop and on a 19.5:9 phone.
#include "GlTestSupport.h"
#include "norvik_fixtures/TestFolder.h"

#include "host/components/Rendering.h"
#include "host/components/UI.h"
#include "host/devices/Input.h"
#include "host/gl/UiRenderer.h"
#include "host/gl/WindowedApp.h"
#include "host/scene/Scene.h"

#include "shell/ShellComponents.h"

#include <filesystem>
#include <memory>

namespace NorvikEngine::Host::Gl {
namespace {

class TrackViewGameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data() = NorvikFixtures::FreshTestFolder("gl_game_test");
        RunOptions options;
        options.dataFolder = data().string();
        options.assetsFolder = "assets";
        options.width = 640;
        options.height = 360;
        app() = std::make_unique<WindowedApp>(options, true);
        NorvikEngine::Shell::RegisterGameComponents();
    }
    static void TearDownTestSuite() {
        app().reset();
        std::filesystem::remove_all(data());
    }
    static std::unique_ptr<WindowedApp>& app() {
        static std::unique_ptr<WindowedApp> a;
        return a;
    }
    static std::filesystem::path& data() {
        static std::filesystem::path d;
        return d;
    }
    static Image Capture() {
        app()->RequestCapture();
        app()->Frame(1.0f / 60.0f);
        return app()->LastCapture();
    }
    static void Press(KeyCode key) {
        Input::FeedKey(key, true);
        app()->Frame(1.0f / 60.0f);
        Input::FeedKey(key, false);
    }
    /// Pixels whose colour differs clearly between two pictures of the same size.
    static int Changed(const Image& a, const Image& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                n += Testing::Distance(Testing::PixelAt(a, x, y), Testing::PixelAt(b, x, y)) > 60 ? 1 : 0;
        return n;
    }
};

TEST_F(TrackViewGameTest, F3DrawsTheCarsLatticeAndASecondPressHidesIt) {
    SceneManager::LoadScene(1);
    for (int i = 0; i < 150; ++i) // the car settles on its wheels; the loading overlay is gone
        app()->Frame(1.0f / 60.0f);
    DebugDraw::SetEnabled(false);
    const Image off = Capture();
    const Image offAgain = Capture();
    const int pixels = off.width * off.height;
    ASSERT_LT(Changed(off, offAgain), pixels / 1000) << "the resting scene should not change";

    Press(KeyCode::F3);
    EXPECT_TRUE(DebugDraw::enabled());
    const Image on = Capture();
    // The lattice covers the car seen from the chase camera: hundreds of edges.
    EXPECT_GT(Changed(off, on), pixels / 200);

    Press(KeyCode::F3);
    EXPECT_FALSE(DebugDraw::enabled());
    EXPECT_LT(Changed(off, Capture()), pixels / 1000);
}

TEST_F(TrackViewGameTest, MenuLabelsFitTheirButtonsOnDesktopAndPhoneScreens) {
    SceneManager::LoadScene(0);
    app()->Frame(1.0f / 60.0f);
    const struct {
        const char* screen;
        int width, height;
    } screens[] = {{"1280x720", 1280, 720}, {"phone 19.5:9", 2340, 1080}, {"small phone", 780, 360}};
    int buttons = 0;
    for (const auto& s : screens) {
        SCOPED_TRACE(s.screen);
        for (Button* b : SceneManager::FindObjectsOfType<Button>(true)) {
            if (b->label.empty())
                continue;
            ++buttons;
            const Rect r = b->RectOf(s.width, s.height);
            const auto fit = UiRenderer::FitLabel(app()->imgui(), b->label, r);
            EXPECT_LE(fit.size.x, r.width * 0.85f) << b->node().path() << " '" << b->label << "'";
            EXPECT_LE(fit.size.y, r.height) << b->node().path() << " '" << b->label << "'";
        }
    }
    EXPECT_GT(buttons, 0);
}

} // namespace
} // namespace NorvikEngine::Host::Gl
