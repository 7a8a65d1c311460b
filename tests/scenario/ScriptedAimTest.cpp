// A scripted drive that steers by aim points instead of timed steering: from the proving ground's
// spawn the script aims past the small ramp at the line of the jump ramp, then along that line, and
// the car, run as the game runs a headless script, takes the jump square and lands on its wheels.
#include "norvik_fixtures/TestFolder.h"
#include "shell/LevelManager.h"

#include "bridge/SoftBodyComponent.h"

#include "host/app/HostApp.h"
#include "host/scene/Scene.h"

#include "shell/ShellComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace NorvikEngine::Shell::Testing {
namespace {

TEST(ScriptedAimTest, AimPointsTakeTheCarSquareOverTheJumpRamp) {
    Host::HostApp::Reset();
    const std::filesystem::path data = NorvikFixtures::FreshTestFolder("scripted_aim");
    const std::filesystem::path script = data / "jump.json";
    // The jump ramp is 7 m wide about x = 40 and rises from z = 20; the small ramp on the same
    // line (z = -60 to -54) is passed on its left.
    std::ofstream(script) << R"({"steps": [
        {"frame": 20, "axes": {"Vertical": 1}, "steerTo": [39, -40]},
        {"frame": 360, "axes": {"Vertical": 0.6}},
        {"frame": 540, "steerTo": [40, 100]},
        {"frame": 880, "steerTo": null, "axes": {"Vertical": 0}}]})";
    Host::RunOptions options;
    options.headless = true;
    options.sceneIndex = 1;
    options.frames = 960;
    options.assetsFolder = "assets";
    options.dataFolder = data.string();
    options.inputScript = script.string();

    float top = 0.0f, takeOffX = 0.0f, upAfterLanding = 1.0f;
    Host::FrameHooks hooks;
    hooks.after = [&](std::int64_t frame) {
        const auto* level = Host::SceneManager::FindObjectOfType<LevelManager>();
        const Bridge::SoftBodyComponent* body = level ? level->softBody : nullptr;
        if (!body)
            return;
        const Host::Vector3 p = body->CurrentPosition();
        if (p.z > 15.0f && p.z < 22.0f)
            takeOffX = p.x;
        top = std::max(top, p.y);
        if (frame > 900)
            upAfterLanding = std::min(upAfterLanding, body->Up().y);
    };
    NorvikEngine::Shell::RegisterGameComponents();
    EXPECT_EQ(Host::HostApp::RunHeadless(options, hooks), 0);
    Host::HostApp::Reset();
    std::filesystem::remove_all(data);

    std::printf("[measured] aimed_jump_take_off_x: %.3f m\n[measured] aimed_jump_height: %.3f m\n", takeOffX,
                top);
    EXPECT_NEAR(takeOffX, 40.0f, 2.5f) << "on the ramp, wheels on both sides of it";
    EXPECT_GT(top, 1.5f) << "went over the jump";
    EXPECT_GT(upAfterLanding, 0.9f) << "on its wheels after landing";
}

} // namespace
} // namespace NorvikEngine::Shell::Testing
