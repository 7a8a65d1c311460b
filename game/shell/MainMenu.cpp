/*
 * Takes the player from the garage to a track. Start puts the stored car on show, OnPlay stores
 * the car now on show and swaps the showroom for the track selection, and OnLevelSelectFinish
 * loads the chosen track and remembers it. CanDrive guards this path twice: it decides whether
 * Play is visible, and OnPlay checks it again before acting. Last choices live in the preferences,
 * so they outlast this component.
 */
#include "shell/MainMenu.h"

#include "shell/CarSelection.h"
#include "shell/CarSlot.h"
#include "shell/MapSelection.h"
#include "shell/SettingsWindow.h"
#include "shell/StandardGameLoader.h"

#include "host/core/Application.h"
#include "host/core/Preferences.h"
#include "host/scene/Scene.h"

#include <cstdio>

namespace NorvikEngine::Shell {

int MainMenu::GetCurrentLevelId() {
    return Host::Preferences::GetInt(kTrackKey, kDefaultTrack);
}
void MainMenu::SetCurrentLevelId(int id) {
    Host::Preferences::SetInt(kTrackKey, id);
}
int MainMenu::GetCurrentSlectedCar() {
    return Host::Preferences::GetInt(kCarKey, kDefaultCar);
}
void MainMenu::SetCurrentSelectedCar(int id) {
    Host::Preferences::SetInt(kCarKey, id);
}

void MainMenu::Awake() {
    _bindings.Bind(playButton, [this] { OnPlay(); });
    _bindings.Bind(settingsButton, [this] { OnSettings(); });
    _bindings.Bind(exitButton, [this] { OnExit(); });
    // Play is offered only under a car that can be driven: under the blocker of a car still to
    // come it would start a track with another car than the one on show.
    if (carSelection) {
        carSelection->onSelected = [this](int index) {
            if (playButton)
                playButton->node().SetActive(CanDrive(index));
        };
        // The callback above captures this menu, so OnDestroy must clear it; the weak reference
        // lets it do so even if the showroom was destroyed first.
        _told = carSelection;
    }
}

void MainMenu::OnDestroy() {
    _bindings.Clear();
    if (CarSelection* selection = _told.get())
        selection->onSelected = nullptr;
}

bool MainMenu::CanDrive(int index) const {
    // Negative values are rejected before the cast, which would turn -1 into a huge unsigned
    // index.
    if (!carSelection || index < 0 || static_cast<std::size_t>(index) >= carSelection->items.size())
        return false;
    const CarShopItem* item = carSelection->items[static_cast<std::size_t>(index)];
    return item && !item->IsComming && CarSlot::IsDrivable(index);
}

void MainMenu::Start() {
    if (!carSelection || carSelection->items.empty())
        return;
    int car = GetCurrentSlectedCar();
    // With three cars, a stored 5 falls back to car 0, which exists because an empty list has
    // already returned.
    if (car < 0 || static_cast<std::size_t>(car) >= carSelection->items.size()) {
        std::fprintf(stderr, "[shell] warning: stored car %d is not in the garage; showing car 0\n", car);
        car = kDefaultCar;
    }
    carSelection->Select(car);
}

void MainMenu::OnPlay() {
    // The car on show is the one driven.
    if (carSelection) {
        if (!CanDrive(carSelection->currentSelected))
            return;
        // Stored before the track is chosen, so going back from the track selection keeps this
        // car.
        SetCurrentSelectedCar(carSelection->currentSelected);
    }
    if (carSelection)
        carSelection->node().SetActive(false);
    if (mapSelection)
        mapSelection->Show(
            GetCurrentLevelId(), [this](int id) { OnLevelSelectFinish(id); },
            [this] {
                // Undoes the hiding above when the player leaves the track selection without
                // starting.
                if (carSelection)
                    carSelection->node().SetActive(true);
            });
}

void MainMenu::OnLevelSelectFinish(int id) {
    StandardGameLoader::Load(id);
    if (playButton)
        playButton->interactable = false;
    // OnPlay reads this id back to preselect the same track next time.
    SetCurrentLevelId(id);
}

void MainMenu::OnSettings() {
    if (settingsWindow)
        settingsWindow->Show();
}

void MainMenu::OnExit() {
    Host::Application::Quit();
}

} // namespace NorvikEngine::Shell
