// Shared fixture of the presentation tests: a fresh headless host per test with a private data
// folder and an empty scene, frame stepping, and a synthetic clip.
#pragma once

#include "host/components/Audio.h"
#include "norvik_fixtures/HeadlessGameTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Visuals::Testing {

class PresentationTest : public NorvikEngine::Testing::HeadlessGameTest {
protected:
    PresentationTest() : HeadlessGameTest("visuals") {}

    /// A silent mono clip of `seconds` at 1 kHz.
    static std::shared_ptr<Host::AudioClip> Clip(float seconds, const std::string& name = "clip") {
        return std::make_shared<Host::AudioClip>(
            name, std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.0f), 1, 1000);
    }
};

} // namespace NorvikEngine::Visuals::Testing
