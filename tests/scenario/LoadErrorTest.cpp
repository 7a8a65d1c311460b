// A track whose car the engine refuses: the player is told on the loading screen (which waits for
// "Continue"), the rest of the track runs, and a headless run names the car on standard error and
// ends with status 1.
#include "norvik_fixtures/TestFolder.h"
#include "shell/LoadingScreen.h"

#include "bridge/FWorld.h"
#include "bridge/SoftBodyComponent.h"

#include "host/app/HostApp.h"
#include "host/core/Application.h"
#include "host/core/Failures.h"
#include "host/core/Resources.h"
#include "host/scene/Scene.h"

#include "norvik_engine.h"
#include "shell/ShellComponents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace NorvikEngine::Shell::Testing {
namespace {

namespace fs = std::filesystem;
using Bridge::SoftBodyComponent;
using ::testing::HasSubstr;

constexpr int kProvingGround = 1;

// Each test starts from a reset host, a fresh data folder and a car skeleton that the engine must
// refuse. SetUp only fills in the options, so the test body has to start the host itself, through
// Initialize or RunHeadless.
class LoadErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host::HostApp::Reset();
        data = NorvikFixtures::FreshTestFolder("load_error");
        options.headless = true;
        options.assetsFolder = "assets";
        options.dataFolder = data.string();
        // The game's skeleton with one edge naming a node that does not exist.
        const auto text = Host::ReadFileBytes(fs::path("assets") / "skeletons" / "car.json");
        nlohmann::json skeleton = nlohmann::json::parse(text.begin(), text.end());
        // Only one end of the first edge changes, so the text is still well-formed JSON with the
        // layout of the real skeleton.
        skeleton["Edges"][0]["Node2"] = 9999;
        const std::string bad = skeleton.dump();
        norvik_skeleton_binary binary = SerializeSkeletonBinary(
            reinterpret_cast<const std::uint8_t*>(bad.data()), static_cast<std::int32_t>(bad.size()));
        // The broken skeleton must still serialize: the tests need the refusal to come when the
        // engine is given the car, not here.
        ASSERT_NE(binary.data, nullptr);
        // The bytes are copied before the serializer's buffer is freed, and the lambda below holds
        // its own copy, so the source stays valid after SetUp returns.
        std::vector<std::uint8_t> bytes(binary.data, binary.data + binary.length);
        FreeSerializeSkeletonBinary(binary.data);
        SoftBodyComponent::skeletonSource = [bytes] { return bytes; };
    }
    void TearDown() override {
        // The source is static and would outlive this fixture, handing the broken skeleton to
        // later tests in the same process.
        SoftBodyComponent::skeletonSource = nullptr;
        Host::HostApp::Shutdown();
        Host::HostApp::Reset();
        fs::remove_all(data);
    }
    // Runs whole host frames with a fixed step of 1/60 s, so 180 frames are 3 s of host time
    // however fast the machine is.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Host::HostApp::UpdateFrame(1.0f / 60.0f);
            Host::HostApp::EndFrame();
        }
    }

    fs::path data;
    Host::RunOptions options;
};

TEST_F(LoadErrorTest, LoadingScreenNamesTheRefusedCarAndWaitsForThePlayer) {
    Host::HostApp::Initialize(options);
    NorvikEngine::Shell::RegisterGameComponents();
    ::testing::internal::CaptureStderr();
    // Capture is already on here, so a refusal printed during the load or in the frames after it
    // is caught.
    Host::SceneManager::LoadScene(kProvingGround);
    Host::SetPlaying(true);
    Frames(180); // longer than the overlay shows itself without errors
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("error: engine refused object '"));

    ASSERT_TRUE(Bridge::FWorld::IsStarted()) << "the rest of the track runs";
    auto* loading = Host::SceneManager::FindObjectOfType<LoadingScreen>(true);
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->node().activeInHierarchy());
    ASSERT_NE(loading->errorText, nullptr);
    EXPECT_THAT(loading->errorText->text, HasSubstr("Car"));
    EXPECT_THAT(loading->errorText->text, HasSubstr("engine refused object"));
    ASSERT_NE(loading->continueButton, nullptr);
    // Invokes the button's handler directly, without pointer input; the screen must be hidden at
    // once, as no frame runs before the check.
    loading->continueButton->onClick.Invoke();
    EXPECT_FALSE(loading->node().activeInHierarchy());
    Frames(10);
    EXPECT_EQ(Host::Failures::count(), 1); // the refusal, and nothing failed after it
}

TEST_F(LoadErrorTest, HeadlessRunEndsWithFailureNamingTheCar) {
    options.sceneIndex = kProvingGround;
    options.frames = 20;
    NorvikEngine::Shell::RegisterGameComponents();
    ::testing::internal::CaptureStderr();
    // RunHeadless takes the scene and frame count from the options, so this test makes no
    // Initialize, LoadScene or Frames calls.
    const int status = Host::HostApp::RunHeadless(options);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_THAT(err, HasSubstr("error: engine refused object '"));
    EXPECT_THAT(err, HasSubstr("Car"));
}

} // namespace
} // namespace NorvikEngine::Shell::Testing
