// Data-collection consent. "DATA_COLLECTION_ENABLED" (1 agreed, 0 otherwise) is applied to both
// analytics back ends: the host analytics service and the analytics client. "DATA_COLLECTION_DECIDED"
// (1 once the player agreed, declined or withdrew) keeps the consent panel from asking again; the
// choice can be changed in the settings window. Declining or withdrawing stops both back ends at
// once and deletes what they collected. Three panels ask for consent, offer to withdraw it and
// show the privacy policy; each runs an optional callback when it closes.
#pragma once

#include "shell/MainMenuBindings.h"

#include "host/components/UI.h"
#include "host/scene/Node.h"

#include <functional>

namespace NorvikEngine::Shell {

using FinishCallback = std::function<void()>;

/// What the three panels share: showing, closing and the callback run on close.
class PrivacyPanelBase : public Host::Behaviour {
public:
    FinishCallback _onFinish; ///< run when the panel closes; may be empty

    void Show(FinishCallback onFinish);
    /// Hides the panel, then runs _onFinish if set.
    void Close();

protected:
    /// Binds `button`'s click to `fn`; removed when the panel is destroyed.
    void Bind(Host::Button* button, std::function<void()> fn) { _bindings.Bind(button, std::move(fn)); }
    void OnDestroy() override { _bindings.Clear(); }

private:
    ClickBindings _bindings;
};

class DataCollectionPermissionPanel : public PrivacyPanelBase {
public:
    Host::Button* agreeButton = nullptr;
    Host::Button* declineButton = nullptr;
    Host::Button* privacyButton = nullptr;

    void OnAgree();
    void OnDecline();

protected:
    void Awake() override;
};

class DisableDataCollectionPanel : public PrivacyPanelBase {
public:
    Host::Button* disableButton = nullptr;
    Host::Button* cancelButton = nullptr;
    Host::Button* privacyButton = nullptr;

    void OnDisableCollection();
    void OnCancel() { Close(); }

protected:
    void Awake() override;
};

class PrivacyPolicyPanel : public PrivacyPanelBase {
public:
    Host::Button* okButton = nullptr;

protected:
    void Awake() override;
};

/// The consent state and the panels' entry points; as a scene component it starts the online
/// services and asks for consent when none has been given.
class Privacy : public Host::Behaviour {
public:
    static constexpr const char* kConsentKey = "DATA_COLLECTION_ENABLED";
    static constexpr const char* kDecidedKey = "DATA_COLLECTION_DECIDED";

    static bool IsDataCollectionActive();
    /// True once the player has answered the consent panel (or withdrawn consent).
    static bool IsDecided();
    static void EnableDataCollection();
    /// Stores 0, stops both back ends and deletes what they collected; false when a deletion
    /// failed (it has said so on standard error).
    static bool DisableDataCollection();
    /// Sets both back ends from the stored consent: on only after an agreement. Every path into
    /// the game runs it (menu start, track start), damaged or missing preferences included.
    static void ApplyStoredConsent();
    /// Show the panel of that kind (inactive ones are found too); nothing when there is none.
    static void ShowDataCollectionPermissionPanel(FinishCallback onFinish);
    static void ShowDisableDataCollectionPanel(FinishCallback onFinish);
    static void ShowPrivacy(FinishCallback onFinish);

protected:
    void Start() override;
};

} // namespace NorvikEngine::Shell
