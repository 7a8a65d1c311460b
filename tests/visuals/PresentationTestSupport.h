// Shared fixture of the presentation tests: a fresh headless host per test with a private data
// folder and an empty scene, frame stepping, and a synthetic clip.
#pragma once

#include "host/Audio.h"
#include "host/HostApp.h"
#include "host/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Visuals::Testing {

class PresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host::HostApp::Reset();
        data = std::filesystem::temp_directory_path() /
               ("norvik_visuals_test_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(data);
        Host::RunOptions o;
        o.headless = true;
        o.assetsFolder = "assets";
        o.dataFolder = data.string();
        Host::HostApp::Initialize(o);
        scene = &Host::SceneManager::CreateEmptyScene("visuals_test", 1);
    }
    void TearDown() override {
        Host::HostApp::Shutdown();
        Host::HostApp::Reset();
        std::filesystem::remove_all(data);
    }
    static void Frame(float dt = 1.0f / 60.0f) {
        Host::HostApp::UpdateFrame(dt);
        Host::HostApp::EndFrame();
    }
    /// A silent mono clip of `seconds` at 1 kHz.
    static std::shared_ptr<Host::AudioClip> Clip(float seconds, const std::string& name = "clip") {
        return std::make_shared<Host::AudioClip>(
            name, std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.0f), 1, 1000);
    }

    std::filesystem::path data;
    Host::Scene* scene = nullptr;
};

} // namespace NorvikEngine::Visuals::Testing
