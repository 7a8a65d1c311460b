// Renders the showcase scene in a real (hidden) window and checks the picture: sky above,
// terrain below, the boxes, the sphere and the compute-deformed flag where the camera projects
// them, and the UI drawn inside the window from 1280×720 down to 800×480.
#include "GlTestSupport.h"
#include "norvik_fixtures/TestFolder.h"

#include "host/gl/Showcase.h"
#include "host/gl/WindowedApp.h"
#include "host/scene/ComponentRegistry.h"
#include "host/scene/Scene.h"

#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace NorvikEngine::Host::Gl {
namespace {

using Testing::Distance;
using Testing::PixelAt;
using Testing::Rgb;

// The showcase file as a prefab instantiated into an empty scene, so the test does not depend on
// where the scene sits in the build list.
void LoadShowcase() {
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, not
    // the test that called it.
    std::ifstream in("assets/scenes/showcase.json");
    ASSERT_TRUE(in) << "run from the repository root";
    nlohmann::json file = nlohmann::json::parse(in);
    // A prefab has a single root, so the scene's top-level nodes become children of a made-up one;
    // the tests then find them by name.
    nlohmann::json root = {{"name", "Showcase"}, {"children", file.at("nodes")}};
    Prefab prefab("showcase", "scenes/showcase.json", root);
    // Replacing the active scene first keeps nodes of an earlier test out of the picture.
    SceneManager::CreateEmptyScene("showcase");
    SceneManager::Instantiate(prefab);
}

// One WindowedApp serves all tests of a suite, and each test loads its own scene into it. The
// parameter is the window's width and height. The TEST_F tests share this fixture but have no
// parameter, so they must not call GetParam.
class ShowcaseTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    // GoogleTest treats the parameterised tests and the plain TEST_F tests as separate suites, so
    // this can run more than once in a process, each time paired with TearDownTestSuite.
    static void SetUpTestSuite() {
        RunOptions options;
        folder_ = NorvikFixtures::FreshTestFolder("gl_test");
        options.dataFolder = folder_.string();
        options.assetsFolder = "assets";
        app_ = new WindowedApp(options, true);
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }
    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite, not at
    // program exit.
    static WindowedApp* app_;
    static std::filesystem::path folder_;
};
WindowedApp* ShowcaseTest::app_ = nullptr;
std::filesystem::path ShowcaseTest::folder_;

// Projects with the image's own size, so the result is in image pixels even where the drawable is
// larger than the window. It needs a main camera. PixelAt clamps, so a point off the picture reads
// an edge pixel instead of failing.
Rgb ProjectedPixel(const Image& image, Vector3 world) {
    Camera* camera = Camera::main();
    Vector3 p = camera->WorldToScreenPoint(world, image.width, image.height);
    EXPECT_GT(p.z, 0.0f) << "behind the camera";
    return PixelAt(image, static_cast<int>(p.x), static_cast<int>(p.y));
}

// The margins differ by channel: red must lead both others by more than 50, green need only be the
// largest, and any other letter means blue, which must lead red by more than 40 but green by just
// 1. So (90, 120, 80) passes as green, while (60, 90, 100) fails as blue because 100 is not above
// 60 + 40.
bool Dominant(Rgb c, char channel) {
    switch (channel) {
    case 'r':
        return c.r > c.g + 50 && c.r > c.b + 50;
    case 'g':
        return c.g > c.r && c.g > c.b;
    default:
        return c.b > c.r + 40 && c.b > c.g;
    }
}

