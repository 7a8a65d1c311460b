// Registers the menu, selection, settings, privacy, analytics and time-control components with
// the host's component registry under their class names (settings keep the members' names).
#include "shell/ShellComponents.h"

#include "shell/AnalyticsManager.h"
#include "shell/CarSelection.h"
#include "shell/MainMenu.h"
#include "shell/MapSelection.h"
#include "shell/Privacy.h"
#include "shell/SettingsWindow.h"
#include "shell/TimeControl.h"

#include "host/scene/ComponentRegistry.h"

namespace NorvikEngine::Shell {

using Host::SettingsReader;

// Pairs class names with readers that copy scene settings into a component's public members. The
// quoted strings are the names the settings are looked up by, so a C++ member can be renamed
// freely, but changing a string needs the scene data changed with it.
void RegisterMenuComponents() {
    Host::ComponentRegistry::Register<MainMenu>("MainMenu", [](MainMenu& m, const SettingsReader& r) {
        // The buttons must be filled in before MainMenu::Awake runs: ClickBindings::Bind skips a
        // null button and does not try again later. The same holds for the other components here
        // that bind their buttons in Awake.
        r.ReadComponent("playButton", m.playButton);
        r.ReadComponent("settingsButton", m.settingsButton);
        r.ReadComponent("exitButton", m.exitButton);
        r.ReadComponent("carSelection", m.carSelection);
        r.ReadComponent("mapSelection", m.mapSelection);
        r.ReadComponent("settingsWindow", m.settingsWindow);
    });

    Host::ComponentRegistry::Register<CarShopItem>("CarShopItem",
                                                   [](CarShopItem& c, const SettingsReader& r) {
                                                       // MainMenu::CanDrive reads this flag: true hides
                                                       // Play for the car and makes OnPlay return early.
                                                       r.Read("IsComming", c.IsComming);
                                                       r.Read("carLabel", c.carLabel);
                                                       r.ReadNode("carObj", c.carObj);
                                                   });

    Host::ComponentRegistry::Register<CarSelection>("CarSelection",
                                                    [](CarSelection& c, const SettingsReader& r) {
                                                        r.ReadComponent("nextButton", c.nextButton);
                                                        r.ReadComponent("prevButton", c.prevButton);
                                                        r.ReadNode("blocker", c.blocker);
                                                        r.ReadComponent("carNameLabel", c.carNameLabel);
                                                        // The order of this list is data in its own right. A
                                                        // car's position is the number stored as the last
                                                        // selected car and passed to CarSlot::IsDrivable, so
                                                        // a stored 1 means items[1], and reordering the list
                                                        // changes which car that is.
                                                        r.ReadComponents("items", c.items);
                                                    });

    Host::ComponentRegistry::Register<LevelMapItem>("LevelMapItem",
                                                    [](LevelMapItem& i, const SettingsReader& r) {
                                                        // A click on the tile hands this number to the
                                                        // selection, and it ends up in
                                                        // StandardGameLoader::Load, so it must be the build
                                                        // index of the track's scene. Tiles sharing a number
                                                        // would be highlighted together.
                                                        r.Read("mapId", i.mapId);
                                                        r.ReadComponent("borderImage", i.borderImage);
                                                        // LevelMapItem::Select switches the border between
                                                        // these two colours.
                                                        r.Read("normalColor", i.normalColor);
                                                        r.Read("selectedColor", i.selectedColor);
                                                    });

    Host::ComponentRegistry::Register<LevelMapSelection>("LevelMapSelection",
                                                         [](LevelMapSelection& s, const SettingsReader& r) {
                                                             // The setting names here have no leading underscore
                                                             // although the members do.
                                                             r.ReadComponents("items", s._items);
                                                             // This button also carries state: once OnFinish
                                                             // makes it non-interactable, OnBack refuses to leave
                                                             // the selection.
                                                             r.ReadComponent("finishButton", s._finishButton);
                                                             r.ReadComponent("backButton", s._backButton);
                                                         });

    Host::ComponentRegistry::Register<SettingsWindow>(
        "SettingsWindow", [](SettingsWindow& w, const SettingsReader& r) {
            // Only widgets are read. The toggle states and the traffic count come from the
            // preferences in SettingsWindow::OnEnable, so a value for them in the scene would be
            // replaced there. The two sliders again drop the underscore, and "steeringSensevity"
            // has to match the scene data letter for letter.
            r.ReadComponent("volume", w._volume);
            r.ReadComponent("steeringSensevity", w._steeringSensevity);
            r.ReadComponent("disableDataCollectionButton", w.disableDataCollectionButton);
            r.ReadComponent("okButton", w.okButton);
            r.ReadComponent("backButton", w.backButton);
            r.ReadComponent("fpsMeterButton", w.fpsMeterButton);
            r.ReadComponent("trafficButton", w.trafficButton);
            r.ReadComponent("telemetryButton", w.telemetryButton);
        });

    Host::ComponentRegistry::Register<DataCollectionPermissionPanel>(
        "DataCollectionPermissionPanel", [](DataCollectionPermissionPanel& p, const SettingsReader& r) {
            // Agree and decline both record a decision and close the panel; the privacy button
            // opens the policy and leaves this panel open.
            r.ReadComponent("agreeButton", p.agreeButton);
            r.ReadComponent("declineButton", p.declineButton);
            r.ReadComponent("privacyButton", p.privacyButton);
        });

    Host::ComponentRegistry::Register<DisableDataCollectionPanel>(
        "DisableDataCollectionPanel", [](DisableDataCollectionPanel& p, const SettingsReader& r) {
            r.ReadComponent("disableButton", p.disableButton);
            // Cancel closes the panel without touching the stored consent.
            r.ReadComponent("cancelButton", p.cancelButton);
            r.ReadComponent("privacyButton", p.privacyButton);
        });

    Host::ComponentRegistry::Register<PrivacyPolicyPanel>(
        "PrivacyPolicyPanel",
        [](PrivacyPolicyPanel& p, const SettingsReader& r) { r.ReadComponent("okButton", p.okButton); });

    // There is nothing to read, since consent lives in the preferences and the panels are found by
    // type rather than by reference. The registration is still needed for a scene to carry the
    // component, whose Start applies the stored consent.
    Host::ComponentRegistry::Register<Privacy>("Privacy", [](Privacy&, const SettingsReader&) {});
    Host::ComponentRegistry::Register<AnalyticsManager>("AnalyticsManager",
                                                        [](AnalyticsManager&, const SettingsReader&) {});

    Host::ComponentRegistry::Register<TimeControl>(
        "TimeControl", [](TimeControl& t, const SettingsReader& r) {
            r.ReadComponent("backgroundImage", t.backgroundImage);
            r.ReadComponent("iconImage", t.iconImage);
            r.ReadComponent("text", t.text);
            // Colours come in a normal and an active set, with one colour in each for the
            // background, the icon and the text.
            r.Read("normalBackgroundColor", t.normalBackgroundColor);
            r.Read("normalIconColor", t.normalIconColor);
            r.Read("normalTextColor", t.normalTextColor);
            r.Read("activeBackgroundColor", t.activeBackgroundColor);
            r.Read("activeIconColor", t.activeIconColor);
            r.Read("activeTextColor", t.activeTextColor);
        });
}

} // namespace NorvikEngine::Shell
