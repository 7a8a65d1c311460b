// Headless drives on the game's tracks: loads a track scene by name from the build list, lets the
// level start its world, and steps frames with the "Vertical" and "Horizontal" axes held at given
// values, exactly as the keyboard would drive the car. Measures through the game side: the
// level manager's car, its soft-body adapter and CarStatistics.
#pragma once

#include "shell/LevelManager.h"

#include "bridge/CarInputs.h"
#include "bridge/DrivetrainComponents.h"
#include "bridge/FObject.h"
#include "bridge/FWorld.h"
#include "bridge/SoftBodyComponent.h"

#include "telemetry/CarProbe.h"

#include "visuals/TrafficDriver.h"

#include "host/app/HostApp.h"
#include "host/core/Application.h"
#include "host/core/Failures.h"
#include "host/core/Preferences.h"
#include "host/devices/Input.h"
#include "host/scene/Scene.h"
#include "shell/ShellComponents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace NorvikEngine::Shell::Testing {

using Host::Quaternion;
using Host::Vector3;

class DrivingTest : public ::testing::Test {
protected:
    /// Simulated time per frame: 33 engine steps of 0.0005 s.
    static constexpr float kFrame = Bridge::FWorld::kFrameTime;

    void TearDown() override {
        probe.reset();
        Host::Input::ClearAxisOverride("Vertical");
        Host::Input::ClearAxisOverride("Horizontal");
        Host::HostApp::Shutdown();
        Host::HostApp::Reset();
        std::filesystem::remove_all(data);
    }