TEST_P(ShowcaseTest, DrawsTheSceneAndItsWidgets) {
    const auto [width, height] = GetParam();
    app_->window().Resize(width, height);
    LoadShowcase();
    for (int i = 0; i < 4; ++i) {
        app_->Frame(1.0f / 60.0f);
    }
    // The request is served by the next Frame, so LastCapture is read only after that call.
    app_->RequestCapture();
    app_->Frame(1.0f / 60.0f);
    // Held by value, so the second capture further down cannot replace it.
    const Image shot = app_->LastCapture();
    ASSERT_EQ(shot.width, app_->window().DrawableWidth());
    ASSERT_EQ(shot.height, app_->window().DrawableHeight());
    const std::string name = "showcase_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    WritePng(folder_ / name, shot);

    // Not blank: many different colours.
    std::set<int> colours;
    // Samples every 97th pixel; the factor 4 keeps each step on a red byte. 97 does not divide the
    // row widths, so the samples drift across columns. A 1280×720 picture gives about 9500
    // samples.
    for (std::size_t i = 0; i < shot.rgba.size(); i += 4 * 97) {
        colours.insert(shot.rgba[i] << 16 | shot.rgba[i + 1] << 8 | shot.rgba[i + 2]);
    }
    EXPECT_GT(colours.size(), 200u);

    // Sky above the horizon (the camera's background colour), terrain near the bottom.
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const Color sky = camera->backgroundColor;
    const Rgb skyPixel = PixelAt(shot, shot.width / 2, shot.height / 10 + 60);
    // Distance adds up the three channel differences, so 13 off in each (39) passes and 14 in each
    // (42) does not.
    EXPECT_LT(Distance(skyPixel, {int(sky.r * 255), int(sky.g * 255), int(sky.b * 255)}), 40);
    EXPECT_TRUE(Dominant(ProjectedPixel(shot, {0.0f, 1.8f, -4.0f}), 'g')) << "grass in front of the camera";

    // The props where the camera projects them.
    EXPECT_TRUE(Dominant(ProjectedPixel(shot, SceneManager::FindNode("Red Box")->position()), 'r'));
    const Rgb yellow = ProjectedPixel(shot, SceneManager::FindNode("Yellow Box")->position());
    // Yellow is red and green together, so no single channel dominates; both are compared with
    // blue instead.
    EXPECT_GT(yellow.r, yellow.b + 60);
    EXPECT_GT(yellow.g, yellow.b + 40);
    const Rgb sphere = ProjectedPixel(shot, SceneManager::FindNode("Sphere")->position());
    EXPECT_LT(std::abs(sphere.r - sphere.b), 40) << "grey sphere";
    // The flag is drawn from the compute kernel's output: its centre is blue.
    Node* flag = SceneManager::FindNode("Flag");
    EXPECT_TRUE(Dominant(ProjectedPixel(shot, flag->position() + Vector3(2.0f, 1.2f, 0.0f)), 'b'));

    // The button lies inside the window and is drawn: its face differs from the same spot
    // without the UI.
    auto* button = SceneManager::FindNode("Canvas")->Find("Panel/Pause Button")->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    // RectOf works in window units, while the screenshot is in drawable pixels; the scale below
    // converts between them. A 1280-wide window with a 2560-wide drawable gives 2.
    const Rect r = button->RectOf(app_->window().Width(), app_->window().Height());
    EXPECT_GE(r.x, 0.0f);
    EXPECT_GE(r.y, 0.0f);
    EXPECT_LE(r.x + r.width, static_cast<float>(app_->window().Width()));
    EXPECT_LE(r.y + r.height, static_cast<float>(app_->window().Height()));
    const float scale = static_cast<float>(shot.width) / static_cast<float>(app_->window().Width());
    // One unit inside the left edge at half height lands on the button's border, away from its
    // middle.
    const int bx = static_cast<int>((r.x + 1.0f) * scale);
    const int by = static_cast<int>((r.y + r.height * 0.5f) * scale);
    const Rgb withUi = PixelAt(shot, bx, by);
    // Hiding the canvas and drawing the same scene again isolates the UI's contribution at that
    // pixel.
    SceneManager::FindNode("Canvas")->SetActive(false);
    app_->RequestCapture();
    app_->Frame(1.0f / 60.0f);
    const Rgb withoutUi = PixelAt(app_->LastCapture(), bx, by);
    EXPECT_GT(Distance(withUi, withoutUi), 60) << "button border at " << bx << "," << by;
}

// The generator names the cases 1280x720 and 800x480 instead of by index. GoogleTest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Sizes, ShowcaseTest,
                         ::testing::Values(std::make_pair(1280, 720), std::make_pair(800, 480)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& p) {
                             return std::to_string(p.param.first) + "x" + std::to_string(p.param.second);
                         });

// A box outside the view is culled (and reported invisible), one in front is drawn.
TEST_F(ShowcaseTest, CullsMeshesOutsideTheView) {
    SceneManager::CreateEmptyScene("cull");
    Scene& scene = *SceneManager::GetActiveScene();
    Node* cam = scene.CreateNode("Camera");
    cam->AddComponent<Camera>();
    Node* ahead = scene.CreateNode("Ahead");
    ahead->SetPosition({0, 0, 10});
    auto* a = ahead->AddComponent<ShowcaseShape>();
    (void)a;
    Node* behind = scene.CreateNode("Behind");
    behind->SetPosition({0, 0, -10});
    behind->AddComponent<ShowcaseShape>();
    // Visibility and the mesh counts are results of drawing, so a frame must run before they are
    // read.
    app_->Frame(1.0f / 60.0f);
    EXPECT_TRUE(ahead->GetComponent<MeshRenderer>()->isVisible);
    EXPECT_FALSE(behind->GetComponent<MeshRenderer>()->isVisible);
    // The counts are exact, so a mesh left over from another scene would fail them too.
    EXPECT_EQ(app_->sceneRenderer().drawnMeshes(), 1);
    EXPECT_EQ(app_->sceneRenderer().culledMeshes(), 1);
}

} // namespace
} // namespace NorvikEngine::Host::Gl

