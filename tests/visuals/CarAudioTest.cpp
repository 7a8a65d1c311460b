/*
 * Checks how crash sounds are chosen, placed and held back, using a small pool of audio sources.
 * The crash tests build the pool first, then hand hits to ProcessHits; a crash that plays takes a
 * source and leaves a task, which blocks hits on the same node or close by until it expires. The
 * speed passed in is stored for the next call, so a crash is judged by the speed before it. The
 * last test covers what Init gathers from a body.
 */
#include "PresentationTestSupport.h"

#include "visuals/AudioManager.h"
#include "visuals/CarAudioController.h"

#include "bridge/DrivetrainComponents.h"

#include "host/core/Preferences.h"

#include <gtest/gtest.h>

using namespace NorvikEngine::Visuals;
using NorvikEngine::Bridge::SbRaycastHit;
using NorvikEngine::Host::Node;
using NorvikEngine::Host::Vector3;

namespace {

SbRaycastHit Hit(int node, Vector3 position, float force, float avgSlip = 0.0f) {
    SbRaycastHit h{};
    h.Id = node;
    h.Position = position;
    h.Force = {0.0f, force, 0.0f};
    h.AvgSlip = avgSlip;
    return h;
}

class CarAudioTest : public Testing::PresentationTest {
protected:
    // The node stays inactive while the count and clip are set, because the manager builds its
    // pool from them on activation. Tests can use the sources right after this call, without
    // running a frame.
    void MakeManager(int sources) {
        Node* n = scene->CreateNode("AudioManager");
        n->SetActive(false);
        manager = n->AddComponent<AudioManager>();
        manager->audioSourcesCount = sources;
        manager->audioClip = Clip(1.0f);
        n->SetActive(true);
    }
    // Fills in by hand the tyre nodes and clip length that Init would collect. The manager is left
    // to the tests, which choose the pool size.
    void SetUp() override {
        PresentationTest::SetUp();
        car = scene->CreateNode("Car")->AddComponent<CarAudioController>();
        car->sound1 = Clip(2.0f, "crash");
        car->crashClipTime = 2.0f;
        car->tireNodes = {7, 8};
        car->lastVelocity = 100.0f; // moving fast in the previous frame
    }
    int Playing() const {
        int n = 0;
        for (auto* s : manager->audioSources)
            n += s->isPlaying() ? 1 : 0;
        return n;
    }
    AudioManager* manager = nullptr;
    CarAudioController* car = nullptr;
};

TEST_F(CarAudioTest, PoolIsPrimedPositionalAndAppliesTheStoredVolume) {
    NorvikEngine::Host::Preferences::SetFloat("SOUND_VOLUME_VALUE", 0.3f);
    MakeManager(3);
    ASSERT_EQ(manager->audioSources.size(), 3u);
    EXPECT_EQ(manager->node().GetChild(2)->name(), "AudioSource 2");
    for (auto* s : manager->audioSources) {
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->clip, manager->audioClip);
        EXPECT_EQ(s->spatialBlend, 1.0f);
        EXPECT_EQ(s->minDistance, 15.0f);
        EXPECT_EQ(s->maxDistance, 50.0f);
    }
    Frame();
    EXPECT_FLOAT_EQ(NorvikEngine::Host::AudioListener::volume(), 0.3f);
}

