#include "shell/MainMenu.h"

#include "shell/CarSelection.h"
#include "shell/MapSelection.h"
#include "shell/SettingsWindow.h"
#include "shell/StandardGameLoader.h"

#include "host/Preferences.h"
#include "host/Scene.h"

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
}

void MainMenu::Start() {
    if (carSelection)
        carSelection->Select(GetCurrentSlectedCar());
}

void MainMenu::OnPlay() {
    if (carSelection)
        carSelection->node().SetActive(false);
    if (mapSelection)
        mapSelection->Show(GetCurrentLevelId(), [this](int id) { OnLevelSelectFinish(id); });
}

void MainMenu::OnLevelSelectFinish(int id) {
    StandardGameLoader::Load(id);
    if (playButton)
        playButton->interactable = false;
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