namespace NorvikEngine::Host::Gl {
namespace {

// Draws one debug line per frame, as the soft-body debug view does.
class LineSource : public Behaviour {
protected:
    // Submits the line whether or not debug drawing is on; the toggle is applied by DebugDraw,
    // which is what the test relies on.
    void Update() override {
        DebugDraw::DrawLine({-6.0f, -1.0f, 10.0f}, {6.0f, -1.0f, 10.0f}, Color(1, 0, 1, 1));
    }
};

// Debug lines appear only while debug drawing is on; particles are drawn as sprites at their
// positions.
TEST_F(ShowcaseTest, DrawsDebugLinesBehindTheToggleAndParticles) {
    SceneManager::CreateEmptyScene("overlay");
    Scene& scene = *SceneManager::GetActiveScene();
    // A black background means that any colour measured comes from the line or the particle.
    scene.CreateNode("Camera")->AddComponent<Camera>()->backgroundColor = Color(0, 0, 0, 1);
    scene.CreateNode("Lines")->AddComponent<LineSource>();
    Node* sparks = scene.CreateNode("Sparks");
    sparks->SetPosition({0.0f, 1.5f, 10.0f});
    auto* ps = sparks->AddComponent<ParticleSystem>();
    // No automatic emission plus one Emit gives exactly one particle. Zero speed keeps it at the
    // node, and 100 seconds outlasts both captures.
    ps->rateOverTime = 0.0f;
    ps->startSpeed = 0.0f;
    ps->startSize = 1.5f;
    ps->startLifetime = 100.0f;
    ps->startColor = Color(0, 1, 0, 1);
    ps->Emit(1);

    // Returns a copy of the picture, so the one taken with lines off survives the next capture.
    auto capture = [&] {
        app_->RequestCapture();
        app_->Frame(1.0f / 60.0f);
        return app_->LastCapture();
    };
    auto at = [&](const Image& image, Vector3 world) { return ProjectedPixel(image, world); };

    DebugDraw::SetEnabled(false);
    const Image off = capture();
    // The sampled point is the middle of the line that runs from x = -6 to x = 6.
    EXPECT_LT(Distance(at(off, {0.0f, -1.0f, 10.0f}), {0, 0, 0}), 10) << "no line while debug drawing is off";
    const Rgb spark = at(off, {0.0f, 1.5f, 10.0f});
    EXPECT_GT(spark.g, 100);
    EXPECT_LT(spark.r + spark.b, 40);

    DebugDraw::SetEnabled(true);
    const Image on = capture();
    const Rgb line = at(on, {0.0f, -1.0f, 10.0f});
    EXPECT_GT(line.r, 200);
    EXPECT_GT(line.b, 200);
    EXPECT_LT(line.g, 40);
    // The toggle is static and outlives the test, so it is put back to off for those that follow.
    DebugDraw::SetEnabled(false);
}

TEST(WindowedAppOptions, AScreenshotOnlyRunEndsRightAfterTheScreenshot) {
    const std::filesystem::path dir = NorvikFixtures::FreshTestFolder("gl_shot_only");
    RunOptions options;
    options.dataFolder = dir.string();
    options.assetsFolder = "assets";
    options.width = 320;
    options.height = 200;
    options.screenshotPath = (dir / "shot.png").string();
    options.screenshotFrame = 4; // and no frame count
    WindowedApp app(options, true);
    SceneManager::CreateEmptyScene("empty");
    // Frame returns false when the run should end; the limit of 100 keeps the test from looping
    // forever if it never does.
    while (app.Frame(1.0f / 60.0f) && app.frames() < 100) {
    }
    EXPECT_EQ(app.frames(), 4);
    EXPECT_TRUE(std::filesystem::exists(options.screenshotPath));
}

TEST(WindowedAppOptions, WritesTheScreenshotAfterTheGivenFrame) {
    const std::filesystem::path dir = NorvikFixtures::FreshTestFolder("gl_option");
    RunOptions options;
    options.dataFolder = dir.string();
    options.assetsFolder = "assets";
    options.width = 320;
    options.height = 200;
    options.screenshotPath = (dir / "shot.png").string();
    options.screenshotFrame = 3;
    options.frames = 5;
    WindowedApp app(options, true);
    SceneManager::CreateEmptyScene("empty");
    int frames = 0;
    while (app.Frame(1.0f / 60.0f)) {
        ++frames;
        // The local counter counts Frame calls that returned true, so at 2 the third frame has not
        // run and no file may exist yet.
        if (frames == 2) {
            EXPECT_FALSE(std::filesystem::exists(options.screenshotPath)) << "written too early";
        }
    }
    // The run continues past the screenshot at frame 3, because an explicit frame count decides
    // the end.
    EXPECT_EQ(app.frames(), 5);
    ASSERT_TRUE(std::filesystem::exists(options.screenshotPath));
    int w = 0;
    int h = 0;
    int n = 0;
    // stbi_info reads only the image's size and channel count and returns 1 on success. The size
    // is compared with the drawable, not with the requested 320 by 200.
    ASSERT_EQ(stbi_info(options.screenshotPath.c_str(), &w, &h, &n), 1);
    EXPECT_EQ(w, app.window().DrawableWidth());
    EXPECT_EQ(h, app.window().DrawableHeight());
}

} // namespace
} // namespace NorvikEngine::Host::Gl
