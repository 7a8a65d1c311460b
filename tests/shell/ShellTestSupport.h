// Shared fixture of the shell tests: a fresh host per test with the game's assets and a private
// data folder, frame stepping, and readers for the two analytics files.
#pragma once

#include "host/Analytics.h"
#include "host/HostApp.h"
#include "host/Scene.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace NorvikEngine::Shell::Testing {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host::HostApp::Reset();
        data = std::filesystem::temp_directory_path() /
               ("norvik_shell_test_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(data);
        Host::RunOptions o;
        o.headless = true;
        o.assetsFolder = "assets";
        o.dataFolder = data.string();
        Host::HostApp::Initialize(o);
        scene = &Host::SceneManager::CreateEmptyScene("shell_test", 1);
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
    /// Turns both analytics back ends on and finishes the online services' initialisation.
    static void EnableAnalytics() {
        Host::OnlineServices::InitializeAsync();
        Host::OnlineServices::Poll();
        Host::AnalyticsService::StartDataCollection();
        Host::AnalyticsClient::SetAnalyticsCollectionEnabled(true);
    }
    static std::vector<nlohmann::json> ReadEvents(const std::filesystem::path& file) {
        std::vector<nlohmann::json> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                out.push_back(nlohmann::json::parse(line));
        return out;
    }
    static std::vector<nlohmann::json> HostEvents() { return ReadEvents(Host::AnalyticsService::filePath()); }
    static std::vector<nlohmann::json> ClientEvents() {
        return ReadEvents(Host::AnalyticsClient::filePath());
    }

    std::filesystem::path data;
    Host::Scene* scene = nullptr;
};

} // namespace NorvikEngine::Shell::Testing
