/*
 * Tests the slow-motion button and the frame-rate counter. For the button, the engine's function
 * table is replaced by one that logs each time scale it receives; pointer events then drive the
 * button, and the tests compare the bridge's scale, the host's scale and the log. The table, the
 * scale and the log are shared by the whole process, so the fixture clears or restores them around
 * each test. The counter is fed frame times by hand and read through static getters.
 */
#include "MenuTestSupport.h"

#include "shell/FpsCounter.h"
#include "shell/TimeControl.h"

#include "bridge/EngineApi.h"
#include "bridge/FWorld.h"

#include "host/core/Time.h"
#include "host/scene/Scene.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace NorvikEngine::Shell;
using NorvikEngine::Bridge::EngineApi;
using NorvikEngine::Bridge::FWorld;
using NorvikEngine::Host::Color;

namespace {

// Records the time scales passed to the engine; every other export does nothing.
std::vector<float> g_scales;
// The lambdas capture nothing, which is why the log is a global rather than a fixture member. The
// returned table still has to be installed.
EngineApi RecordingApi() {
    EngineApi api{};
    api.RunTimer1 = [] {};
    api.RunTimer2 = [] {};
    api.ConvertValue = [](float) {};
    api.ConvertValue2 = [](float) {};
    api.StopTimer = [] {};
    api.SetValueS1 = [](float s) { g_scales.push_back(s); };
    api.SortData = [](std::int32_t, void*) {};
    return api;
}

class TimeControlTest : public Testing::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The log outlives a test, and the tests compare it as a whole, so old entries would fail
        // them.
        g_scales.clear();
        // Install hands back the table it replaced, which TearDown needs.
        previous = EngineApi::Install(RecordingApi());
        // Assigned directly, so the set-up adds no entry to the log.
        FWorld::currentTimeScale = 1.0f;
        button = Make<TimeControl>("SlowMotion");
        button->backgroundImage = button->node().AddComponent<NorvikEngine::Host::Image>();
        button->normalBackgroundColor = Color(0.2f, 0.2f, 0.2f, 1.0f);
        button->activeBackgroundColor = Color(1.0f, 0.6f, 0.0f, 1.0f);
        // Woken last, once the image and both colours are in place: the first test expects the
        // normal colour before any press.
        Wake(button);
    }
    void TearDown() override {
        // Normal speed is restored while the recording table is still installed, so the previous
        // table does not receive this call.
        FWorld::SetTimeScale(1.0f);
        EngineApi::Install(previous);
        MenuTest::TearDown();
    }
    void Press() {
        button->OnPointerDown({});
        button->OnPointerUp({});
    }
    EngineApi previous{};
    TimeControl* button = nullptr;
};

TEST_F(TimeControlTest, TwoPressesSwitchToSlowMotionAndBack) {
    EXPECT_EQ(button->backgroundImage->color, button->normalBackgroundColor);
    Press();
    EXPECT_EQ(FWorld::currentTimeScale, 0.1f);
    EXPECT_FLOAT_EQ(NorvikEngine::Host::Time::timeScale(), 0.1f);
    EXPECT_EQ(button->backgroundImage->color, button->activeBackgroundColor);
    Press();
    EXPECT_EQ(FWorld::currentTimeScale, 1.0f);
    EXPECT_EQ(button->backgroundImage->color, button->normalBackgroundColor);
    // trunc(33 · 0.1) = 3 and then 33 engine steps per frame.
    EXPECT_EQ(g_scales, (std::vector<float>{0.1f, 1.0f}));
}

// Leaving the track in slow motion must not carry a tenth of host time into the next scene,
// whose fresh engine runs at full speed.
TEST_F(TimeControlTest, LeavingTheTrackInSlowMotionRestoresNormalSpeed) {
    Press();
    ASSERT_FLOAT_EQ(NorvikEngine::Host::Time::timeScale(), 0.1f);
    NorvikEngine::Host::SceneManager::Destroy(&button->node());
    // The frame lets the destruction take effect before the scales are read.
    Frame();
    EXPECT_EQ(FWorld::currentTimeScale, 1.0f);
    EXPECT_FLOAT_EQ(NorvikEngine::Host::Time::timeScale(), 1.0f);
    EXPECT_EQ(g_scales, (std::vector<float>{0.1f, 1.0f}));
}

