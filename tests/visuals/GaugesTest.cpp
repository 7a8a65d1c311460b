/*
 * Checks the gauge, the speed readout and the gear icons by setting inputs and reading back the
 * component fields. Two tests call the static formatting helpers directly. The fixture tests build
 * a headless scene, run one frame so that Start has happened, then call UpdateNeedle or Step by
 * hand, so each smoothing step has an exact expected value.
 */
#include "PresentationTestSupport.h"

#include "visuals/AnalogGauge.h"
#include "visuals/SpeedometerController.h"

#include "bridge/CarInputs.h"

#include <gtest/gtest.h>

using namespace NorvikEngine::Visuals;
using NorvikEngine::Bridge::CarStatistics;
using NorvikEngine::Host::Node;

namespace {

class GaugesTest : public Testing::PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // These statics outlive a test, so they are zeroed before the gauge's first frame.
        CarStatistics::RPM = 0.0f;
        CarStatistics::Speed = 0.0f;
        CarStatistics::CurrentGear = 0;
        Node* g = scene->CreateNode("Rev");
        needle = g->CreateChild("Needle");
        gauge = g->AddComponent<AnalogGauge>();
        gauge->maxValue = 8000.0f;
        Frame(); // Start: the needle rests at startAngle
    }
    AnalogGauge* gauge = nullptr;
    Node* needle = nullptr;
};

TEST(SpeedText, TruncatesAndZeroPads) {
    const std::pair<int, const char*> cases[] = {
        {0, "000"}, {7, "007"}, {42, "042"}, {123, "123"}, {1234, "1234"}};
    for (auto [kmh, text] : cases)
        EXPECT_EQ(SpeedometerController::FormatSpeed(kmh), text);
}

TEST(GearIcons, ReverseNeutralForwardAndBeyondTheList) {
    // Seven icons: reverse, neutral, five gears.
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 1}, {1, 2}, {5, 6}, {6, 6}, {9, 6}};
    // The index is gear + 1, held at the last icon: gear 5 gives 6, and gear 9 would give 10 but
    // stays at 6.
    for (auto [gear, icon] : cases)
        EXPECT_EQ(SpeedometerController::GearIconIndex(gear, 7), icon) << gear;
    // An empty icon list has no valid index, which -1 reports.
    EXPECT_EQ(SpeedometerController::GearIconIndex(1, 0), -1);
}

TEST_F(GaugesTest, NeedleSmoothingLocksAndValueClamp) {
    EXPECT_EQ(gauge->_angle, 574.0f);
    gauge->SetValue(-5.0f);
    EXPECT_EQ(gauge->Value(), 0.0f);
    gauge->SetValue(9000.0f);
    EXPECT_EQ(gauge->Value(), 8000.0f);

    gauge->SetValue(4000.0f); // half-way: 574 + 0.5·(330 − 574) = 452
    gauge->needleSmoothing = 0.0f;
    gauge->UpdateNeedle();
    EXPECT_FLOAT_EQ(gauge->_angle, 452.0f);
    EXPECT_FLOAT_EQ(gauge->_percent, 0.5f);
    // The node's angle is read back within one turn, so 452 appears as 92 degrees.
    EXPECT_NEAR(needle->localEulerAngles().z, 452.0f - 360.0f, 1e-3f);

    gauge->SetValue(8000.0f);
    gauge->needleSmoothing = 1.0f; // frozen
    gauge->UpdateNeedle();
    EXPECT_FLOAT_EQ(gauge->_angle, 452.0f);
    // Half the remaining way is covered: 452 + 0.5·(330 − 452) = 391, while _prevAngle keeps the
    // 452 from before the update.
    gauge->needleSmoothing = 0.5f;
    gauge->UpdateNeedle();
    EXPECT_FLOAT_EQ(gauge->_angle, 391.0f);
    EXPECT_FLOAT_EQ(gauge->_prevAngle, 452.0f);

    gauge->lockAtEnd = gauge->lockAtStart = true; // start wins
    gauge->UpdateNeedle();
    EXPECT_FLOAT_EQ(gauge->_angle, 574.0f);
}

TEST_F(GaugesTest, SpeedometerSmoothsAndShowsTheGear) {
    Node* n = scene->CreateNode("Speedometer");
    auto* icon = n->CreateChild("Gear")->AddComponent<NorvikEngine::Host::Image>();
    auto* text = n->CreateChild("Speed")->AddComponent<NorvikEngine::Host::Text>();
    auto* s = n->AddComponent<SpeedometerController>();
    // The references and icons must be in place before Frame, because Start already writes the
    // neutral icon.
    s->rpmGauge = gauge;
    s->gearIcon = icon;
    s->speedText = text;
    for (int i = 0; i < 7; ++i)
        s->gearImages.push_back(
            std::make_shared<NorvikEngine::Host::Texture>("gear", 1, 1, std::vector<std::uint8_t>(4, 0)));
    Frame(); // Start shows neutral
    EXPECT_EQ(icon->sprite, s->gearImages[1]);

    // Speed is in m/s. 7.9 km/h must read 007, which rounding would turn into 008.
    CarStatistics::Speed = 7.9f / 3.6f;
    CarStatistics::RPM = 12000.0f;
    CarStatistics::CurrentGear = 6;
    s->Step(1.0f); // dt·damping ≥ 1: straight to the targets
    EXPECT_EQ(text->text, "007");
    // The smoothed rpm is not limited here; the gauge clamps it to its own maxValue.
    EXPECT_FLOAT_EQ(s->lastRpm, 12000.0f);
    EXPECT_EQ(gauge->Value(), 8000.0f);
    EXPECT_EQ(icon->sprite, s->gearImages[6]);
    EXPECT_EQ(s->lastGear, 6);

    CarStatistics::RPM = 0.0f;
    // 12000 + (0 − 12000)·0.05·10 = 6000.
    s->Step(0.05f); // half-way at 10/s
    EXPECT_FLOAT_EQ(s->lastRpm, 6000.0f);
}

} // namespace
