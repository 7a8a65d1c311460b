// The settings window of the menu: master volume and steering sensitivity, stored only when the
// player confirms with OK (they take effect when the audio manager and the car input next start),
// and a data-collection button: while collection is on it offers to withdraw consent, while it is
// off it asks for consent again (a declined consent is remembered and changed here). A toggle
// shows the frame-rate meter in a corner of the track, another the live telemetry overlay, and a
// button steps the number of traffic cars on the tracks that have them through 0..8 (all stored
// with OK, like the sliders).
#pragma once

#include "shell/MainMenuBindings.h"

#include "host/components/UI.h"
#include "host/scene/Node.h"

#include <string>

namespace NorvikEngine::Shell {

class SettingsWindow : public Host::Behaviour {
public:
    static constexpr const char* kVolumeKey = "SOUND_VOLUME_VALUE";
    static constexpr const char* kSteeringKey = "STEERING_SENS_VALUE";
    static constexpr float kDefaultVolume = 0.8f;                 ///< [0, 1]
    static constexpr float kDefaultSteering = 0.5f;               ///< [0, 1]
    static constexpr const char* kFpsMeterKey = "SHOW_FPS_METER"; ///< int: 1 shows the meter

    Host::Slider* _volume = nullptr;
    Host::Slider* _steeringSensevity = nullptr;
    Host::Button* disableDataCollectionButton = nullptr;
    Host::Button* okButton = nullptr;
    Host::Button* backButton = nullptr;      ///< closes the window without storing
    Host::Button* fpsMeterButton = nullptr;  ///< toggles the frame-rate meter (its label tells)
    bool showFpsMeter = false;               ///< the toggle's state while the window is open
    Host::Button* trafficButton = nullptr;   ///< steps the traffic count (its label tells)
    Host::Button* telemetryButton = nullptr; ///< toggles the telemetry overlay (its label tells)
    bool showTelemetry = false;              ///< the toggle's state while the window is open
    int trafficCount = 0;                    ///< the count's state while the window is open

    static bool IsFpsMeterShown();
    void OnFpsMeterButton();
    void OnTrafficButton();
    void OnTelemetryButton();
    /// The traffic button's label for a count: "Traffic: off", "Traffic: 1 car", "Traffic: 3 cars".
    static std::string TrafficLabel(int count);
    void Show() { node().SetActive(true); }
    void OnDisableDataCollectionButton();
    void OnOk();
    void OnBack() { node().SetActive(false); }
    static constexpr const char* kStopLabel = "Stop data collection";
    static constexpr const char* kAllowLabel = "Allow data collection";

    /// Labels the data-collection button for what it will do now.
    void RefreshDataCollectionButton();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override { _bindings.Clear(); }

private:
    ClickBindings _bindings;
};

} // namespace NorvikEngine::Shell
