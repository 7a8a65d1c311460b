#include "visuals/CarAudioController.h"

#include "visuals/AudioManager.h"

#include "bridge/DrivetrainComponents.h"
#include "bridge/FObject.h"

#include <algorithm>

namespace NorvikEngine::Visuals {

using Bridge::SbRaycastHit;
using Host::Mathf::Clamp;

void CarAudioController::OnInit(Bridge::FObject* object) {
    softBody = node().GetComponentInParent<Bridge::SoftBodyComponent>();
    if (!softBody && object)
        softBody = object->node().GetComponentInChildren<Bridge::SoftBodyComponent>();
    tireNodes.clear();
    if (softBody)
        for (auto* wheel : softBody->node().GetComponentsInChildren<Bridge::WheelComponent>())
            tireNodes.insert(tireNodes.end(), wheel->idx_tn.begin(), wheel->idx_tn.end());
    crashClipTime = sound1 ? sound1->length() : 0.0f;
}

void CarAudioController::OnTick(float) {
    if (!softBody)
        return;
    _frameHits.clear();
    softBody->CheckPhysicsHits([this](const SbRaycastHit& h) { _frameHits.push_back(h); });
    ProcessHits(_frameHits, softBody->GetSpeed());
}

bool CarAudioController::IsTireNode(std::int32_t nodeIndex) const {
    return std::find(tireNodes.begin(), tireNodes.end(), nodeIndex) != tireNodes.end();
}

std::optional<SbRaycastHit> CarAudioController::FindCrash(const std::vector<SbRaycastHit>& hits) const {
    std::optional<SbRaycastHit> best;
    float bestForce = 0.0f;
    for (const SbRaycastHit& hit : hits) {
        const float force = hit.Force.magnitude();
        if (force <= minForce || hit.AvgSlip >= maxSlip || IsTireNode(hit.Id))
            continue;
        // One sound per spot: a hit on a node or near a place that is already sounding is the
        // same crash still ringing.
        const bool nearPlaying =
            std::any_of(processedAudioTasks.begin(), processedAudioTasks.end(), [&](const AudioTask& task) {
                return task.nodeId == hit.Id ||
                       Host::Vector3::Distance(task.position, hit.Position) < minDistance;
            });
        if (nearPlaying)
            continue;
        if (!best || force > bestForce) {
            best = hit;
            bestForce = force;
        }
    }
    return best;
}

float CarAudioController::StartOffset(float force) const {
    const float f = maxForce > 0.0f ? Clamp(force / maxForce, 0.0f, 1.0f) : 1.0f;
    const float v = maxVelocity > 0.0f ? Clamp(lastVelocity / maxVelocity, 0.0f, 1.0f) : 1.0f;
    return (1.0f - f * v) * timeClip;
}

void CarAudioController::ProcessHits(const std::vector<SbRaycastHit>& hits, float currentSpeed) {
    if (lastVelocity > minVelocity)
        if (auto crash = FindCrash(hits))
            Play(*crash);
    lastVelocity = currentSpeed;
}

void CarAudioController::Play(const SbRaycastHit& hit) {
    AudioManager* manager = AudioManager::instance();
    Host::AudioSource* source = manager ? manager->GetAvailableSource() : nullptr;
    if (!source)
        return; // every pooled source is busy: this crash stays silent
    const float t = StartOffset(hit.Force.magnitude());
    const float remaining = std::max(0.0f, crashClipTime - t); // s of clip left to play
    source->clip = sound1;
    source->SetTime(t);
    // The crash plays at once from t and ends with the clip; its end is scheduled on the audio
    // clock relative to now (an absolute time would already lie in the past).
    source->SetScheduledEndTime(Host::AudioSystem::dspTime() + remaining);
    source->node().SetPosition(hit.Position);
    source->Play();

    AudioTask task;
    task.nodeId = hit.Id;
    task.position = hit.Position;
    task.Force = hit.Force;
    task.serial = _nextSerial++;
    processedAudioTasks.push_back(task);
    Invoke(
        [this, serial = task.serial] {
            std::erase_if(processedAudioTasks, [serial](const AudioTask& a) { return a.serial == serial; });
        },
        remaining);
}

} // namespace NorvikEngine::Visuals
