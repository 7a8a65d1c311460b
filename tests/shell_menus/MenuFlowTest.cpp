// The menu scene as shipped: loaded from its file with a one-scene fixture track behind it, driven
// through its buttons from the garage into the track and back.
#include "shell/CarSelection.h"
#include "shell/MainMenu.h"
#include "shell/MapSelection.h"
#include "shell/Privacy.h"
#include "shell/StandardGameLoader.h"

#include "bridge/FWorld.h"

#include "host/HostApp.h"
#include "host/Lifecycle.h"
#include "host/Preferences.h"
#include "host/Scene.h"
#include "host/UI.h"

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
    EXPECT_EQ(Lifecycle::errorCount(), 0); // no component callback threw on the way
}

} // namespace
