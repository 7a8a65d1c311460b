// What a player hears and sees of the car on a shipped track: a hard slide lays skid marks and
// plays the tyres' skid loop, and a wall hit plays a crash from the audio manager's pool. Fails
// when the track or the car prefab leaves a presentation component out, or when one is wired to
// nothing.
#include "norvik_fixtures/DrivingFixture.h"

#include "host/core/Failures.h"
#include "visuals/AudioManager.h"
#include "visuals/CarAudioController.h"
#include "visuals/Skidmarks.h"
#include "visuals/SkidmarksManager.h"
#include "visuals/WheelView.h"

namespace NorvikEngine::Shell::Testing {
namespace {

class PresentationDriveTest : public DrivingTest {};

TEST_F(PresentationDriveTest, SlideLaysMarksWithSkidSoundAndWallHitCrashes) {
    Open("proving_ground");
    auto* marks = Visuals::SkidmarksManager::instance();
    ASSERT_NE(marks, nullptr) << "the track has no skid-mark manager";
    ASSERT_FALSE(marks->skidmarks.empty());
    auto wheels = Host::SceneManager::FindObjectsOfType<Visuals::WheelView>();
    ASSERT_EQ(wheels.size(), 4u) << "one wheel view per wheel";
    auto* pool = Visuals::AudioManager::instance();
    ASSERT_NE(pool, nullptr) << "the track has no audio manager";
    ASSERT_FALSE(pool->audioSources.empty());
    auto* crash = body->node().GetComponent<Visuals::CarAudioController>();
    ASSERT_NE(crash, nullptr) << "the car has no crash audio";
    ASSERT_NE(crash->sound1, nullptr);

    // Full throttle and full lock: the tyres slide.
    bool skidHeard = false;
    for (int i = 0; i < 600 && !skidHeard; ++i) {
        Step(1.0f, 1.0f);
        for (auto* w : wheels)
            skidHeard |= w->audioSource && w->audioSource->isPlaying() && w->audioSource->volume > 0.0f;
    }
    EXPECT_TRUE(skidHeard) << "no skid sound during a full-lock slide";
    EXPECT_GT(marks->skidmarks[0]->numMarks, 0) << "no skid marks during a full-lock slide";

    // Straight at the proving ground's crash wall (x = 80, near face z = 39.5) from 40 m.
    body->node().GetComponent<Bridge::FObject>()->SetPosition({80.0f, 0.05f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
                                                              true);
    Drive(90, 0.0f, 0.0f);
    bool crashHeard = false;
    for (int i = 0; i < 900 && !crashHeard; ++i) {
        Step(Position().z < 36.0f ? 1.0f : 0.0f, 0.0f);
        crashHeard = !crash->processedAudioTasks.empty();
    }
    EXPECT_TRUE(crashHeard) << "no crash sound when hitting the wall";
    EXPECT_EQ(Host::Failures::count(), 0);
}

} // namespace
} // namespace NorvikEngine::Shell::Testing
