/*
 * Tests the flow around a track: finding the player, resetting, leaving for the garage, the
 * loading overlay, the HUD's own buttons and readouts, and starting and disposing the world. The
 * LevelFlowTest cases build small scenes by hand, and those that depend on game time advance it
 * with Frame(dt), so expected times are sums of the steps passed in. Reported events are read back
 * through HostEvents and ClientEvents, and deleting the two analytics files starts the count
 * afresh. The LoaderTest cases instead restart the host on a small asset folder and follow the
 * world from one scene to the next by build index.
 */
#include "norvik_fixtures/ShellTestSupport.h"
#include "norvik_fixtures/TestFolder.h"

#include "shell/CameraController.h"
#include "shell/DrivingHud.h"
#include "shell/FpsCounter.h"
#include "shell/LevelManager.h"
#include "shell/LoadingScreen.h"
#include "shell/StandardGameLoader.h"
#include "shell/TimeControl.h"

#include "bridge/FObject.h"
#include "bridge/FWorld.h"
#include "bridge/SoftBodyComponent.h"

#include "host/core/Time.h"
#include "shell/ShellComponents.h"

#include <gtest/gtest.h>

using namespace NorvikEngine::Shell;
using NorvikEngine::Bridge::FObject;
using NorvikEngine::Bridge::FWorld;
using NorvikEngine::Bridge::SoftBodyComponent;
using NorvikEngine::Host::Node;
using NorvikEngine::Host::SceneManager;

namespace {

class LevelFlowTest : public Testing::ShellTest {};

// A scene object with a soft body, as a car prefab puts it: the LevelManager must find it.
TEST_F(LevelFlowTest, LevelManagerFindsThePlayerAndInitialisesTheCamera) {
    // The camera and the car must exist before the manager is added: the checks below run without
    // a Frame, so the search happens while AddComponent wakes the manager.
    auto* camera = scene->CreateNode("Camera")->AddComponent<CameraController>();
    Node* car = scene->CreateNode("Car");
    // Inactive while it is put together, so that the body and the FObject are both on the node
    // when they wake.
    car->SetActive(false);
    auto* body = car->AddComponent<SoftBodyComponent>();
    auto* object = car->AddComponent<FObject>();
    car->SetActive(true);

    Node* level = scene->CreateNode("Level");
    auto* manager = level->AddComponent<LevelManager>();
    EXPECT_EQ(manager->playerObject, object);
    EXPECT_EQ(manager->softBody, body);
    EXPECT_EQ(camera->body, body);
    EXPECT_TRUE(camera->isInitialized);
}

TEST_F(LevelFlowTest, ResetAndGarageReportTheirEventsAndTimes) {
    Node* level = scene->CreateNode("Level");
    auto* manager = level->AddComponent<LevelManager>();
    EnableAnalytics();
    manager->Restart(); // before the scene runs nothing is timed yet: no crash, no car
    // Clears whatever the early Restart wrote, so that the counts of 6 and 8 below cover just the
    // two timed resets.
    std::filesystem::remove(NorvikEngine::Host::AnalyticsService::filePath());
    std::filesystem::remove(NorvikEngine::Host::AnalyticsClient::filePath());

    using NorvikEngine::Host::Time;
    Frame(0.5f); // Start takes the scene start time
    const float start = manager->startMapTime;
    EXPECT_EQ(start, Time::time());
    Frame(1.0f);
    Frame(1.0f);
    const float firstReset = Time::time();
    manager->Restart();
    Frame(1.5f);
    const float secondReset = Time::time();
    manager->Restart(); // play_time counts from the previous reset

    auto host = HostEvents();
    // Each reset writes three host events, with ResetCar both before and after the frame rate,
    // hence the stride of 3 in the loop.
    ASSERT_EQ(host.size(), 6u);
    for (int reset = 0; reset < 2; ++reset) {
        EXPECT_EQ(host[reset * 3 + 0]["event"], "ResetCar");
        EXPECT_EQ(host[reset * 3 + 1]["event"], "GameplayFPS");
        EXPECT_TRUE(host[reset * 3 + 1]["params"].contains("MinFPS"));
        EXPECT_TRUE(host[reset * 3 + 1]["params"].contains("MaxFPS"));
        EXPECT_TRUE(host[reset * 3 + 1]["params"].contains("FPS"));
        EXPECT_EQ(host[reset * 3 + 2]["event"], "ResetCar");
    }
    auto client = ClientEvents();
    // Four client events per reset: the reset itself, then average, minimum and maximum frame rate
    // in an event each. Index 4 is therefore the second reset.
    ASSERT_EQ(client.size(), 8u);
    EXPECT_EQ(client[0]["event"], "custom_reset_car");
    // Two frames of 1 s after the start: a play_time of 2 s.
    EXPECT_FLOAT_EQ(client[0]["params"]["play_time"].get<float>(), firstReset - start);
    EXPECT_EQ(client[1]["params"].begin().key(), "average_fps");
    EXPECT_EQ(client[2]["params"].begin().key(), "min_fps");
    EXPECT_EQ(client[3]["params"].begin().key(), "max_fps");
    EXPECT_EQ(client[3]["event"], "custom_fps_event");
    EXPECT_FLOAT_EQ(client[4]["params"]["play_time"].get<float>(), secondReset - firstReset);
    EXPECT_NEAR(secondReset - firstReset, 1.5f, 1e-5f);

    std::filesystem::remove(NorvikEngine::Host::AnalyticsService::filePath());
    std::filesystem::remove(NorvikEngine::Host::AnalyticsClient::filePath());
    Frame(1.0f);
    const float garage = Time::time();
    manager->LoadGarage(); // level_time counts from the scene start
    host = HostEvents();
    ASSERT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0]["event"], "GoToGarage");
    client = ClientEvents();
    ASSERT_EQ(client.size(), 3u);
    EXPECT_EQ(client[0]["event"], "custom_go_to_garage");
    EXPECT_EQ(client[1]["params"]["level_key"], "");
    EXPECT_FLOAT_EQ(client[2]["params"]["level_time"].get<float>(), garage - start);
    // 1 + 1 + 1.5 + 1 s since Start. The two resets restart play_time but leave startMapTime
    // alone, otherwise this would be 1 s.
    EXPECT_NEAR(garage - start, 4.5f, 1e-5f);
}

