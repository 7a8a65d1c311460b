#include "shell/SettingsWindow.h"

#include "shell/Privacy.h"

#include "host/Preferences.h"

namespace NorvikEngine::Shell {

void SettingsWindow::Awake() {
    _bindings.Bind(disableDataCollectionButton, [this] { OnDisableDataCollectionButton(); });
    _bindings.Bind(okButton, [this] { OnOk(); });
}

void SettingsWindow::OnEnable() {
    RefreshDataCollectionButton();
    if (_volume)
        _volume->SetValueWithoutNotify(Host::Preferences::GetFloat(kVolumeKey, kDefaultVolume));
    if (_steeringSensevity)
        _steeringSensevity->SetValueWithoutNotify(
            Host::Preferences::GetFloat(kSteeringKey, kDefaultSteering));
}

void SettingsWindow::RefreshDataCollectionButton() {
    if (disableDataCollectionButton)
        disableDataCollectionButton->node().SetActive(Privacy::IsDataCollectionActive());
}

void SettingsWindow::OnDisableDataCollectionButton() {
    // The panel may outlive this window (a scene change while it is open).
    Host::WeakRef<SettingsWindow> self(this);
    Privacy::ShowDisableDataCollectionPanel([self] {
        if (SettingsWindow* w = self.get())
            w->RefreshDataCollectionButton();
    });
}

void SettingsWindow::OnOk() {
    if (_volume)
        Host::Preferences::SetFloat(kVolumeKey, _volume->value());
    if (_steeringSensevity)
        Host::Preferences::SetFloat(kSteeringKey, _steeringSensevity->value());
    node().SetActive(false);
}

} // namespace NorvikEngine::Shell
