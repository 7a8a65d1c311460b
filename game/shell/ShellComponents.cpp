// Registers the shell's components with the host's component registry under their class names,
// so that scene files can place them with their authored settings.
#include "shell/CameraController.h"
#include "shell/CameraUIControl.h"
#include "shell/DrivingHud.h"
#include "shell/FpsCounter.h"
#include "shell/LevelManager.h"
#include "shell/LoadingScreen.h"

#include "bridge/FObject.h"

#include "host/scene/ComponentRegistry.h"

namespace NorvikEngine::Shell {

using Host::SettingsReader;

NORVIK_HOST_COMPONENT(CameraController, "CameraController", [](CameraController& c, const SettingsReader& r) {
    r.Read("TPSLockX", c.TPSLockX);
    r.Read("TPSLockY", c.TPSLockY);
    r.Read("TPSLockZ", c.TPSLockZ);
    r.Read("TPSDynamic", c.TPSDynamic);
    r.Read("useOrbitInTPSCameraMode", c.useOrbitInTPSCameraMode);
    r.Read("TPSAutoReverse", c.TPSAutoReverse);
    r.Read("lookBackNow", c.lookBackNow);
    r.Read("TPSMinDistance", c.TPSMinDistance);
    r.Read("TPSDistance", c.TPSDistance);
    r.Read("TPSHeight", c.TPSHeight);
    r.Read("TPSOffset", c.TPSOffset);
    r.Read("TPSRotationDamping", c.TPSRotationDamping);
    r.Read("zoomScrollMultiplier", c.zoomScrollMultiplier);
    r.Read("minimumScroll", c.minimumScroll);
    r.Read("maximumScroll", c.maximumScroll);
    r.Read("orbitSmooth", c.orbitSmooth);
    r.Read("minOrbitY", c.minOrbitY);
    r.Read("maxOrbitY", c.maxOrbitY);
});

NORVIK_HOST_COMPONENT(CameraCollider, "CameraCollider", [](CameraCollider&, const SettingsReader&) {});

NORVIK_HOST_COMPONENT(CameraUIButton, "CameraUIButton", [](CameraUIButton& b, const SettingsReader& r) {
    Host::ReadButtonSettings(b, r);
    r.ReadComponent("background", b.background);
    r.ReadComponent("icon", b.icon);
    r.Read("normalBackgroundColor", b.normalBackgroundColor);
    r.Read("activeBackgroundColor", b.activeBackgroundColor);
    r.Read("normalIconColor", b.normalIconColor);
    r.Read("activeIconColor", b.activeIconColor);
});

NORVIK_HOST_COMPONENT(CameraAreaUIControl, "CameraAreaUIControl",
                      [](CameraAreaUIControl& a, const SettingsReader& r) {
                          Host::ReadUIElementSettings(a, r);
                          r.Read("sensivity", a.sensivity);
                      });

NORVIK_HOST_COMPONENT(CameraUIControl, "CameraUIControl", [](CameraUIControl& u, const SettingsReader& r) {
    r.ReadComponents("buttons", u.buttons);
    r.ReadComponent("dragArea", u.dragArea);
    r.ReadComponent("controller", u.controller);
});

NORVIK_HOST_COMPONENT(LevelManager, "LevelManager", [](LevelManager& m, const SettingsReader& r) {
    r.ReadComponent("playerObject", m.playerObject);
    r.Read("SpawnPosition", m.SpawnPosition);
    r.Read("levelKey", m.levelKey);
});

NORVIK_HOST_COMPONENT(LoadingScreen, "LoadingScreen", [](LoadingScreen& l, const SettingsReader& r) {
    r.ReadComponent("progressBar", l.progressBar);
    r.Read("buildMissingWidgets", l.buildMissingWidgets);
});

NORVIK_HOST_COMPONENT(FpsCounter, "FpsCounter", [](FpsCounter& f, const SettingsReader& r) {
    r.ReadComponent("fpsDisplayText", f.fpsDisplayText);
});

NORVIK_HOST_COMPONENT(DrivingHud, "DrivingHud", [](DrivingHud& h, const SettingsReader& r) {
    r.ReadComponent("speedText", h.speedText);
    r.ReadComponent("rpmText", h.rpmText);
    r.ReadComponent("gearText", h.gearText);
    r.ReadNode("touchControls", h.touchControls);
    r.ReadComponent("resetButton", h.resetButton);
    r.ReadComponent("garageButton", h.garageButton);
    r.Read("buildMissingWidgets", h.buildMissingWidgets);
});

} // namespace NorvikEngine::Shell
