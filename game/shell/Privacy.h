// Data-collection consent. "DATA_COLLECTION_ENABLED" (1 agreed, 0 otherwise) is applied to both
// analytics back ends: the host analytics service and the analytics client. Three panels ask for
// consent, offer to withdraw it (which also asks the host service to delete what it collected) and
// show the privacy policy; each runs an optional callback when it closes.
#pragma once

#include "shell/MainMenuBindings.h"

#include "host/Node.h"
#include "host/UI.h"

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
    void OnDecline() { Close(); }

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

    static bool IsDataCollectionActive();
    static void EnableDataCollection();
    static void DisableDataCollection();
    /// Show the panel of that kind (inactive ones are found too); nothing when there is none.
    static void ShowDataCollectionPermissionPanel(FinishCallback onFinish);
    static void ShowDisableDataCollectionPanel(FinishCallback onFinish);
    static void ShowPrivacy(FinishCallback onFinish);

protected:
    void Start() override;
};

} // namespace NorvikEngine::Shell
