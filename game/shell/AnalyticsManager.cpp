/*
 * Requests online-service initialisation first, then applies the stored privacy consent, within
 * one Start call.
 */
#include "shell/AnalyticsManager.h"

#include "shell/Privacy.h"

#include "host/core/Analytics.h"

namespace NorvikEngine::Shell {

void AnalyticsManager::Start() {
    Host::OnlineServices::InitializeAsync();
    Privacy::ApplyStoredConsent();
}

} // namespace NorvikEngine::Shell
