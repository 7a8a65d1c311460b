/*
 * Walks the data-collection consent flow by tapping menu buttons, then checks that the visible
 * panel, the stored answer and two separate analytics back ends agree. The fixture builds the
 * panels and the settings window first; a test then starts a Privacy component, and that start
 * either asks for consent or acts on the stored answer. Preferences and both back ends are reached
 * through static functions, so their state outlives one component. Starting a second component in
 * the same test therefore stands for a later visit.
 */
#include "MenuTestSupport.h"

#include "shell/Privacy.h"
#include "shell/SettingsWindow.h"

#include "host/core/Analytics.h"
#include "host/core/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace NorvikEngine::Shell;
using NorvikEngine::Host::AnalyticsClient;
using NorvikEngine::Host::AnalyticsService;
using NorvikEngine::Host::OnlineServices;
using NorvikEngine::Host::Preferences;

namespace {

class PrivacyTest : public Testing::MenuTest {
protected:
    // The base set-up runs first because the scene and the helpers used below come from the base
    // class. Two buttons are named "Disable" and two "Privacy", so tests must reach them through
    // the panel pointers, not by node name.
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
        // Each call adds another node and leaves earlier ones in the scene, so a second call tests
        // a new start on top of the answer already stored.
        scene->CreateNode("Privacy")->AddComponent<Privacy>();
        // The checks rely on this frame having passed, since the component does its start-up work
        // in it.
        Frame();
    }
    bool Shown(NorvikEngine::Host::Behaviour* panel) const { return panel->node().activeSelf(); }

    DataCollectionPermissionPanel* consent = nullptr;
    DisableDataCollectionPanel* withdraw = nullptr;
    PrivacyPolicyPanel* policy = nullptr;
    SettingsWindow* settings = nullptr;
};

TEST_F(PrivacyTest, FirstStartAsksAndADeclineIsRemembered) {
    StartPrivacy();
    EXPECT_TRUE(Shown(consent));
    // The online services have already left their uninitialized state while the question is still
    // open; they do not wait for an answer.
    EXPECT_NE(OnlineServices::state(), OnlineServices::State::Uninitialized);
    Tap(consent->declineButton);
    EXPECT_FALSE(Shown(consent));
    // The default of -1 separates a stored refusal (0) from a missing key. With a default of 0 the
    // check would pass even if the decline had never been written.
    EXPECT_EQ(Preferences::GetInt(Privacy::kConsentKey, -1), 0);
    EXPECT_FALSE(AnalyticsService::isCollecting());
    EXPECT_FALSE(AnalyticsClient::isCollectionEnabled());

    StartPrivacy(); // the next garage visit does not ask again
    EXPECT_FALSE(Shown(consent));

    // The settings window offers to change the answer.
    settings->Show();
    NorvikEngine::Host::Button* button = settings->disableDataCollectionButton;
    ASSERT_TRUE(button->node().activeSelf());
    EXPECT_EQ(button->label, SettingsWindow::kAllowLabel);
    // After a refusal this one button leads to the consent panel; after an agreement the same
    // button leads to the withdrawal panel, as a later test shows.
    Tap(button);
    ASSERT_TRUE(Shown(consent));
    Tap(consent->agreeButton);
    EXPECT_TRUE(AnalyticsClient::isCollectionEnabled());
    // The label follows the new answer while the settings window stays open, with no second Show.
    EXPECT_EQ(button->label, SettingsWindow::kStopLabel);
}

// The policy is an extra layer: reading and closing it answers nothing, so the consent question
// has to stay active underneath.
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
    // Asserted rather than expected, because the taps below make sense only if the button now
    // offers to stop.
    ASSERT_EQ(settings->disableDataCollectionButton->label, SettingsWindow::kStopLabel);

    // Cancelling the withdrawal keeps everything, and the button.
    Tap(settings->disableDataCollectionButton);
    EXPECT_TRUE(Shown(withdraw));
    Tap(withdraw->cancelButton);
    EXPECT_EQ(settings->disableDataCollectionButton->label, SettingsWindow::kStopLabel);
    // Opening and cancelling the withdrawal must not count as a request. The zero here also gives
    // the later check for 1 its meaning: one confirmed withdrawal sends exactly one.
    EXPECT_EQ(AnalyticsService::deletionRequests(), 0);

    Tap(settings->disableDataCollectionButton);
    Tap(withdraw->disableButton);
    EXPECT_FALSE(Shown(withdraw));
    EXPECT_EQ(Preferences::GetInt(Privacy::kConsentKey), 0);
    EXPECT_EQ(AnalyticsService::deletionRequests(), 1);
    EXPECT_FALSE(AnalyticsService::isCollecting());
    EXPECT_FALSE(AnalyticsClient::isCollectionEnabled());
    EXPECT_EQ(settings->disableDataCollectionButton->label, SettingsWindow::kAllowLabel);

    StartPrivacy(); // withdrawn is an answer too: not asked again
    EXPECT_FALSE(Shown(consent));
}

