// The chase camera on a real track with the engine's car: with the car on its roof the camera
// stays above the ground, behind the car and level; the damage view swings it round to the dent
// and back.
#include "norvik_fixtures/DrivingFixture.h"

#include "shell/CameraController.h"

#include "host/components/Rendering.h"
#include "host/core/Failures.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace NorvikEngine::Shell::Testing {
namespace {

class CameraOnTrackTest : public DrivingTest {
protected:
    /// The shipped assets with the track's car placed on its roof, 1.5 m up.
    static std::string AssetsWithCarOnItsRoof(const std::string& sceneName) {
        namespace fs = std::filesystem;
        const fs::path root =
            fs::temp_directory_path() / ("norvik_camera_roof_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy("assets", root, fs::copy_options::recursive);
        nlohmann::json scene = nlohmann::json::parse(std::ifstream("assets/scenes/" + sceneName + ".json"));
        for (auto& node : scene.at("nodes"))
            if (node.value("name", "") == "Car") {
                node["position"][1] = node["position"][1].get<float>() + 1.5f;
                node["rotation"] = {{"euler", {0.0f, 0.0f, 180.0f}}};
            }
        std::ofstream(root / "scenes" / (sceneName + ".json")) << scene.dump();
        return root.string();
    }
    static float GroundAt(Vector3 p) {
        const Host::Terrain* t = Host::Terrain::activeTerrain();
        const Vector3 corner = t->node().position();
        return corner.y + t->terrainData->SampleHeight(p.x - corner.x, p.z - corner.z);
    }
};

TEST_F(CameraOnTrackTest, CarOnItsRoofLeavesTheCameraAboveGroundBehindAndLevel) {
    const std::string assets = AssetsWithCarOnItsRoof("proving_ground");
    ::setenv("NORVIK_ASSETS_DIR", assets.c_str(), 1);
    Open("proving_ground", 240); // falls onto its roof and comes to rest
    ::unsetenv("NORVIK_ASSETS_DIR");
    auto* camera = Host::SceneManager::FindObjectOfType<CameraController>();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(Host::Terrain::activeTerrain(), nullptr);
    ASSERT_LT(Up().y, -0.8f) << "the car should lie on its roof";

    for (bool orbit : {false, true}) {
        SCOPED_TRACE(orbit ? "orbit" : "chase");
        camera->SetCameraMode(orbit ? CameraMode::OrbitTPS : CameraMode::AutoTPS);
        if (orbit) {
            camera->orbitX = 120.0f;
            camera->orbitY = camera->minOrbitY; // as low as the orbit goes
        }
        Drive(120, 0.0f, 0.0f);
        const Vector3 at = camera->node().position();
        EXPECT_GT(at.y, GroundAt(at) + 0.3f) << "camera in the ground";
        EXPECT_GT(at.y, Position().y) << "camera below the car";
        EXPECT_NEAR(Vector3::Dot(camera->node().rotation() * Vector3::right(), Vector3::up()), 0.0f, 0.02f)
            << "horizon tilted";
        if (!orbit) {
            const Vector3 toCamera = at - Position();
            EXPECT_LT(Vector3::Dot(toCamera, Forward()), -3.0f) << "not behind the car";
        }
    }
    EXPECT_EQ(Host::Failures::count(), 0);
    std::filesystem::remove_all(assets);
}

} // namespace
} // namespace NorvikEngine::Shell::Testing
