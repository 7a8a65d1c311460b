// Test base for game-side components: a fresh headless host per test on the game's own assets,
// a private data folder named after the test, an empty scene to build in, and frame stepping.
#pragma once

#include "host/app/HostApp.h"
#include "host/scene/Scene.h"
#include "norvik_fixtures/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace NorvikEngine::Testing {

class HeadlessGameTest : public ::testing::Test {
protected:
    /// `tag` names the data folder and the scene, so parallel test binaries never share files.
    explicit HeadlessGameTest(std::string tag) : tag_(std::move(tag)) {}

    void SetUp() override {
        Host::HostApp::Reset();
        data = NorvikFixtures::FreshTestFolder(tag_ + "_test");
        Host::RunOptions o;
        o.headless = true;
        o.assetsFolder = "assets";
        o.dataFolder = data.string();
        Host::HostApp::Initialize(o);
        scene = &Host::SceneManager::CreateEmptyScene(tag_ + "_test", 1);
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

    std::filesystem::path data;
    Host::Scene* scene = nullptr;

private:
    std::string tag_;
};

} // namespace NorvikEngine::Testing
