// The garage's choice reaches every track: the shipped menu and track scenes, driven through the
// menu's buttons the way a player would, with the real build list behind them.
#include "shell/CarSelection.h"
#include "shell/CarSlot.h"
#include "shell/LevelManager.h"
#include "shell/MainMenu.h"
#include "shell/MapSelection.h"

#include "bridge/FObject.h"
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
using namespace NorvikEngine::Host;

namespace {

namespace fs = std::filesystem;

class CarHandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostApp::Reset();
        data = fs::temp_directory_path() / ("norvik_car_hand_over_" + std::to_string(::getpid()));
        fs::remove_all(data);
        RunOptions o;
        o.headless = true;
        o.assetsFolder = "assets";
        o.dataFolder = data.string();
        HostApp::Initialize(o);
        NorvikEngine::Shell::RegisterGameComponents();
        SetPlaying(true);
    }
    void TearDown() override {
        HostApp::Shutdown();
        SetPlaying(false);
        HostApp::Reset();
        fs::remove_all(data);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            HostApp::UpdateFrame(1.0f / 60.0f);
            HostApp::EndFrame();
        }
    }
    static Button* ButtonAt(const std::string& root, const std::string& path) {
        Node* n = SceneManager::FindNode(root, true);
        n = n ? n->Find(path) : nullptr;
        return n ? n->GetComponent<Button>() : nullptr;
    }
    static void Click(const std::string& root, const std::string& path) {
        Button* b = ButtonAt(root, path);
        ASSERT_NE(b, nullptr) << root << "/" << path;
        b->OnPointerClick({});
    }
    /// The prefab the running track spawned for the player.
    static std::string SpawnedCar() {
        auto* level = SceneManager::FindObjectOfType<LevelManager>();
        if (!level || !level->playerObject || !level->softBody)
            return "(no player car)";
        return level->playerObject->node().prefabName();
    }
    fs::path data;
};

TEST_F(CarHandOverTest, RallyPickedInTheGarageDrivesOnEveryTrack) {
    const auto tracks = nlohmann::json::parse(std::ifstream("assets/tracks.json"))["tracks"];
    ASSERT_FALSE(tracks.empty());
    SceneManager::LoadScene(0);
    Frames(1);
    Click("PrivacyCanvas", "DataCollectionPermission/Decline");
    Click("Garage", "ShowroomCanvas/Next"); // car 1: the rally car
    for (const auto& track : tracks) {
        const int mapId = track["mapId"].get<int>();
        SCOPED_TRACE(track["scene"].get<std::string>());
        // Back in the garage the showroom opens on the car that was driven last.
        EXPECT_EQ(SceneManager::FindObjectOfType<CarSelection>(true)->currentSelected, 1);
        Click("MenuCanvas", "Play");
        SceneManager::FindObjectOfType<LevelMapSelection>(true)->OnSelected(mapId);
        Click("MenuCanvas", "TrackSelection/Start");
        Frames(2);
        ASSERT_EQ(SceneManager::GetActiveScene()->buildIndex(), mapId);
        EXPECT_TRUE(NorvikEngine::Bridge::FWorld::IsStarted());
        EXPECT_EQ(SpawnedCar(), "car_rally");
        SceneManager::FindObjectOfType<LevelManager>()->LoadGarage();
        Frames(2);
        ASSERT_EQ(SceneManager::GetActiveScene()->buildIndex(), 0);
    }
    EXPECT_EQ(Preferences::GetInt(MainMenu::kCarKey), 1);
    EXPECT_EQ(Failures::count(), 0);
}

TEST_F(CarHandOverTest, StoredCarWithoutADrivableModelFallsBackToTheFirstCar) {
    // 1: the rally car; 2: announced but not built yet; 7 and -1: no such car.
    const struct {
        int stored;
        const char* spawned;
    } cases[] = {{0, "car_hatch"}, {1, "car_rally"}, {2, "car_hatch"}, {7, "car_hatch"}, {-1, "car_hatch"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        MainMenu::SetCurrentSelectedCar(c.stored);
        SceneManager::LoadScene(1);
        Frames(1);
        EXPECT_EQ(SpawnedCar(), c.spawned);
        // The garage still opens: on the stored car when it exists, else on the first.
        SceneManager::LoadScene(0);
        Frames(1);
        const int shown = SceneManager::FindObjectOfType<CarSelection>(true)->currentSelected;
        EXPECT_EQ(shown, c.stored >= 0 && c.stored < 3 ? c.stored : 0);
    }
    EXPECT_EQ(Failures::count(), 0);
}

} // namespace
