/*
 * Keeps the player's consent in two preferences and brings both analytics back ends in line with
 * it. On start the stored consent is applied first, and the permission panel opens only if no
 * decision is on record. Panel buttons change the consent through Privacy's static functions and
 * then close the panel, which runs the caller's callback.
 */
#include "shell/Privacy.h"

#include "host/core/Analytics.h"
#include "host/core/Preferences.h"
#include "host/scene/Scene.h"

namespace NorvikEngine::Shell {

// --- panels ---

void PrivacyPanelBase::Show(FinishCallback onFinish) {
    _onFinish = std::move(onFinish);
    node().SetActive(true);
}

void PrivacyPanelBase::Close() {
    // Hidden before the callback runs; the other way round, a callback that shows this panel again
    // would have it hidden at once.
    node().SetActive(false);
    if (_onFinish) {
        FinishCallback fn = _onFinish; // the callback may show this panel again with a new one
        fn();
    }
}

void DataCollectionPermissionPanel::Awake() {
    Bind(agreeButton, [this] { OnAgree(); });
    Bind(declineButton, [this] { OnDecline(); });
    // The permission panel stays open beneath the policy, and its own callback still waits for an
    // answer.
    Bind(privacyButton, [] { Privacy::ShowPrivacy({}); });
}

void DataCollectionPermissionPanel::OnAgree() {
    // Consent is stored before Close, so the callback, such as the settings window's label
    // refresh, already reads the new state.
    Privacy::EnableDataCollection();
    Close();
}

void DataCollectionPermissionPanel::OnDecline() {
    Privacy::DisableDataCollection();
    Close();
}

void DisableDataCollectionPanel::Awake() {
    Bind(disableButton, [this] { OnDisableCollection(); });
    Bind(cancelButton, [this] { OnCancel(); });
    Bind(privacyButton, [] { Privacy::ShowPrivacy({}); });
}

void DisableDataCollectionPanel::OnDisableCollection() {
    Privacy::DisableDataCollection();
    Close();
}

void PrivacyPolicyPanel::Awake() {
    Bind(okButton, [this] { Close(); });
}

// --- consent ---

bool Privacy::IsDataCollectionActive() {
    // A missing preference reads as 0, so collection stays off until an agreement has been stored.
    return Host::Preferences::GetInt(kConsentKey, 0) == 1;
}

bool Privacy::IsDecided() {
    return Host::Preferences::GetInt(kDecidedKey, 0) == 1;
}

void Privacy::EnableDataCollection() {
    Host::Preferences::SetInt(kConsentKey, 1);
    Host::Preferences::SetInt(kDecidedKey, 1);
    Host::AnalyticsService::StartDataCollection();
    Host::AnalyticsClient::SetAnalyticsCollectionEnabled(true);
}

bool Privacy::DisableDataCollection() {
    // Recording stops before anything else, so no event slips in after the decision.
    Host::AnalyticsService::StopDataCollection();
    Host::AnalyticsClient::SetAnalyticsCollectionEnabled(false);
    Host::Preferences::SetInt(kConsentKey, 0);
    Host::Preferences::SetInt(kDecidedKey, 1);
    // Both requests are made before the results are combined. Joining the calls themselves with &&
    // would skip the second deletion whenever the first one failed.
    const bool hostDeleted = Host::AnalyticsService::RequestDataDeletion();
    const bool clientDeleted = Host::AnalyticsClient::RequestDataDeletion();
    return hostDeleted && clientDeleted;
}

void Privacy::ApplyStoredConsent() {
    const bool on = IsDataCollectionActive();
    if (on)
        Host::AnalyticsService::StartDataCollection();
    else
        Host::AnalyticsService::StopDataCollection();
    Host::AnalyticsClient::SetAnalyticsCollectionEnabled(on);
}

namespace {
template <class Panel> void ShowPanel(FinishCallback onFinish) {
    // When the scene has no such panel, onFinish is dropped without being run.
    if (auto* panel = Host::SceneManager::FindObjectOfType<Panel>(true))
        panel->Show(std::move(onFinish));
}
} // namespace

void Privacy::ShowDataCollectionPermissionPanel(FinishCallback onFinish) {
    ShowPanel<DataCollectionPermissionPanel>(std::move(onFinish));
}
void Privacy::ShowDisableDataCollectionPanel(FinishCallback onFinish) {
    ShowPanel<DisableDataCollectionPanel>(std::move(onFinish));
}
void Privacy::ShowPrivacy(FinishCallback onFinish) {
    ShowPanel<PrivacyPolicyPanel>(std::move(onFinish));
}

void Privacy::Start() {
    Host::OnlineServices::InitializeAsync();
    // Comes before the question, so collection is already off while a new player is still
    // deciding.
    ApplyStoredConsent();
    // With consent and decision both 0 the panel opens; after a refusal (0 and 1) it does not.
    if (!IsDataCollectionActive() && !IsDecided())
        ShowDataCollectionPermissionPanel({});
}

} // namespace NorvikEngine::Shell
