// The garage menu (build index 0): play opens the track selection over the car showroom, settings
// opens the settings window, exit quits. It also reads and stores the player's last track and car:
// the car on show when Play is pressed is the one the tracks spawn (shell/CarSlot.h).
#pragma once

#include "shell/MainMenuBindings.h"

#include "host/components/UI.h"
#include "host/scene/Node.h"

namespace NorvikEngine::Shell {

class CarSelection;
class LevelMapSelection;
class SettingsWindow;

class MainMenu : public Host::Behaviour {
public:
    static constexpr const char* kTrackKey = "LAST_SELECTED_TRACK_MAP";
    static constexpr const char* kCarKey = "LAST_SELECTED_CAR";
    static constexpr int kDefaultTrack = 1;
    static constexpr int kDefaultCar = 0;

    Host::Button* playButton = nullptr;
    Host::Button* settingsButton = nullptr;
    Host::Button* exitButton = nullptr;
    CarSelection* carSelection = nullptr;
    LevelMapSelection* mapSelection = nullptr;
    SettingsWindow* settingsWindow = nullptr;

    static int GetCurrentLevelId();
    static void SetCurrentLevelId(int id);
    static int GetCurrentSlectedCar();
    static void SetCurrentSelectedCar(int id);

    /// True when the car at `index` of the showroom can be taken to a track: not announced as
    /// coming, and drivable in the car catalogue.
    bool CanDrive(int index) const;
    void OnPlay();
    void OnLevelSelectFinish(int id);
    void OnSettings();
    void OnExit();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    ClickBindings _bindings;
    Host::WeakRef<CarSelection> _told; ///< the showroom that reports its selection here
};

} // namespace NorvikEngine::Shell
