// The on-screen track controls as a player uses them: real pointer taps through the event system
// on the HUD of a shipped track, after the loading overlay has gone: slow motion, reset, and the
// way back to the garage (which must not carry slow motion into the menu); on a touch device, the
// pedals.
#include "norvik_fixtures/DrivingFixture.h"

#include "shell/DrivingHud.h"
#include "shell/TimeControl.h"

#include "visuals/CarInputController.h"

#include "host/components/UI.h"
#include "host/core/Application.h"
#include "host/core/Failures.h"
#include "host/core/Time.h"

#include <algorithm>

namespace NorvikEngine::Shell::Testing {
namespace {

class TrackControlsTest : public DrivingTest {
protected:
    /// A mouse tap at the centre of `widget`, one frame down and one frame up, as the event
    /// system delivers it (so a widget hidden under another one is not reached).
    void Tap(const Host::UIElement* widget) {
        ASSERT_NE(widget, nullptr);
        const Host::Vector2 at = widget->RectOf(Host::Screen::width(), Host::Screen::height()).center();
        Host::Input::FeedPointer({Host::PointerAction::Kind::Down, -1, at});
        Step(0.0f, 0.0f);
        Host::Input::FeedPointer({Host::PointerAction::Kind::Up, -1, at});
        Step(0.0f, 0.0f);
    }
};

TEST_F(TrackControlsTest, SlowMotionResetAndGarageFromTheHud) {
    Open("proving_ground", 150); // 2.5 s: the loading overlay has hidden itself
    Host::Node* overlay = Host::SceneManager::FindNode("LoadingScreen", true);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->activeSelf());

    Drive(120, 1.0f, 0.0f);
    const Vector3 driven = Position();
    ASSERT_GT((driven - level->SpawnPosition).magnitude(), 3.0f) << "the car drove off";

    // The track's slow-motion button, authored or built by the HUD.
    auto* slow = Host::SceneManager::FindObjectOfType<TimeControl>();
    ASSERT_NE(slow, nullptr);
    Tap(slow->node().GetComponent<Host::UIElement>());
    EXPECT_FLOAT_EQ(Host::Time::timeScale(), 0.1f);
    EXPECT_EQ(Bridge::FWorld::currentTimeScale, 0.1f);

    auto* hud = Host::SceneManager::FindObjectOfType<DrivingHud>();
    ASSERT_NE(hud, nullptr);
    Tap(hud->resetButton);
    Drive(30, 0.0f, 0.0f);
    EXPECT_LT((Position() - level->SpawnPosition).magnitude(), 1.0f) << "back on the spawn point";

    Tap(hud->garageButton);
    body = nullptr; // goes with the track in the next frame
    Step(0.0f, 0.0f);
    ASSERT_EQ(Host::SceneManager::GetActiveScene()->buildIndex(), 0);
    EXPECT_FALSE(Bridge::FWorld::IsStarted());
    EXPECT_FLOAT_EQ(Host::Time::timeScale(), 1.0f) << "slow motion stays on the track";
    EXPECT_EQ(Bridge::FWorld::currentTimeScale, 1.0f);
    EXPECT_EQ(Host::Failures::count(), 0);
}

// The HUD's pedals drive the player's car, and the level manager left without an authored player
// finds it, even when the scene places a car the game drives (whose own car input is switched off)
// before it.
TEST_F(TrackControlsTest, TouchPedalsDriveThePlayersCarWhenAParkedCarComesFirst) {
    touchScreen = true;
    editScene = [](nlohmann::json& scene) {
        auto& nodes = scene.at("nodes");
        auto named = [&nodes](const char* name) {
            return std::find_if(nodes.begin(), nodes.end(),
                                [name](const nlohmann::json& n) { return n.value("name", "") == name; });
        };
        auto parked = named("ParkedCar0");
        ASSERT_NE(parked, nodes.end());
        nodes.insert(nodes.begin(), *parked);
        nodes.erase(parked + 1);
        auto manager = named("LevelManager");
        ASSERT_NE(manager, nodes.end());
        manager->at("components").at(0).at("settings").erase("playerObject");
    };
    Open("crash_yard", 150);
    ASSERT_NE(level->playerObject, nullptr);
    EXPECT_EQ(level->playerObject->node().name(), "Car");
    auto* parkedInput =
        Host::SceneManager::FindNode("ParkedCar0")->GetComponent<Visuals::CarInputController>();
    ASSERT_NE(parkedInput, nullptr);
    EXPECT_EQ(parkedInput->touchButtons().throttle, nullptr);

    auto* hud = Host::SceneManager::FindObjectOfType<DrivingHud>();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->touchControls && hud->touchControls->activeInHierarchy());
    Host::Node* gas = hud->touchControls->Find("Throttle");
    ASSERT_NE(gas, nullptr);
    const Host::Vector2 at =
        gas->GetComponent<Host::UIElement>()->RectOf(Host::Screen::width(), Host::Screen::height()).center();
    Host::Input::FeedPointer({Host::PointerAction::Kind::Down, 0, at});
    Drive(120, 0.0f, 0.0f); // two seconds on the pedal (the axes are not read on a touch device)
    EXPECT_EQ(Sample().throttle, 1.0f) << "the player's engine reads the pedal";
    EXPECT_GT(SpeedKmh(), 10.0f);
    Host::Input::FeedPointer({Host::PointerAction::Kind::Up, 0, at});
    Step(0.0f, 0.0f);
    EXPECT_EQ(Sample().throttle, 0.0f);
    EXPECT_EQ(Host::Failures::count(), 0);
}

} // namespace
} // namespace NorvikEngine::Shell::Testing