TEST_F(LevelFlowTest, NoAnalyticsBeforeTheServicesAreUp) {
    auto* manager = scene->CreateNode("Level")->AddComponent<LevelManager>();
    // Collection is switched on for both services, but EnableAnalytics is not called, so the
    // switches alone must not let an event through.
    NorvikEngine::Host::AnalyticsService::StartDataCollection();
    NorvikEngine::Host::AnalyticsClient::SetAnalyticsCollectionEnabled(true);
    Frame();
    manager->Restart();
    EXPECT_TRUE(HostEvents().empty());
    EXPECT_TRUE(ClientEvents().empty());
}

TEST_F(LevelFlowTest, LoadingOverlayFillsAndHidesAfterTwoSeconds) {
    Node* overlay = scene->CreateNode("Loading");
    auto* bar = overlay->CreateChild("Bar")->AddComponent<NorvikEngine::Host::Image>();
    // Keeps the overlay asleep until its bar is set; waking without one makes it build its own, as
    // the next test shows.
    overlay->SetActive(false);
    auto* loading = overlay->AddComponent<LoadingScreen>();
    loading->progressBar = bar;
    overlay->SetActive(true);
    for (int i = 0; i < 10; ++i)
        Frame(0.1f);
    // Ten frames of 0.1 s are 1 s of the 2 s, so half the bar.
    EXPECT_NEAR(bar->fillAmount, 0.5f, 1e-5f);
    EXPECT_TRUE(overlay->activeSelf());
    for (int i = 0; i < 10; ++i)
        Frame(0.1f);
    EXPECT_NEAR(bar->fillAmount, 1.0f, 1e-5f);
    Frame(0.1f); // the delayed call falls due in the frame that crosses 2 s
    EXPECT_FALSE(overlay->activeSelf());
}

