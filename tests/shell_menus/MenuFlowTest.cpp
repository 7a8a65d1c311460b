// The menu scene as shipped: loaded from its file with a one-scene fixture track behind it, driven
// through its buttons from the garage into the track and back.
#include "shell/CarSelection.h"
#include "shell/MainMenu.h"
#include "shell/MapSelection.h"
#include "shell/Privacy.h"
#include "shell/SettingsWindow.h"
#include "shell/StandardGameLoader.h"
#include "shell/TelemetryOverlay.h"

#include "visuals/TrafficDriver.h"

#include "bridge/FWorld.h"

#include "host/app/HostApp.h"
#include "host/components/UI.h"
#include "host/core/Application.h"
#include "host/core/Failures.h"
#include "host/core/Preferences.h"
#include "host/scene/Scene.h"
#include "shell/ShellComponents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace NorvikEngine::Shell;
using NorvikEngine::Bridge::FWorld;
using namespace NorvikEngine::Host;

namespace {

namespace fs = std::filesystem;

class MenuFlowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root() = fs::temp_directory_path() / ("norvik_menu_flow_" + std::to_string(::getpid()));
        fs::remove_all(root());
        fs::copy("assets", root(), fs::copy_options::recursive);
        std::ofstream(root() / "scenes" / "build.json") << R"({"scenes": ["menu", "menu_flow_track"]})";
        std::ofstream(root() / "scenes" / "menu_flow_track.json")
            << R"({"nodes": [{"name": "FWorld", "components": [{"type": "FWorld"}]}]})";
    }
    static void TearDownTestSuite() { fs::remove_all(root()); }
    static fs::path& root() {
        static fs::path path;
        return path;
    }
    void SetUp() override {
        HostApp::Reset();
        RunOptions o;
        o.headless = true;
        o.assetsFolder = root().string();
        o.dataFolder = (root() / "data").string();
        fs::remove_all(o.dataFolder);
        HostApp::Initialize(o);
        NorvikEngine::Shell::RegisterGameComponents();
        SetPlaying(true);
    }
    void TearDown() override {
        HostApp::Shutdown();
        SetPlaying(false);
        HostApp::Reset();
    }
    static void Frame() {
        HostApp::UpdateFrame(1.0f / 60.0f);
        HostApp::EndFrame();
    }
    template <class T> static T* At(const std::string& path) {
        std::string rootName = path.substr(0, path.find('/'));
        Node* n = SceneManager::FindNode(rootName, true);
        if (n && path.size() > rootName.size())
            n = n->Find(path.substr(rootName.size() + 1));
        return n ? n->GetComponent<T>() : nullptr;
    }
    static void Click(const std::string& path) {
        auto* b = At<Button>(path);
        ASSERT_NE(b, nullptr) << path;
        b->OnPointerClick({});
    }
};

TEST_F(MenuFlowTest, ListsAgreeWithTheCarAndTrackCatalogues) {
    SceneManager::LoadScene(0);
    auto cars = nlohmann::json::parse(std::ifstream(root() / "cars.json"))["cars"];
    auto* showroom = SceneManager::FindObjectOfType<CarSelection>(true);
    ASSERT_NE(showroom, nullptr);
    ASSERT_EQ(showroom->items.size(), cars.size());
    for (std::size_t i = 0; i < cars.size(); ++i) {
        EXPECT_EQ(showroom->items[i]->carLabel, cars[i]["name"].get<std::string>());
        EXPECT_EQ(showroom->items[i]->IsComming, !cars[i].value("available", true));
    }
    auto tracks = nlohmann::json::parse(std::ifstream(root() / "tracks.json"))["tracks"];
    auto* selection = SceneManager::FindObjectOfType<LevelMapSelection>(true);
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->_items.size(), tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i)
        EXPECT_EQ(selection->_items[i]->mapId, tracks[i]["mapId"].get<int>());
}

