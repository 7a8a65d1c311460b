#include "MenuTestSupport.h"

#include "shell/Privacy.h"
#include "shell/SettingsWindow.h"

#include "host/Analytics.h"
#include "host/Preferences.h"

#include <gtest/gtest.h>

using namespace NorvikEngine::Shell;
using NorvikEngine::Host::AnalyticsClient;
using NorvikEngine::Host::AnalyticsService;
using NorvikEngine::Host::OnlineServices;
using NorvikEngine::Host::Preferences;

namespace {

class PrivacyTest : public Testing::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        consent = Make<DataCollectionPermissionPanel>("Consent");
        consent->agreeButton = MakeButton("Agree", &consent->node());
        consent->declineButton = MakeButton("Decline", &consent->node());
        consent->privacyButton = MakeButton("Privacy", &consent->node());
        withdraw = Make<DisableDataCollectionPanel>("Withdraw");
        withdraw->disableButton = MakeButton("Disable", &withdraw->node());
        withdraw->cancelButton = MakeButton("Cancel", &withdraw->node());
        withdraw->privacyButton = MakeButton("Privacy", &withdraw->node());
        policy = Make<PrivacyPolicyPanel>("Policy");
        policy->okButton = MakeButton("Ok", &policy->node());
        settings = Make<SettingsWindow>("Settings");
        settings->disableDataCollectionButton = MakeButton("Disable", &settings->node());
    }
    /// A Privacy component starting, as when the menu scene loads.
    void StartPrivacy() {
        scene->CreateNode("Privacy")->AddComponent<Privacy>();
        Frame();
    }
    bool Shown(NorvikEngine::Host::Behaviour* panel) const { return panel->node().activeSelf(); }

    DataCollectionPermissionPanel* consent = nullptr;
    DisableDataCollectionPanel* withdraw = nullptr;
    PrivacyPolicyPanel* policy = nullptr;
    SettingsWindow* settings = nullptr;
};

TEST_F(PrivacyTest, FirstStartAsksAndDecliningAsksAgainNextTime) {
    StartPrivacy();
    EXPECT_TRUE(Shown(consent));
    EXPECT_NE(OnlineServices::state(), OnlineServices::State::Uninitialized);
    Tap(consent->declineButton);
    EXPECT_FALSE(Shown(consent));
    EXPECT_FALSE(Preferences::HasKey(Privacy::kConsentKey));
    EXPECT_FALSE(AnalyticsService::isCollecting());

    StartPrivacy();
    EXPECT_TRUE(Shown(consent));
}

TEST_F(PrivacyTest, PolicyOpensOverTheConsentPanel) {
    StartPrivacy();
    Tap(consent->privacyButton);
    EXPECT_TRUE(Shown(policy));
    EXPECT_TRUE(Shown(consent));
    Tap(policy->okButton);
    EXPECT_FALSE(Shown(policy));
    EXPECT_TRUE(Shown(consent));
}

TEST_F(PrivacyTest, AgreeingThenWithdrawingDrivesBothBackEndsAndTheSettingsButton) {
    StartPrivacy();
    Tap(consent->agreeButton);
    EXPECT_FALSE(Shown(consent));
    EXPECT_EQ(Preferences::GetInt(Privacy::kConsentKey), 1);
    EXPECT_TRUE(AnalyticsService::isCollecting());
    EXPECT_TRUE(AnalyticsClient::isCollectionEnabled());

    settings->Show();
    ASSERT_TRUE(settings->disableDataCollectionButton->node().activeSelf());

    // Cancelling the withdrawal keeps everything, and the button.
    Tap(settings->disableDataCollectionButton);
    EXPECT_TRUE(Shown(withdraw));
    Tap(withdraw->cancelButton);
    EXPECT_TRUE(settings->disableDataCollectionButton->node().activeSelf());
    EXPECT_EQ(AnalyticsService::deletionRequests(), 0);

    Tap(settings->disableDataCollectionButton);
    Tap(withdraw->disableButton);
    EXPECT_FALSE(Shown(withdraw));
    EXPECT_EQ(Preferences::GetInt(Privacy::kConsentKey), 0);
    EXPECT_EQ(AnalyticsService::deletionRequests(), 1);
    EXPECT_FALSE(AnalyticsService::isCollecting());
    EXPECT_FALSE(AnalyticsClient::isCollectionEnabled());
    EXPECT_FALSE(settings->disableDataCollectionButton->node().activeSelf());

    StartPrivacy(); // withdrawn: asked again
    EXPECT_TRUE(Shown(consent));
}

TEST_F(PrivacyTest, WithConsentTheStartBeginsCollectingWithoutAsking) {
    Preferences::SetInt(Privacy::kConsentKey, 1);
    StartPrivacy();
    EXPECT_FALSE(Shown(consent));
    EXPECT_TRUE(AnalyticsService::isCollecting());
}

} // namespace