// The answer is written straight to the preferences, so no tap takes part and the start alone has
// to switch collecting on.
TEST_F(PrivacyTest, WithConsentTheStartBeginsCollectingWithoutAsking) {
    Preferences::SetInt(Privacy::kConsentKey, 1);
    StartPrivacy();
    EXPECT_FALSE(Shown(consent));
    EXPECT_TRUE(AnalyticsService::isCollecting());
}

// Declining or withdrawing stops recording at once and deletes what both back ends collected,
// whatever the state of the preferences file was at the start.
TEST_F(PrivacyTest, NoAnswerButAgreementRecordsAndEveryRefusalDeletesWhatWasCollected) {
    // Offers one event to each back end. Whether it is kept depends on the consent state at that
    // moment, so the same call serves before, during and after an agreement.
    auto record = [] {
        AnalyticsService::RecordEvent("ResetCar");
        AnalyticsClient::LogEvent("custom_reset_car", "play_time", 1.0f);
    };
    // The damaged text holds a 1 for the consent key, but its braces are never closed. The start
    // must treat it as no answer and ask, not pick the 1 out of the broken text.
    const struct {
        const char* name;
        const char* preferences; ///< file contents at the start; nullptr: no file
        bool withdraw;           ///< through the settings window rather than the consent panel
    } cases[] = {
        {"missing preferences, decline", nullptr, false},
        {"damaged preferences, decline", "{\"int\": {\"DATA_COLLECTION_ENABLED\": 1", false},
        {"agreed earlier, withdraw",
         R"({"int": {"DATA_COLLECTION_ENABLED": 1, "DATA_COLLECTION_DECIDED": 1}})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Events a previous run collected with consent (the client log of 42 events and more).
        AnalyticsService::StartDataCollection();
        // Both back ends are switched on by hand so that there is something to delete; otherwise
        // the missing files at the end would prove nothing.
        AnalyticsClient::SetAnalyticsCollectionEnabled(true);
        record();
        // Removed for each case, so that the nullptr case really starts without a file left by the
        // set-up or the case before.
        std::filesystem::remove(Preferences::filePath());
        // The stream is a temporary, so it is flushed and closed at the end of its statement,
        // before the file is opened for reading below.
        if (c.preferences)
            std::ofstream(Preferences::filePath()) << c.preferences;
        // The order matters: the file contents first, then the analytics, then the component whose
        // start acts on the stored answer.
        Preferences::Open(data);
        NorvikEngine::Host::OpenAnalytics(data); // a new run
        StartPrivacy();
        record(); // nothing is recorded before an agreement
        if (!c.withdraw) {
            ASSERT_TRUE(Shown(consent));
            Tap(consent->declineButton);
        } else {
            EXPECT_FALSE(Shown(consent));
            settings->Show();
            Tap(settings->disableDataCollectionButton);
            Tap(withdraw->disableButton);
        }
        // Offered after the refusal and before the file checks, so a back end that still recorded
        // would bring its file back and fail them.
        record();
        EXPECT_FALSE(std::filesystem::exists(AnalyticsService::filePath()));
        EXPECT_FALSE(std::filesystem::exists(AnalyticsClient::filePath()));
        // Hidden again so that a case does not hand an open settings window to the next one.
        settings->node().SetActive(false);
    }
}

// The inner folder "x" matters: an empty directory could be removed by a plain remove call, a
// non-empty one cannot. Consent is stored first so that collecting is running when the deletion
// fails.
TEST_F(PrivacyTest, ADeletionThatFailsSaysSo) {
    Preferences::SetInt(Privacy::kConsentKey, 1);
    StartPrivacy();
    // A folder where the client's log should be cannot be removed as a file.
    std::filesystem::create_directories(AnalyticsClient::filePath() / "x");
    ::testing::internal::CaptureStderr();
    // Standard error is captured around this call alone, so the message checked below must come
    // from it.
    EXPECT_FALSE(Privacy::DisableDataCollection());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot delete the collected analytics '" + AnalyticsClient::filePath().string()),
              std::string::npos)
        << err;
    EXPECT_FALSE(AnalyticsClient::isCollectionEnabled()); // recording stopped all the same
}

} // namespace
