/*
 * Edits a working copy of the settings. OnEnable loads the stored values into the sliders and
 * fields, the buttons change only the fields and their labels, and OnOk writes everything back.
 * Leaving with Back stores nothing, and the next OnEnable overwrites the abandoned changes. Data
 * collection is the exception: it goes through Privacy's panels and takes effect there, whether or
 * not OK follows.
 */
#include "shell/SettingsWindow.h"

#include "shell/Privacy.h"
#include "shell/TelemetryOverlay.h"

#include "visuals/TrafficDriver.h"

#include "host/core/Preferences.h"

namespace NorvikEngine::Shell {

void SettingsWindow::Awake() {
    _bindings.Bind(disableDataCollectionButton, [this] { OnDisableDataCollectionButton(); });
    _bindings.Bind(okButton, [this] { OnOk(); });
    _bindings.Bind(backButton, [this] { OnBack(); });
    _bindings.Bind(fpsMeterButton, [this] { OnFpsMeterButton(); });
    _bindings.Bind(trafficButton, [this] { OnTrafficButton(); });
    _bindings.Bind(telemetryButton, [this] { OnTelemetryButton(); });
}

std::string SettingsWindow::TrafficLabel(int count) {
    if (count <= 0)
        return "Traffic: off";
    return "Traffic: " + std::to_string(count) + (count == 1 ? " car" : " cars");
}

void SettingsWindow::OnTrafficButton() {
    // The extra 1 makes room for zero cars: with a maximum of 8, a count of 7 steps to 8 and 8
    // wraps to 0.
    trafficCount = (trafficCount + 1) % (Visuals::TrafficRoute::kMaxCars + 1);
    if (trafficButton)
        trafficButton->label = TrafficLabel(trafficCount);
}

bool SettingsWindow::IsFpsMeterShown() {
    return Host::Preferences::GetInt(kFpsMeterKey, 0) != 0;
}

void SettingsWindow::OnFpsMeterButton() {
    showFpsMeter = !showFpsMeter;
    if (fpsMeterButton)
        fpsMeterButton->label = showFpsMeter ? "Frame rate: on" : "Frame rate: off";
}

void SettingsWindow::OnTelemetryButton() {
    showTelemetry = !showTelemetry;
    if (telemetryButton)
        telemetryButton->label = showTelemetry ? "Telemetry: on" : "Telemetry: off";
}

void SettingsWindow::OnEnable() {
    RefreshDataCollectionButton();
    if (_volume)
        _volume->SetValueWithoutNotify(Host::Preferences::GetFloat(kVolumeKey, kDefaultVolume));
    if (_steeringSensevity)
        _steeringSensevity->SetValueWithoutNotify(
            Host::Preferences::GetFloat(kSteeringKey, kDefaultSteering));
    // Loaded inverted because the handler flips it back: a stored "on" becomes false here, then
    // true, with the label reading "Frame rate: on".
    showFpsMeter = !IsFpsMeterShown();
    OnFpsMeterButton(); // shows the stored state on the label
    // Same inversion as for the frame-rate meter.
    showTelemetry = !TelemetryOverlay::IsStoredShown();
    OnTelemetryButton();
    // Set directly, since the traffic handler would move the count on by one.
    trafficCount = Visuals::TrafficRoute::StoredCount();
    if (trafficButton)
        trafficButton->label = TrafficLabel(trafficCount);
}

void SettingsWindow::RefreshDataCollectionButton() {
    // The label names what a tap will do, not the current state: stop while collection is on,
    // allow while it is off.
    if (disableDataCollectionButton)
        disableDataCollectionButton->label = Privacy::IsDataCollectionActive() ? kStopLabel : kAllowLabel;
}

void SettingsWindow::OnDisableDataCollectionButton() {
    // The panel may outlive this window (a scene change while it is open).
    Host::WeakRef<SettingsWindow> self(this);
    // Runs when the panel closes, whatever the answer; after a cancel it just sets the same label
    // again.
    auto refresh = [self] {
        if (SettingsWindow* w = self.get())
            w->RefreshDataCollectionButton();
    };
    if (Privacy::IsDataCollectionActive())
        Privacy::ShowDisableDataCollectionPanel(refresh);
    else
        Privacy::ShowDataCollectionPermissionPanel(refresh);
}

void SettingsWindow::OnOk() {
    // A window without this slider leaves the stored volume as it was.
    if (_volume)
        Host::Preferences::SetFloat(kVolumeKey, _volume->value());
    if (_steeringSensevity)
        Host::Preferences::SetFloat(kSteeringKey, _steeringSensevity->value());
    // Stored as 1 or 0, and IsFpsMeterShown treats a missing key as 0, so the meter is off by
    // default.
    Host::Preferences::SetInt(kFpsMeterKey, showFpsMeter ? 1 : 0);
    Host::Preferences::SetInt(Visuals::TrafficRoute::kCountKey, trafficCount);
    Host::Preferences::SetInt(TelemetryOverlay::kShownKey, showTelemetry ? 1 : 0);
    node().SetActive(false);
}

} // namespace NorvikEngine::Shell