// A track that authors no bar (the shipped ones) still shows an overlay, over the HUD.
TEST_F(LevelFlowTest, LoadingOverlayWithoutAnAuthoredBarBuildsOne) {
    // Left active on purpose: the component wakes inside AddComponent with no bar set, and the bar
    // and canvas are there as soon as it returns.
    Node* overlay = scene->CreateNode("Loading");
    auto* loading = overlay->AddComponent<LoadingScreen>();
    ASSERT_NE(loading->progressBar, nullptr);
    EXPECT_TRUE(loading->progressBar->filled);
    auto* canvas = overlay->GetComponent<NorvikEngine::Host::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_GT(canvas->sortingOrder, 0);
    for (int i = 0; i < 10; ++i)
        Frame(0.1f);
    EXPECT_NEAR(loading->progressBar->fillAmount, 0.5f, 1e-5f);
    // 21 frames in all, one past the 2 s mark.
    for (int i = 0; i < 11; ++i)
        Frame(0.1f);
    EXPECT_FALSE(overlay->activeSelf());
}

// The HUD adds slow motion only where the scene has no time control of its own, and always the
// reset and garage buttons.
TEST_F(LevelFlowTest, HudBuildsTrackControlsOnlyWhereTheSceneHasNone) {
    // Has to come before the HUD, which looks for a time control as it is added.
    Node* authored = scene->CreateNode("SlowMotion");
    authored->AddComponent<TimeControl>();
    auto* hud = scene->CreateNode("HUD")->AddComponent<DrivingHud>();
    EXPECT_EQ(SceneManager::FindObjectsOfType<TimeControl>(true).size(), 1u);
    EXPECT_NE(hud->resetButton, nullptr);
    EXPECT_NE(hud->garageButton, nullptr);

    SceneManager::Destroy(authored);
    // Lets the destruction take effect before the second HUD looks for a control.
    Frame();
    auto* second = scene->CreateNode("HUD2")->AddComponent<DrivingHud>();
    auto controls = SceneManager::FindObjectsOfType<TimeControl>(true);
    // The first HUD is still in the scene, so a single control, owned by the second, also shows
    // that the first one added none.
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_TRUE(controls[0]->node().IsChildOf(&second->node()));
}

TEST_F(LevelFlowTest, FrameRateMeterSamplesOncePerSecond) {
    auto* meter = scene->CreateNode("Meter")->AddComponent<FpsCounter>();
    // The largest finite float stands for "no sample yet", so any real sample is lower and becomes
    // the minimum.
    EXPECT_EQ(FpsCounter::GetMinFPS(), 3.4028235e38f);
    EXPECT_EQ(FpsCounter::GetAverageFPS(), 0.0f);
    for (int i = 0; i < 89; ++i)
        meter->Tick(0.001f);
    // The 89 short ticks add up to 0.089 s, too little for a sample. This one brings the total to
    // 1.5 s, and the rate is frames over the time really elapsed: 90 / 1.5 = 60.
    meter->Tick(1.5f - 0.089f); // 90 frames over 1.5 s
    EXPECT_NEAR(FpsCounter::GetAverageFPS(), 60.0f, 1e-3f);
    for (int i = 0; i < 30; ++i)
        meter->Tick(1.0f / 30.0f);
    EXPECT_NEAR(FpsCounter::GetMinFPS(), 30.0f, 0.01f);
    EXPECT_NEAR(FpsCounter::GetMaxFPS(), 60.0f, 1e-3f);
    // The mean of the two samples, (60 + 30) / 2, not total frames over total time, which would
    // give 120 / 2.5 = 48.
    EXPECT_NEAR(FpsCounter::GetAverageFPS(), 45.0f, 0.01f);
    FpsCounter::ResetTimers();
    EXPECT_EQ(FpsCounter::GetAverageFPS(), 0.0f);
    EXPECT_EQ(FpsCounter::GetMinFPS(), 3.4028235e38f);
    EXPECT_NEAR(FpsCounter::GetMaxFPS(), 60.0f, 1e-3f); // the maximum survives a reset
}