TEST_F(MenuFlowTest, GarageToTrackAndBack) {
    SceneManager::LoadScene(0);
    Frame();
    // First start: the consent panel asks; declining is remembered.
    EXPECT_TRUE(SceneManager::FindNode("DataCollectionPermission", true)->activeSelf());
    Click("PrivacyCanvas/DataCollectionPermission/Decline");
    EXPECT_FALSE(SceneManager::FindNode("DataCollectionPermission", true)->activeSelf());
    EXPECT_EQ(Preferences::GetInt(Privacy::kConsentKey, -1), 0);

    auto* showroom = SceneManager::FindObjectOfType<CarSelection>(true);
    EXPECT_EQ(showroom->currentSelected, 0);
    Click("Garage/ShowroomCanvas/Next");
    EXPECT_EQ(showroom->currentSelected, 1);

    Click("MenuCanvas/Play");
    EXPECT_FALSE(showroom->node().activeSelf());
    auto* selection = SceneManager::FindObjectOfType<LevelMapSelection>(true);
    EXPECT_TRUE(selection->node().activeSelf());
    EXPECT_EQ(selection->_currentSelectedId, 1); // nothing stored yet

    Click("MenuCanvas/TrackSelection/Start");
    EXPECT_EQ(Preferences::GetInt(MainMenu::kTrackKey), 1);
    EXPECT_FALSE(At<Button>("MenuCanvas/Play")->interactable);
    Frame(); // the track replaces the menu and its world is started
    ASSERT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
    FWorld* world = At<FWorld>("FWorld");
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->isStarted);
    Frame();

    StandardGameLoader::Unload();
    EXPECT_TRUE(world->isTerminating);
    Frame();
    ASSERT_EQ(SceneManager::GetActiveScene()->buildIndex(), 0);
    EXPECT_TRUE(At<Button>("MenuCanvas/Play")->interactable);
    Frame();
    // The showroom opens on the car taken to the track; the declined consent is not asked again.
    EXPECT_EQ(SceneManager::FindObjectOfType<CarSelection>(true)->currentSelected, 1);
    EXPECT_FALSE(SceneManager::FindNode("DataCollectionPermission", true)->activeSelf());
    EXPECT_EQ(Failures::count(), 0); // no component callback threw on the way
}

// A car still to come is covered by its blocker and offers no Play: starting a track from there
// would drive another car than the one on show. Stepping back to a drivable car brings Play back.
TEST_F(MenuFlowTest, CarStillToComeOffersNoPlay) {
    SceneManager::LoadScene(0);
    Frame();
    Click("PrivacyCanvas/DataCollectionPermission/Decline");
    auto* showroom = SceneManager::FindObjectOfType<CarSelection>(true);
    Node& play = At<Button>("MenuCanvas/Play")->node();
    for (int car = 0; car < static_cast<int>(showroom->items.size()); ++car) {
        showroom->Select(car);
        SCOPED_TRACE(showroom->items[static_cast<std::size_t>(car)]->carLabel);
        const bool coming = showroom->items[static_cast<std::size_t>(car)]->IsComming;
        EXPECT_EQ(showroom->blocker->activeSelf(), coming);
        EXPECT_EQ(play.activeSelf(), !coming);
    }
    ASSERT_TRUE(showroom->items.back()->IsComming) << "the shipped garage shows a car still to come last";
    Click("Garage/ShowroomCanvas/Prev");
    Click("Garage/ShowroomCanvas/Next");
    EXPECT_FALSE(play.activeSelf());
    Click("MenuCanvas/Play"); // a tap that still arrives changes nothing
    EXPECT_TRUE(showroom->node().activeSelf());
    EXPECT_FALSE(Preferences::HasKey(MainMenu::kCarKey));
    Click("Garage/ShowroomCanvas/Prev");
    EXPECT_TRUE(play.activeSelf());
    Click("MenuCanvas/Play");
    EXPECT_EQ(Preferences::GetInt(MainMenu::kCarKey, -1), showroom->currentSelected);
}

