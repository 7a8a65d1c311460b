// Shared fixture of the shell tests: a fresh host per test with the game's assets and a private
// data folder, frame stepping, and readers for the two analytics files.
#pragma once

#include "host/core/Analytics.h"
#include "host/core/Preferences.h"
#include "norvik_fixtures/HeadlessGameTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace NorvikEngine::Shell::Testing {

class ShellTest : public NorvikEngine::Testing::HeadlessGameTest {
protected:
    ShellTest() : HeadlessGameTest("shell") {}

    /// Stores the player's consent, turns both analytics back ends on and finishes the online
    /// services' initialisation.
    static void EnableAnalytics() {
        Host::Preferences::SetInt("DATA_COLLECTION_ENABLED", 1);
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
};

} // namespace NorvikEngine::Shell::Testing
