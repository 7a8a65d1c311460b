#include "shell/Privacy.h"

#include "host/Analytics.h"
#include "host/Preferences.h"
#include "host/Scene.h"

namespace NorvikEngine::Shell {

// --- panels ---

void PrivacyPanelBase::Show(FinishCallback onFinish) {
    _onFinish = std::move(onFinish);
    node().SetActive(true);
}

void PrivacyPanelBase::Close() {
    node().SetActive(false);
    if (_onFinish) {
        FinishCallback fn = _onFinish; // the callback may show this panel again with a new one
        fn();
    }
}

void DataCollectionPermissionPanel::Awake() {
    Bind(agreeButton, [this] { OnAgree(); });
    Bind(declineButton, [this] { OnDecline(); });
    Bind(privacyButton, [] { Privacy::ShowPrivacy({}); });
}

void DataCollectionPermissionPanel::OnAgree() {
    Privacy::EnableDataCollection();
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
    return Host::Preferences::GetInt(kConsentKey, 0) == 1;
}

void Privacy::EnableDataCollection() {
    Host::Preferences::SetInt(kConsentKey, 1);
    Host::AnalyticsService::StartDataCollection();
    Host::AnalyticsClient::SetAnalyticsCollectionEnabled(true);
}

void Privacy::DisableDataCollection() {
    Host::Preferences::SetInt(kConsentKey, 0);
    Host::AnalyticsService::StopDataCollection();
    Host::AnalyticsService::RequestDataDeletion();
    Host::AnalyticsClient::SetAnalyticsCollectionEnabled(false);
}

namespace {
template <class Panel> void ShowPanel(FinishCallback onFinish) {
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
    if (IsDataCollectionActive())
        Host::AnalyticsService::StartDataCollection();
    else
        ShowDataCollectionPermissionPanel({});
}

} // namespace NorvikEngine::Shell
