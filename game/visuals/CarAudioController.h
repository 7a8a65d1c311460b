// CarAudioController: the crash sounds of one car. Every frame after the engine update it walks the
// soft body's contact hits and plays a crash sound from the AudioManager's pool at the strongest
// new impact, starting nearer the beginning of the clip the harder and faster the hit.
// Depends on the soft-body adapter (hits, speed) and the wheel adapters (tyre nodes never crash).
#pragma once

#include "bridge/FComponent.h"
#include "bridge/SoftBodyComponent.h"

#include "host/components/Audio.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace NorvikEngine::Visuals {

/// A crash sound now playing.
struct AudioTask {
    std::int32_t nodeId = -1; ///< node index of the hit
    Host::Vector3 position;   ///< world, m
    Host::Vector3 Force;      ///< contact force of the hit, N
    std::uint64_t serial = 0; ///< identifies the task for its removal
};

class CarAudioController : public Bridge::FComponent {
public:
    float minVelocity = 2.0f;                ///< body speed below which nothing crashes, m/s
    float maxVelocity = 200.0f;              ///< body speed of the loudest crash, m/s
    float minForce = 3000.0f;                ///< weakest hit that sounds, N
    float maxForce = 20000.0f;               ///< hit of the loudest crash, N
    float maxSlip = 50.0f;                   ///< hits sliding faster than this are scrapes, not crashes, m/s
    float minDistance = 1.0f;                ///< a new crash this close to a playing one is ignored, m
    float timeClip = 1.0f;                   ///< start-offset range into the clip, s
    std::shared_ptr<Host::AudioClip> sound1; ///< the crash clip
    std::vector<float> crashForceCurve;      ///< authored; not read

    Bridge::SoftBodyComponent* softBody = nullptr;
    std::vector<std::int32_t> tireNodes; ///< tread nodes of all wheels
    std::vector<AudioTask> processedAudioTasks;
    float lastVelocity = 0.0f;  ///< body speed of the previous frame, m/s
    float crashClipTime = 0.0f; ///< length of sound1, s

    /// The crash check of one frame over `hits`, then lastVelocity = `currentSpeed` (m/s).
    void ProcessHits(const std::vector<Bridge::SbRaycastHit>& hits, float currentSpeed);
    /// The hit that would sound this frame, if any (step 1 of the check, without the speed gate).
    std::optional<Bridge::SbRaycastHit> FindCrash(const std::vector<Bridge::SbRaycastHit>& hits) const;
    /// Offset into the clip where a crash of this force (N) starts, s.
    float StartOffset(float force) const;

protected:
    void OnInit(Bridge::FObject* object) override;
    void OnTick(float dt) override;

private:
    void Play(const Bridge::SbRaycastHit& hit);
    bool IsTireNode(std::int32_t node) const;

    std::vector<Bridge::SbRaycastHit> _frameHits; ///< reused each frame
    std::uint64_t _nextSerial = 1;
};

} // namespace NorvikEngine::Visuals