// Each dialog the menu opens takes every tap: the buttons behind it and beside it (the garage's
// Play, Settings and the showroom's arrows) cannot be hit while it is open, its own buttons can.
TEST_F(MenuFlowTest, OpenDialogTakesAllPointerInput) {
    SceneManager::LoadScene(0);
    Frame();
    const int w = Screen::width(), h = Screen::height();
    auto centre = [&](const std::string& path) {
        Rect r = At<Button>(path)->RectOf(w, h);
        return Vector2(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    };
    auto hits = [&](const std::string& path) {
        UIElement* hit = EventSystem::Raycast(centre(path), w, h);
        return hit != nullptr && hit == At<Button>(path);
    };
    const std::vector<std::string> behind = {"MenuCanvas/Play", "MenuCanvas/SettingsButton",
                                             "MenuCanvas/Exit", "Garage/ShowroomCanvas/Next"};
    const struct {
        const char* open; ///< how the dialog is opened
        const char* own;  ///< a button of the dialog
    } dialogs[] = {
        {"", "PrivacyCanvas/DataCollectionPermission/Agree"}, // opens by itself on the first start
        {"MenuCanvas/SettingsButton", "MenuCanvas/Settings/Back"},
        {"MenuCanvas/Play", "MenuCanvas/TrackSelection/Back"},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.own);
        if (*d.open)
            Click(d.open);
        EXPECT_TRUE(hits(d.own));
        for (const std::string& b : behind)
            if (At<Button>(b)->node().activeInHierarchy()) {
                EXPECT_FALSE(hits(b)) << b << " is reachable behind the dialog";
            }
        Click(d.own); // every dialog closes again: Agree, Back, Back
        for (const char* b : {"MenuCanvas/Play", "MenuCanvas/SettingsButton"})
            EXPECT_TRUE(hits(b)) << b << " stays blocked after the dialog closed";
    }
    // Back from the track list brings the showroom back; nothing started.
    EXPECT_TRUE(SceneManager::FindObjectOfType<CarSelection>(true)->node().activeSelf());
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 0);
    EXPECT_FALSE(Preferences::HasKey(MainMenu::kTrackKey));
}

// Settings: Back closes without storing; the frame-rate and telemetry toggles are stored with OK.
TEST_F(MenuFlowTest, SettingsBackStoresNothingAndOkStoresTheMeterToggle) {
    SceneManager::LoadScene(0);
    Frame();
    Click("PrivacyCanvas/DataCollectionPermission/Decline");
    Click("MenuCanvas/SettingsButton");
    Click("MenuCanvas/Settings/FrameRate");
    EXPECT_EQ(At<Button>("MenuCanvas/Settings/FrameRate")->label, "Frame rate: on");
    Click("MenuCanvas/Settings/Back");
    EXPECT_FALSE(SceneManager::FindNode("MenuCanvas", true)->Find("Settings")->activeSelf());
    EXPECT_FALSE(Preferences::HasKey(SettingsWindow::kFpsMeterKey));
    EXPECT_FALSE(SettingsWindow::IsFpsMeterShown());

    Click("MenuCanvas/SettingsButton");
    EXPECT_EQ(At<Button>("MenuCanvas/Settings/FrameRate")->label, "Frame rate: off");
    Click("MenuCanvas/Settings/FrameRate");
    EXPECT_EQ(At<Button>("MenuCanvas/Settings/Telemetry")->label, "Telemetry: off");
    Click("MenuCanvas/Settings/Telemetry");
    EXPECT_EQ(At<Button>("MenuCanvas/Settings/Telemetry")->label, "Telemetry: on");
    Click("MenuCanvas/Settings/Ok");
    EXPECT_TRUE(SettingsWindow::IsFpsMeterShown());
    EXPECT_TRUE(TelemetryOverlay::IsStoredShown());
}

// Settings: the traffic button steps the count through 0..8 and round again; OK stores it.
TEST_F(MenuFlowTest, SettingsTrafficButtonStepsTheCountAndOkStoresIt) {
    SceneManager::LoadScene(0);
    Frame();
    Click("PrivacyCanvas/DataCollectionPermission/Decline");
    Click("MenuCanvas/SettingsButton");
    const char* button = "MenuCanvas/Settings/Traffic";
    EXPECT_EQ(At<Button>(button)->label, "Traffic: 4 cars") << "the default count";
    const struct {
        int clicks;
        const char* label;
    } steps[] = {{4, "Traffic: 8 cars"}, {1, "Traffic: off"}, {1, "Traffic: 1 car"}, {1, "Traffic: 2 cars"}};
    for (const auto& step : steps) {
        for (int i = 0; i < step.clicks; ++i)
            Click(button);
        EXPECT_EQ(At<Button>(button)->label, step.label);
    }
    EXPECT_FALSE(Preferences::HasKey(NorvikEngine::Visuals::TrafficRoute::kCountKey))
        << "nothing stored before OK";
    Click("MenuCanvas/Settings/Ok");
    EXPECT_EQ(NorvikEngine::Visuals::TrafficRoute::StoredCount(), 2);
    Click("MenuCanvas/SettingsButton");
    EXPECT_EQ(At<Button>(button)->label, "Traffic: 2 cars") << "reopened on the stored count";
}

} // namespace
