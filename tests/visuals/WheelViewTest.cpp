/*
 * Checks how a wheel turns slip into skid marks and a squeal. The fixture wires one Skidmarks
 * surface into a manager and wakes a wheel with a contact point and a clip. The tests then call
 * Step with a time step, slip velocity, hit point and body velocity, and read the smoothed slip,
 * the mark laid and the audio source. State carries over between Step calls, so their order within
 * a test matters.
 */
#include "PresentationTestSupport.h"

#include "visuals/Skidmarks.h"
#include "visuals/SkidmarksManager.h"
#include "visuals/WheelView.h"

#include <gtest/gtest.h>

using namespace NorvikEngine::Visuals;
using NorvikEngine::Host::Node;
using NorvikEngine::Host::Vector3;

namespace {

class WheelViewTest : public Testing::PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        auto* manager = scene->CreateNode("Skidmarks")->AddComponent<SkidmarksManager>();
        marks = scene->CreateNode("Ground0")->AddComponent<Skidmarks>();
        manager->skidmarks = {marks};
        // -1 means that no strip has been started on this ground yet.
        manager->skidmarksIndexes = {-1};
        Node* wheel = scene->CreateNode("Wheel");
        // The wheel stays inactive until its contact point and clip are set, so that it wakes with
        // both in place.
        wheel->SetActive(false);
        Node* point = wheel->CreateChild("Contact");
        // The height differs from that of kHit, which shows that a mark takes its y from the hit
        // and not from this node.
        point->SetLocalPosition({1.0f, 0.3f, 2.0f});
        view = wheel->AddComponent<WheelView>();
        view->wheelPoint = point;
        view->skidClip = Clip(2.0f, "skid");
        wheel->SetActive(true);
    }
    Skidmarks* marks = nullptr;
    WheelView* view = nullptr;
};

const Vector3 kHit{1.0f, 0.05f, 2.0f};
const Vector3 kFast{0.0f, 0.0f, 10.0f}; // body velocity, m/s

TEST_F(WheelViewTest, SkidSourceIsALoopingPositionalSourceOnTheContactPoint) {
    auto* source = view->wheelPoint->GetComponent<NorvikEngine::Host::AudioSource>();
    ASSERT_EQ(source, view->audioSource);
    EXPECT_TRUE(source->loop);
    EXPECT_FALSE(source->playOnAwake);
    EXPECT_EQ(source->minDistance, 5.0f);
    EXPECT_EQ(source->maxDistance, 30.0f);
    EXPECT_EQ(source->dopplerLevel, 0.5f);
    EXPECT_EQ(source->spatialBlend, 1.0f);
}

TEST_F(WheelViewTest, SlidingLaysMarksAndSquealsThenStopsInTheAir) {
    // Sideways slip 4 m/s, forward 2 m/s: the target is 3; with dt·5 ≥ 1 it is reached at once.
    view->Step(0.25f, {4.0f, 0.0f, -2.0f}, kHit, kFast);
    EXPECT_FLOAT_EQ(view->wheelSlipAmountSideways, 4.0f);
    EXPECT_FLOAT_EQ(view->wheelSlipAmountForward, -2.0f);
    EXPECT_FLOAT_EQ(view->totalSlip, 3.0f);
    EXPECT_EQ(view->lastSkidmark, 0);
    // At the contact point's x and z, the hit's height, a frame ahead along the motion.
    EXPECT_NEAR(marks->skidmarks[0].pos.x, 1.0f, 1e-6f);
    EXPECT_NEAR(marks->skidmarks[0].pos.y, 0.05f + 0.02f, 1e-6f);
    // The lead is 10 m/s · 0.25 s = 2.5 m.
    EXPECT_NEAR(marks->skidmarks[0].pos.z, 2.0f + 2.5f, 1e-6f);
    // Intensity is the smoothed slip over 5, here 0.6.
    EXPECT_FLOAT_EQ(marks->skidmarks[0].intensity, 3.0f / 5.0f);

    auto* source = view->audioSource;
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, view->skidClip);
    EXPECT_FLOAT_EQ(source->volume, 0.3f);
    EXPECT_FLOAT_EQ(source->pitch, 1.0f - 0.2f * 0.3f);

    // Small dt smooths: 3 + (0 - 3)·0.5 in the air (no hit point: both slip amounts are 0).
    view->Step(0.1f, {4.0f, 0.0f, -2.0f}, Vector3::zero(), kFast);
    EXPECT_FLOAT_EQ(view->wheelSlipAmountSideways, 0.0f);
    EXPECT_FLOAT_EQ(view->totalSlip, 1.5f);
    // 0.2·5 = 1 takes the slip all the way to zero. The last mark then returns to -1, so the next
    // contact starts a new strip instead of joining across the gap.
    view->Step(0.2f, {4.0f, 0.0f, -2.0f}, Vector3::zero(), kFast);
    EXPECT_FLOAT_EQ(view->totalSlip, 0.0f);
    EXPECT_EQ(view->lastSkidmark, -1);
    EXPECT_EQ(source->volume, 0.0f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(WheelViewTest, SlidingAtWalkingPaceIsSilentButStillMarks) {
    // The target is (2 + 0) / 2 = 1. dt·5 is 5 here, so the blend must be capped at 1 or the slip
    // would overshoot to 5.
    view->Step(1.0f, {2.0f, 0.0f, 0.0f}, kHit, {0.0f, 0.0f, 0.5f});
    EXPECT_FLOAT_EQ(view->totalSlip, 1.0f);
    EXPECT_TRUE(view->audioSource->isPlaying());
    // The low body speed mutes the source without stopping it, unlike in the air, where it stops.
    EXPECT_EQ(view->audioSource->volume, 0.0f);
    EXPECT_EQ(view->lastSkidmark, 0);
}

} // namespace
