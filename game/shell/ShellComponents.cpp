// Registers the shell's components with the host's component registry under their class names,
// so that scene files can place them with their authored settings, and composes the game's.
#include "shell/ShellComponents.h"

#include "shell/CameraController.h"
#include "shell/CameraUIControl.h"
#include "shell/CarSlot.h"
#include "shell/DrivingHud.h"
#include "shell/FpsCounter.h"
#include "shell/LevelManager.h"
#include "shell/LoadingScreen.h"

#include "bridge/BridgeComponents.h"
#include "bridge/FObject.h"
#include "bridge/FWorld.h"
#include "bridge/SoftBodyComponent.h"

#include "visuals/VisualsComponents.h"

#include "host/app/ScriptedInput.h"
#include "host/scene/ComponentRegistry.h"
#include "host/scene/Scene.h"

namespace NorvikEngine::Shell {

using Host::SettingsReader;

// Each registration pairs the class name used in scene files with a lambda that copies authored
// settings into the component it is handed. The lambdas capture nothing, so registering touches no
// scene and creates no component here. A member without a Read line keeps whatever value it
// already had.
void RegisterLevelComponents() {
    Host::ComponentRegistry::Register<CameraController>(
        "CameraController", [](CameraController& c, const SettingsReader& r) {
            // Key and member are tied only by this line. Renaming the member is free, but changing
            // the string leaves values authored under the old key unread.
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

    // Takes no settings, yet still needs its registration, or a scene that names it could not be
    // matched to the class.
    Host::ComponentRegistry::Register<CameraCollider>("CameraCollider",
                                                      [](CameraCollider&, const SettingsReader&) {});

    Host::ComponentRegistry::Register<CameraUIButton>(
        "CameraUIButton", [](CameraUIButton& b, const SettingsReader& r) {
            // The settings shared by buttons come first through the common helper, so the lines
            // below add only what this class has beyond a plain button.
            Host::ReadButtonSettings(b, r);
            r.ReadComponent("background", b.background);
            r.ReadComponent("icon", b.icon);
            r.Read("normalBackgroundColor", b.normalBackgroundColor);
            r.Read("activeBackgroundColor", b.activeBackgroundColor);
            r.Read("normalIconColor", b.normalIconColor);
            r.Read("activeIconColor", b.activeIconColor);
        });

    Host::ComponentRegistry::Register<CameraAreaUIControl>(
        "CameraAreaUIControl", [](CameraAreaUIControl& a, const SettingsReader& r) {
            // Same pattern as the camera button, with the general UI element settings as the
            // shared part.
            Host::ReadUIElementSettings(a, r);
            r.Read("sensivity", a.sensivity);
        });

    Host::ComponentRegistry::Register<CameraUIControl>("CameraUIControl",
                                                       [](CameraUIControl& u, const SettingsReader& r) {
                                                           // The plural call fills a list of buttons, while the
                                                           // two below each set a single reference.
                                                           r.ReadComponents("buttons", u.buttons);
                                                           r.ReadComponent("dragArea", u.dragArea);
                                                           r.ReadComponent("controller", u.controller);
                                                       });

    Host::ComponentRegistry::Register<LevelManager>("LevelManager",
                                                    [](LevelManager& m, const SettingsReader& r) {
                                                        // The softBody member that PlayerPose follows is not
                                                        // among these settings, so it cannot be assumed set
                                                        // just because the scene has a LevelManager.
                                                        r.ReadComponent("playerObject", m.playerObject);
                                                        r.Read("SpawnPosition", m.SpawnPosition);
                                                        r.Read("levelKey", m.levelKey);
                                                    });

    Host::ComponentRegistry::Register<LoadingScreen>("LoadingScreen",
                                                     [](LoadingScreen& l, const SettingsReader& r) {
                                                         r.ReadComponent("progressBar", l.progressBar);
                                                         r.Read("buildMissingWidgets", l.buildMissingWidgets);
                                                     });

    Host::ComponentRegistry::Register<FpsCounter>("FpsCounter", [](FpsCounter& f, const SettingsReader& r) {
        r.ReadComponent("fpsDisplayText", f.fpsDisplayText);
    });

    Host::ComponentRegistry::Register<DrivingHud>("DrivingHud", [](DrivingHud& h, const SettingsReader& r) {
        r.ReadComponent("speedText", h.speedText);
        r.ReadComponent("rpmText", h.rpmText);
        r.ReadComponent("gearText", h.gearText);
        // Refers to a node, where the neighbouring lines refer to a component of a particular
        // type.
        r.ReadNode("touchControls", h.touchControls);
        r.ReadComponent("resetButton", h.resetButton);
        r.ReadComponent("garageButton", h.garageButton);
        r.Read("buildMissingWidgets", h.buildMissingWidgets);
    });
}

namespace {
/// The player's car for scripted steering: the body frame origin and the nose (centre to the
/// skeleton's Z axis node), as the telemetry measures the heading.
std::optional<Host::ScriptedInput::DrivenPose> PlayerPose() {
    // Looked up afresh on every call rather than cached, so the pose follows the current scene's
    // level and no pointer to an earlier car is kept.
    const auto* level = Host::SceneManager::FindObjectOfType<LevelManager>();
    const Bridge::SoftBodyComponent* body = level ? level->softBody : nullptr;
    // No level, no car and a world that has not started all give an empty result, which the caller
    // must be ready for.
    if (!body || !Bridge::FWorld::IsStarted())
        return std::nullopt;
    const auto& nodes = body->NodePositions();
    const SB_Axis axis = body->Axis();
    const auto at = [&](std::int32_t i) { return static_cast<std::size_t>(i); };
    // Guards both indices before they are used: a negative one means no node, and the upper check
    // also covers a node list that is still empty. With Center 4 and Z 9, for example, the list
    // needs at least 10 nodes.
    if (axis.Center < 0 || axis.Z < 0 || at(axis.Center) >= nodes.size() || at(axis.Z) >= nodes.size())
        return std::nullopt;
    // The direction is a plain difference and is not normalised. A centre at (2, 0, 5) with the Z
    // node at (2, 0, 6.5) gives (0, 0, 1.5), so its length depends on the car.
    return Host::ScriptedInput::DrivenPose{body->CurrentPosition(),
                                           nodes[at(axis.Z)] - nodes[at(axis.Center)]};
}
} // namespace

// A new shell component belongs in one of the two shell functions called here, so that programs
// and tests which call only this one pick it up too.
void RegisterGameComponents() {
    Bridge::RegisterComponents();
    Visuals::RegisterComponents();
    RegisterLevelComponents();
    RegisterMenuComponents();
    CarSlot::Install();
    // Stores the function, not a pose. PlayerPose runs when the scripted input asks for it, so
    // this can be set long before a level or car exists, and setting it again changes nothing.
    Host::ScriptedInput::drivenPose = &PlayerPose;
}

} // namespace NorvikEngine::Shell