TEST_F(CarAudioTest, StrongestCountedHitPlaysFromItsOffsetAtItsPosition) {
    MakeManager(2);
    const std::vector<SbRaycastHit> hits{
        Hit(1, {0, 0, 0}, 5000.0f),          Hit(7, {5, 0, 0}, 90000.0f), // a tyre node: never a crash
        Hit(2, {10, 0, 0}, 10000.0f),                                     // the strongest that counts
        Hit(3, {20, 0, 0}, 60000.0f, 80.0f),                              // sliding: a scrape
        Hit(4, {30, 0, 0}, 2999.0f),
    };
    // The start offset must come from the stored speed of 100; the 42 passed in here would give
    // 0.895 s. A harder or faster crash starts nearer the beginning of the clip and so plays for
    // longer.
    car->ProcessHits(hits, 42.0f);
    ASSERT_EQ(car->processedAudioTasks.size(), 1u);
    EXPECT_EQ(car->processedAudioTasks[0].nodeId, 2);
    EXPECT_EQ(Playing(), 1);
    auto* source = manager->audioSources[0];
    EXPECT_EQ(source->clip, car->sound1);
    // t = (1 − 10000/20000 · 100/200) · 1 s
    EXPECT_FLOAT_EQ(source->time(), 0.75f);
    EXPECT_EQ(source->node().position(), (Vector3{10, 0, 0}));
    EXPECT_EQ(car->lastVelocity, 42.0f);
}

TEST_F(CarAudioTest, NearbyHitsWaitUntilThePlayingCrashExpires) {
    MakeManager(4);
    car->ProcessHits({Hit(1, {0, 0, 0}, 30000.0f)}, 100.0f); // t = 0: 2 s of clip remain
    ASSERT_EQ(car->processedAudioTasks.size(), 1u);
    // Three sources are still free, so it is the running task that blocks both hits: the first by
    // its node although it is 9 m away, the second by its distance of 0.5 m.
    car->ProcessHits({Hit(1, {9, 0, 0}, 30000.0f), Hit(2, {0.5f, 0, 0}, 30000.0f)}, 100.0f);
    EXPECT_EQ(car->processedAudioTasks.size(), 1u); // same node, then within 1 m
    // Five frames of 0.5 s make 2.5 s, longer than the 2 s clip.
    for (int i = 0; i < 5; ++i)
        Frame(0.5f);
    EXPECT_TRUE(car->processedAudioTasks.empty());
    EXPECT_EQ(Playing(), 0); // the crash ended with its clip
    car->ProcessHits({Hit(2, {0.5f, 0, 0}, 30000.0f)}, 100.0f);
    EXPECT_EQ(car->processedAudioTasks.size(), 1u);
}

TEST_F(CarAudioTest, NoCrashBelowTheSpeedGateOrWithEveryPooledSourceBusy) {
    MakeManager(1);
    car->lastVelocity = 2.0f; // not above minVelocity
    car->ProcessHits({Hit(1, {0, 0, 0}, 30000.0f)}, 50.0f);
    EXPECT_TRUE(car->processedAudioTasks.empty());
    EXPECT_EQ(car->lastVelocity, 50.0f); // the gate uses the previous frame's speed

    manager->audioSources[0]->Play(); // the only source is busy
    // A crash that finds no free source must leave no task behind, or it would hold back later
    // hits nearby without having been heard.
    car->ProcessHits({Hit(1, {0, 0, 0}, 30000.0f)}, 50.0f);
    EXPECT_TRUE(car->processedAudioTasks.empty());
}

TEST_F(CarAudioTest, InitCollectsEveryWheelsTreadNodesAndTheClipLength) {
    Node* body = scene->CreateNode("Body");
    body->SetActive(false);
    body->AddComponent<NorvikEngine::Bridge::SoftBodyComponent>();
    // The body is still inactive here, so the node lists are in place before anything wakes up.
    // Their nodes must be joined in child order.
    for (auto nodes : {std::vector<std::int32_t>{1, 2, 3}, std::vector<std::int32_t>{9, 10}})
        body->CreateChild("Wheel")->AddComponent<NorvikEngine::Bridge::WheelComponent>()->idx_tn = nodes;
    auto* audio = body->CreateChild("Audio")->AddComponent<CarAudioController>();
    audio->sound1 = Clip(1.5f, "crash");
    body->SetActive(true);
    audio->Init(nullptr);
    EXPECT_EQ(audio->tireNodes, (std::vector<std::int32_t>{1, 2, 3, 9, 10}));
    EXPECT_FLOAT_EQ(audio->crashClipTime, 1.5f);
    ASSERT_NE(audio->softBody, nullptr);
}

} // namespace