TEST_F(LevelFlowTest, HudFormatsSpeedRpmAndGear) {
    // Speed comes in as m/s and is shown in km/h, cut to a whole number and padded to three
    // digits: 7.9 gives 007, not 008.
    EXPECT_EQ(DrivingHud::FormatSpeed(7.9f / 3.6f), "007");
    // The small excess keeps float rounding from landing just under 100, which would be cut to
    // 099.
    EXPECT_EQ(DrivingHud::FormatSpeed(100.0f / 3.6f + 1e-4f), "100");
    // -2 m/s is -7.2 km/h; the sign is dropped, so reversing reads like driving forward.
    EXPECT_EQ(DrivingHud::FormatSpeed(-2.0f), "007");
    EXPECT_EQ(DrivingHud::FormatRpm(3499.7f), "3499");
    EXPECT_EQ(DrivingHud::FormatGear(-1), "R");
    EXPECT_EQ(DrivingHud::FormatGear(0), "N");
    EXPECT_EQ(DrivingHud::FormatGear(3), "3");
}

// --- loading tracks from the build list (test scenes under tests/shell/data) ---

class LoaderTest : public Testing::ShellTest {
protected:
    // Does not call the base SetUp: the host is reset and initialised here with its own assets and
    // a fresh data folder. The game's components are registered before scene 0 loads, so that
    // their types are known when a scene needs them.
    void SetUp() override {
        NorvikEngine::Host::HostApp::Reset();
        data = NorvikFixtures::FreshTestFolder("shell_test");
        NorvikEngine::Host::RunOptions o;
        o.headless = true;
        o.assetsFolder = "tests/shell/data/assets";
        o.dataFolder = data.string();
        NorvikEngine::Host::HostApp::Initialize(o);
        NorvikEngine::Shell::RegisterGameComponents();
        SceneManager::LoadScene(0);
        NorvikEngine::Host::AnalyticsClient::SetAnalyticsCollectionEnabled(true);
    }
};

TEST_F(LoaderTest, LoadStartsTheTrackWorldAndUnloadDisposesIt) {
    StandardGameLoader::Load(1);
    EXPECT_FALSE(FWorld::IsStarted()); // loading is asynchronous
    Frame();
    ASSERT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
    // Kept for the check after Unload, which must come before the next Frame, since that Frame
    // replaces the scene this world belongs to.
    FWorld* world = FWorld::instance();
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->isStarted);
    auto client = ClientEvents();
    ASSERT_EQ(client.size(), 1u);
    EXPECT_EQ(client[0]["event"], "load_track_map");
    EXPECT_EQ(client[0]["params"]["map_id"], 1);
    auto* camera = SceneManager::FindObjectOfType<CameraController>();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->isInitialized); // no car in this scene: initialised without a body
    Frame();

    StandardGameLoader::Unload();
    EXPECT_TRUE(world->isTerminating); // disposed at once, before the menu loads
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 0);
}

TEST_F(LoaderTest, TrackWithoutWorldIsNeverStarted) {
    StandardGameLoader::Load(2);
    Frame();
    // The first frame brings the scene in and the second lets it run, so a late start of a world
    // would show up here too.
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 2);
    EXPECT_EQ(FWorld::instance(), nullptr);
    EXPECT_FALSE(FWorld::IsStarted());
}

// A track opened directly (not through the loader) starts its own world when it begins running.
TEST_F(LoaderTest, TrackOpenedDirectlyStartsItsWorld) {
    SceneManager::LoadScene(1);
    EXPECT_FALSE(FWorld::IsStarted());
    Frame();
    EXPECT_TRUE(FWorld::IsStarted());
}

} // namespace