    /// Opens the track and runs `settleFrames` frames without input so the car rests on its wheels.
    /// `car` names the car prefab to put on the track instead of the one its scene places.
    void Open(const std::string& sceneName, int settleFrames = 90, const std::string& car = "") {
        Host::HostApp::Reset();
        data = std::filesystem::temp_directory_path() /
               ("norvik_scenario_" + std::to_string(::getpid()) + "_" +
                SafeName(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(data);
        Host::RunOptions o;
        o.headless = true;
        const char* assets = std::getenv("NORVIK_ASSETS_DIR");
        o.assetsFolder = assets && *assets ? assets : "assets";
        if (!car.empty() || editScene)
            o.assetsFolder = AssetsWithEditedScene(o.assetsFolder, sceneName, [&](nlohmann::json& scene) {
                if (!car.empty())
                    PutCar(scene, car);
                if (editScene)
                    editScene(scene);
            });
        o.dataFolder = data.string();
        Host::HostApp::Initialize(o);
        Host::Application::SetMobilePlatform(touchScreen);
        NorvikEngine::Shell::RegisterGameComponents();
        Host::Preferences::SetInt(Visuals::TrafficRoute::kCountKey, trafficCount);
        int index = -1;
        for (int i = 0; i < Host::SceneManager::sceneCountInBuildSettings(); ++i)
            if (Host::SceneManager::GetSceneNameByBuildIndex(i) == sceneName)
                index = i;
        ASSERT_GE(index, 0) << "scene '" << sceneName << "' is not in the build list";
        Host::SceneManager::LoadScene(index);
        Host::SetPlaying(true);
        Drive(1, 0.0f, 0.0f);
        level = Host::SceneManager::FindObjectOfType<LevelManager>();
        ASSERT_NE(level, nullptr);
        body = level->softBody;
        ASSERT_NE(body, nullptr) << "the track has no player car";
        ASSERT_TRUE(Bridge::FWorld::IsStarted());
        Drive(settleFrames, 0.0f, 0.0f);
        ASSERT_EQ(Host::Failures::count(), 0);
    }

    /// Steps `frames` frames with the throttle/brake axis and the steering axis held.
    void Drive(int frames, float vertical, float horizontal) {
        for (int i = 0; i < frames; ++i)
            Step(vertical, horizontal);
    }
    void Step(float vertical, float horizontal) {
        Host::Input::FeedAxisOverride("Vertical", vertical);
        Host::Input::FeedAxisOverride("Horizontal", horizontal);
        Host::HostApp::UpdateFrame(hostFrameTime);
        Host::HostApp::EndFrame();
        ++frameCount;
        if (body)
            CheckFinite();
    }
    /// Holds a speed with the throttle (and the brake when well above it), km/h.
    void Cruise(int frames, float kmh, float horizontal) {
        for (int i = 0; i < frames; ++i) {
            const float err = kmh - SpeedKmh();
            Step(err > 0.0f ? std::fmin(1.0f, err * 0.25f) : (err < -5.0f ? -0.3f : 0.0f), horizontal);
        }
    }
    /// Drives until the speed reaches `kmh` (or `maxFrames` pass); returns the frames used.
    int AccelerateTo(float kmh, int maxFrames, float horizontal = 0.0f) {
        int n = 0;
        while (n < maxFrames && SpeedKmh() < kmh) {
            Step(1.0f, horizontal);
            ++n;
        }
        return n;
    }
    void PressKey(Host::KeyCode key) {
        Host::Input::FeedKey(key, true);
        Step(0.0f, 0.0f);
        Host::Input::FeedKey(key, false);
    }

    void CheckFinite() {
        for (std::size_t i = 0; i < body->NodePositions().size(); ++i)
            if (Bridge::SoftBodyComponent::CheckNaN(body->NodePositions()[i])) {
                ADD_FAILURE() << "node " << i << " is not finite at frame " << frameCount;
                nonFinite = true;
                return;
            }
    }

    /// The car's figures as the telemetry writes them for this frame.
    Telemetry::CarSample Sample() {
        if (!probe)
            probe = Telemetry::CarProbe::Find(*body);
        EXPECT_NE(probe, nullptr) << "the player car has no drivetrain";
        return probe ? probe->Sample(Telemetry::CarProbe::SimulatedFrameTime(1.0f)) : Telemetry::CarSample{};
    }

    float SpeedKmh() const { return Bridge::CarStatistics::Speed * 3.6f; }
    int Gear() const { return Bridge::CarStatistics::CurrentGear; }
    Vector3 Position() const { return body->CurrentPosition(); }
    Quaternion Rotation() const { return body->CurrentRotation(); }
    /// The car's nose and roof directions from the skeleton's axis nodes (Center → Z, Center → Y),
    /// independent of how the adapter's body frame is turned.
    Vector3 Forward() const { return AxisDirection(body->Axis().Z); }
    Vector3 Up() const { return AxisDirection(body->Axis().Y); }
    Vector3 AxisDirection(std::int32_t node) const {
        const auto& p = body->NodePositions();
        return (p[static_cast<std::size_t>(node)] - p[static_cast<std::size_t>(body->Axis().Center)])
            .normalized();
    }
    /// Velocity along the car's nose, m/s (negative when backing up).
    float ForwardSpeed() const { return Vector3::Dot(body->GetVelocity(), Forward()); }

    /// Node positions in the body's own frame, metres.
    std::vector<Vector3> LocalShape() const {
        std::vector<Vector3> out;
        const Quaternion inv = Rotation().Inverse();
        for (const Vector3& p : body->NodePositions())
            out.push_back(inv * (p - Position()));
        return out;
    }
    static float MaxDeviation(const std::vector<Vector3>& a, const std::vector<Vector3>& b,
                              const std::vector<std::size_t>& nodes) {
        float m = 0.0f;
        for (std::size_t i : nodes)
            m = std::fmax(m, (a[i] - b[i]).magnitude());
        return m;
    }

    /// A test's name as a file name (parameterised tests carry a '/').
    static std::string SafeName(std::string name) {
        for (char& c : name)
            if (c == '/')
                c = '_';
        return name;
    }

    /// A copy of the shipped assets with the scene changed by `edit` (asset paths must stay inside
    /// their folder, so links would not do).
    std::string AssetsWithEditedScene(const std::filesystem::path& shipped, const std::string& sceneName,
                                      const std::function<void(nlohmann::json&)>& edit) {
        namespace fs = std::filesystem;
        const fs::path root = data / "assets";
        fs::create_directories(root);
        fs::copy(shipped, root, fs::copy_options::recursive);
        std::ifstream in(shipped / "scenes" / (sceneName + ".json"));
        nlohmann::json scene = nlohmann::json::parse(in);
        edit(scene);
        std::ofstream(root / "scenes" / (sceneName + ".json")) << scene.dump();
        return root.string();
    }
    /// Makes `car` the player's car of the scene.
    static void PutCar(nlohmann::json& scene, const std::string& car) {
        for (auto& node : scene.at("nodes"))
            if (node.value("name", "") == "Car") {
                node.erase("slot"); // the garage's choice would fill it; this test names its car
                node["prefab"] = car;
            }
    }

    static void Report(const char* what, double value, const char* unit) {
        std::printf("[measured] %s: %.3f %s\n", what, value, unit);
        ::testing::Test::RecordProperty(what, std::to_string(value) + " " + unit);
    }

    /// Traffic cars on tracks that have them; none unless a test asks, so drives stay alone.
    int trafficCount = 0;
    /// Set before Open: the host reports a touch device (the HUD shows its pedals).
    bool touchScreen = false;
    /// Set before Open: changes the track's scene file before it loads.
    std::function<void(nlohmann::json&)> editScene;
    /// Real time each host frame takes, s (a 60 Hz display unless a test plays a slower machine).
    float hostFrameTime = 1.0f / 60.0f;
    std::filesystem::path data;
    LevelManager* level = nullptr;
    Bridge::SoftBodyComponent* body = nullptr;
    std::unique_ptr<Telemetry::CarProbe> probe;
    long frameCount = 0;
    bool nonFinite = false;
};

} // namespace NorvikEngine::Shell::Testing
