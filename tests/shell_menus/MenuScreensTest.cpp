/*
 * Builds the showroom, track list, main menu and settings window in code, without the shipped menu
 * scene, and checks how each reacts to taps. Components are created on inactive nodes, have their
 * fields filled, and are then woken or opened with Show. Results are read from active states,
 * labels, colours and Preferences. The base fixture restarts the host on an emptied data folder
 * for each test, so a key counts as unset until the test stores it.
 */
#include "MenuTestSupport.h"

#include "shell/CarSelection.h"
#include "shell/MainMenu.h"
#include "shell/MapSelection.h"
#include "shell/Privacy.h"
#include "shell/SettingsWindow.h"

#include "host/core/Preferences.h"

#include <gtest/gtest.h>

using namespace NorvikEngine::Shell;
using NorvikEngine::Host::Button;
using NorvikEngine::Host::Color;
using NorvikEngine::Host::Node;
using NorvikEngine::Host::Preferences;

namespace {

class MenuScreensTest : public Testing::MenuTest {
protected:
    /// Three cars, the last one announced only.
    CarSelection* MakeShowroom() {
        auto* s = Make<CarSelection>("Showroom");
        s->nextButton = MakeButton("Next", &s->node());
        s->prevButton = MakeButton("Prev", &s->node());
        s->blocker = s->node().CreateChild("Blocker");
        s->carNameLabel = s->node().CreateChild("Name")->AddComponent<NorvikEngine::Host::Text>();
        const char* names[] = {"Hatch", "Rally", "Pickup"};
        // Only index 2, the Pickup, is marked as still to come, so the list has drivable cars at 0
        // and 1 and a covered one at its end.
        for (int i = 0; i < 3; ++i) {
            auto* item = s->node().CreateChild(names[i])->AddComponent<CarShopItem>();
            item->carLabel = names[i];
            item->IsComming = i == 2;
            item->carObj = item->node().CreateChild("Model");
            s->items.push_back(item);
        }
        // Waking comes last, so callbacks that run on activation find the buttons, blocker, label
        // and items already set.
        Wake(s);
        return s;
    }
    LevelMapSelection* MakeTracks(std::initializer_list<int> ids) {
        auto* s = Make<LevelMapSelection>("Tracks");
        s->_finishButton = MakeButton("Start", &s->node());
        for (int id : ids) {
            // A tile gets no reference to the list here; the tap tests rely on the components to
            // connect the two themselves.
            auto* item = s->node().CreateChild("Track")->AddComponent<LevelMapItem>();
            item->mapId = id;
            item->borderImage = item->node().AddComponent<NorvikEngine::Host::Image>();
            item->normalColor = Color(0.3f, 0.3f, 0.3f, 1.0f);
            item->selectedColor = Color(1.0f, 0.8f, 0.0f, 1.0f);
            s->_items.push_back(item);
        }
        return s; // left inactive, as in the menu scene
    }
};

TEST_F(MenuScreensTest, ShowroomButtonsBlockerAndModelFollowTheSelection) {
    CarSelection* s = MakeShowroom();
    s->Select(0);
    EXPECT_FALSE(s->prevButton->node().activeSelf());
    EXPECT_TRUE(s->nextButton->node().activeSelf());
    EXPECT_EQ(s->carNameLabel->text, "Hatch");
    EXPECT_FALSE(s->blocker->activeSelf());

    // Two taps go from 0 over 1 to 2, the last car, where Next has to disappear.
    Tap(s->nextButton);
    Tap(s->nextButton);
    EXPECT_EQ(s->currentSelected, 2);
    EXPECT_FALSE(s->nextButton->node().activeSelf());
    EXPECT_TRUE(s->prevButton->node().activeSelf());
    EXPECT_TRUE(s->blocker->activeSelf()); // an announced car is covered
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s->items[i]->carObj->activeSelf(), i == 2) << i;

    Tap(s->prevButton);
    EXPECT_FALSE(s->blocker->activeSelf());
    EXPECT_EQ(s->carNameLabel->text, "Rally");
    EXPECT_FALSE(Preferences::HasKey(MainMenu::kCarKey)); // browsing stores nothing

    // Valid indexes are 0 to 2. A rejected index must leave the selection as it was, here on 1
    // after the step back.
    EXPECT_THROW(s->Select(3), std::out_of_range);
    EXPECT_EQ(s->currentSelected, 1);
}