// The first pointer-down switches to slow motion but is too early to be logged. The second comes
// without a release, so it must neither toggle nor log. The full press then returns to normal
// speed and leaves one event per back end, holding the state before it: slow motion on, mode 1.
TEST_F(TimeControlTest, HoldingTogglesOnceAndAnalyticsDescribeTheStateBeforeThePress) {
    button->OnPointerDown({}); // before the online services are up: no events
    EnableAnalytics();
    button->OnPointerDown({}); // still held
    EXPECT_EQ(FWorld::currentTimeScale, 0.1f);
    button->OnPointerUp({});
    Press();
    EXPECT_EQ(FWorld::currentTimeScale, 1.0f);

    auto host = HostEvents();
    ASSERT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0]["event"], "TimeControl");
    EXPECT_EQ(host[0]["params"]["slowTimeActive"], true);
    auto client = ClientEvents();
    ASSERT_EQ(client.size(), 1u);
    EXPECT_EQ(client[0]["event"], "custom_time_control");
    EXPECT_EQ(client[0]["params"]["mode"], 1);
}

class FpsCounterTest : public Testing::MenuTest {};

TEST_F(FpsCounterTest, SamplesOncePerSecondAndResetKeepsTheMaximum) {
    auto* fps = scene->CreateNode("Fps")->AddComponent<FpsCounter>();
    // With no samples the minimum is the largest float, so the first sample is bound to replace
    // it.
    EXPECT_EQ(FpsCounter::GetMinFPS(), std::numeric_limits<float>::max());
    EXPECT_EQ(FpsCounter::GetAverageFPS(), 0.0f);

    // The first 89 ticks add up to 0.99 s, just short of a sample. The last brings the total to
    // 1.5 s, so 90 frames / 1.5 s = 60.
    for (int i = 0; i < 90; ++i) // 1.5 s in 90 frames, sampled at the last
        fps->Tick(i < 89 ? 0.99f / 89.0f : 0.51f);
    EXPECT_FLOAT_EQ(FpsCounter::GetAverageFPS(), 60.0f);
    // The extra microsecond per frame pushes the sum past one second despite rounding; the
    // resulting 29.999 stays within the tolerance.
    for (int i = 0; i < 30; ++i)
        fps->Tick(1.0f / 30.0f + 1e-6f);
    EXPECT_NEAR(FpsCounter::GetMinFPS(), 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(FpsCounter::GetMaxFPS(), 60.0f);
    // The average is taken over samples: (60 + 30) / 2 = 45. Dividing 120 frames by 2.5 s would
    // give 48.
    EXPECT_NEAR(FpsCounter::GetAverageFPS(), 45.0f, 1e-3f);

    FpsCounter::ResetTimers();
    EXPECT_EQ(FpsCounter::GetAverageFPS(), 0.0f);
    EXPECT_EQ(FpsCounter::GetMinFPS(), std::numeric_limits<float>::max());
    EXPECT_FLOAT_EQ(FpsCounter::GetMaxFPS(), 60.0f);
}

TEST_F(FpsCounterTest, DelayedResetDropsTheLoadingFrames) {
    auto* fps = scene->CreateNode("Fps")->AddComponent<FpsCounter>();
    for (int i = 0; i < 10; ++i)
        fps->Tick(0.11f); // a slow load: one sample of ~9 fps
    ASSERT_EQ(fps->sampleCount, 1);
    FpsCounter::ResetTimersAfterTime(1.0f);
    // Half the delay has passed, so the sample must survive; the next frame brings the total to
    // 1.1 s and the reset is due.
    Frame(0.5f);
    EXPECT_EQ(fps->sampleCount, 1);
    Frame(0.6f);
    EXPECT_EQ(fps->sampleCount, 0);
    EXPECT_EQ(FpsCounter::GetMinFPS(), std::numeric_limits<float>::max());
}

} // namespace