TEST_F(MenuScreensTest, TrackSelectionPreselectsTapsAndStartsOnce) {
    LevelMapSelection* s = MakeTracks({1, 2, 3});
    // A list rather than a single id, so a second start would show up as {3, 3}.
    std::vector<int> started;
    s->Show(2, [&](int id) { started.push_back(id); });
    EXPECT_TRUE(s->node().activeSelf());
    for (LevelMapItem* item : s->_items)
        EXPECT_EQ(item->borderImage->color, item->mapId == 2 ? item->selectedColor : item->normalColor);

    // Index and map id differ by one here: _items[2] carries id 3, and _items[1] is the
    // preselected id 2.
    s->_items[2]->OnPointerClick({}); // a tap on the third tile
    EXPECT_EQ(s->_currentSelectedId, 3);
    EXPECT_EQ(s->_items[1]->borderImage->color, s->_items[1]->normalColor);
    EXPECT_EQ(s->_items[2]->borderImage->color, s->_items[2]->selectedColor);

    Tap(s->_finishButton);
    Tap(s->_finishButton); // the button no longer takes taps
    EXPECT_EQ(started, std::vector<int>{3});
}

TEST_F(MenuScreensTest, AStoredTrackWithoutATileSelectsNoneAndIsPassedOn) {
    LevelMapSelection* s = MakeTracks({1, 2});
    int started = 0;
    // Id 7 matches neither tile, so no border is highlighted, yet Start hands the id to the
    // callback unchanged.
    s->Show(7, [&](int id) { started = id; });
    for (LevelMapItem* item : s->_items)
        EXPECT_EQ(item->borderImage->color, item->normalColor);
    Tap(s->_finishButton);
    EXPECT_EQ(started, 7);
}

TEST_F(MenuScreensTest, MainMenuOpensTheStoredTrackAndStoresTheChoice) {
    auto* menu = Make<MainMenu>("Menu");
    menu->playButton = MakeButton("Play");
    menu->carSelection = MakeShowroom();
    menu->mapSelection = MakeTracks({1, 2, 3});
    // Stored before the menu wakes, because its Start reads the key in the first frame; 1 differs
    // from the showroom's initial 0.
    Preferences::SetInt(MainMenu::kCarKey, 1);
    Wake(menu);
    Frame(); // Start shows the stored car
    EXPECT_EQ(menu->carSelection->currentSelected, 1);

    EXPECT_EQ(MainMenu::GetCurrentLevelId(), 1); // nothing stored: map 1
    Tap(menu->playButton);
    EXPECT_FALSE(menu->carSelection->node().activeSelf());
    EXPECT_EQ(menu->mapSelection->_currentSelectedId, 1);

    // The second tile has id 2, which Start must store in place of the fallback 1.
    menu->mapSelection->_items[1]->OnPointerClick({});
    Tap(menu->mapSelection->_finishButton);
    EXPECT_EQ(MainMenu::GetCurrentLevelId(), 2);
    EXPECT_FALSE(menu->playButton->interactable);
    EXPECT_EQ(Preferences::GetInt(MainMenu::kCarKey), 1); // read, never written by the menu
}

class SettingsWindowTest : public Testing::MenuTest {
protected:
    void SetUp() override {
        // Must run first: it creates the scene in which Make places the nodes.
        MenuTest::SetUp();
        window = Make<SettingsWindow>("Settings");
        window->_volume = Make<NorvikEngine::Host::Slider>("Volume", &window->node());
        window->_steeringSensevity = Make<NorvikEngine::Host::Slider>("Steering", &window->node());
        // Make leaves the sliders switched off, while MakeButton switches its node on; without
        // this they would stay hidden when the window opens.
        window->_volume->node().SetActive(true);
        window->_steeringSensevity->node().SetActive(true);
        window->disableDataCollectionButton = MakeButton("Disable", &window->node());
        window->okButton = MakeButton("Ok", &window->node());
    }
    SettingsWindow* window = nullptr;
};

TEST_F(SettingsWindowTest, ShowsStoredValuesAndStoresOnlyOnOk) {
    window->Show();
    EXPECT_FLOAT_EQ(window->_volume->value(), 0.8f);
    EXPECT_FLOAT_EQ(window->_steeringSensevity->value(), 0.5f);
    EXPECT_EQ(window->disableDataCollectionButton->label, SettingsWindow::kAllowLabel); // no consent given

    window->_volume->SetValue(0.2f);
    // Show has to reload the stored values: the slider still holds 0.2 from the abandoned edit and
    // must return to the default 0.8.
    window->node().SetActive(false); // closed without OK
    EXPECT_FALSE(Preferences::HasKey(SettingsWindow::kVolumeKey));
    window->Show();
    EXPECT_FLOAT_EQ(window->_volume->value(), 0.8f);

    window->_volume->SetValue(0.25f);
    window->_steeringSensevity->SetValue(0.9f);
    Tap(window->okButton);
    EXPECT_FALSE(window->node().activeSelf());
    EXPECT_FLOAT_EQ(Preferences::GetFloat(SettingsWindow::kVolumeKey), 0.25f);
    EXPECT_FLOAT_EQ(Preferences::GetFloat(SettingsWindow::kSteeringKey), 0.9f);
}

} // namespace
