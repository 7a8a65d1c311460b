/*
 * Condenses a wheel's slip into one smoothed value, totalSlip, and compares it with kSlidingSlip
 * to switch the marks, the skid sound and the particles together. Update reads the wheel and body
 * and passes plain values to Step, which also stores the hit point that Particles uses for its
 * ground height. Particles has no effect until CreateParticles has found a particle system.
 */
#include "visuals/WheelView.h"

#include "visuals/SkidmarksManager.h"

#include "host/core/Time.h"

#include <cmath>

namespace NorvikEngine::Visuals {

using Host::Vector3;
using Host::Mathf::Clamp;

void WheelView::Awake() {
    wheelComponent = node().GetComponent<Bridge::WheelComponent>();
    softBodyComponent = node().GetComponentInParent<Bridge::SoftBodyComponent>();
    audioSource = Point()->AddComponent<Host::AudioSource>();
    audioSource->playOnAwake = false;
    // Looped so the sound lasts as long as the slide; Step starts and stops it.
    audioSource->loop = true;
    audioSource->minDistance = 5.0f;
    audioSource->maxDistance = 30.0f;
    audioSource->dopplerLevel = 0.5f;
    audioSource->spatialBlend = 1.0f;
}

void WheelView::Update() {
    if (!wheelComponent)
        return;
    const Vector3 velocity = softBodyComponent ? softBodyComponent->GetVelocity() : Vector3::zero();
    Step(Host::Time::deltaTime(), wheelComponent->Slip(), wheelComponent->HitPoint(), velocity);
}

void WheelView::Step(float dt, Vector3 slip, Vector3 hitPoint, Vector3 bodyVelocity) {
    _hitPoint = hitPoint;
    // A wheel in the air reports no hit point: its slip fades out and the marks stop.
    if (hitPoint.sqrMagnitude() < 1e-10f) {
        wheelSlipAmountForward = 0.0f;
        wheelSlipAmountSideways = 0.0f;
    } else {
        wheelSlipAmountForward = slip.z;
        wheelSlipAmountSideways = slip.x;
    }
    // Mean of the two magnitudes, so opposite signs cannot cancel: slips of -4 and 2 give 3.
    const float target = (std::fabs(wheelSlipAmountSideways) + std::fabs(wheelSlipAmountForward)) * 0.5f;
    // At dt 0.02 s this moves a tenth of the way, which keeps a brief spike or a short hop from
    // toggling the effects.
    totalSlip += (target - totalSlip) * Clamp(dt * 5.0f, 0.0f, 1.0f);

    const bool sliding = totalSlip > kSlidingSlip;
    if (sliding && layMarks) {
        const Vector3 wp = Point()->position();
        // Laid a frame ahead along the body's motion so the strip keeps up with the tyre.
        const Vector3 p = Vector3(wp.x, hitPoint.y, wp.z) + bodyVelocity * dt;
        // The returned number goes back in next frame and chains the marks; a -1 makes the next
        // one start a strip.
        lastSkidmark =
            SkidmarksManager::AddSkidMark(p, Vector3::up(), totalSlip / 5.0f, kMarkWidth, lastSkidmark, 0);
    } else if (!sliding) {
        // Ends the strip, so the next slide is not joined to this one across the gap.
        lastSkidmark = -1;
    }

    if (!audioSource)
        return;
    if (sliding) {
        if (audioSource->clip != skidClip)
            audioSource->clip = skidClip;
        // Play is called only when silent, so a running loop is not restarted every frame.
        if (!audioSource->isPlaying())
            audioSource->Play();
        // At 1 m/s or less the loop is muted but keeps running, ready to be heard again once the
        // body moves faster.
        if (bodyVelocity.magnitude() <= 1.0f) {
            audioSource->volume = 0.0f;
        } else {
            // A totalSlip of 4 gives volume 0.4 and pitch 0.92; full volume comes at 10, with
            // pitch 0.8.
            audioSource->volume = Clamp(totalSlip / 5.0f * 0.5f, 0.0f, 1.0f);
            audioSource->pitch = 1.0f - 0.2f * Clamp(audioSource->volume, 0.0f, 1.0f);
        }
    } else {
        audioSource->volume = 0.0f;
        if (audioSource->volume <= 0.05f && audioSource->isPlaying())
            audioSource->Stop();
    }
}

void WheelView::CreateParticles() {
    if (!particlesTemplate)
        return;
    Host::Node* n = Host::SceneManager::Instantiate(*particlesTemplate, Point()->position(),
                                                    Host::Quaternion::identity(), &node());
    particleSystem = n->GetComponentInChildren<Host::ParticleSystem>(true);
    // Starts switched off; Particles turns emission on once the wheel slides.
    if (particleSystem)
        particleSystem->emissionEnabled = false;
}

void WheelView::Particles() {
    if (!particleSystem)
        return;
    particleSystem->emissionEnabled = totalSlip > kSlidingSlip;
    const Vector3 wp = Point()->position();
    // Placed under the wheel at the height of the last hit point, raised 5 cm along the node's up
    // axis.
    particleSystem->node().SetPosition(Vector3(wp.x, _hitPoint.y, wp.z) + node().up() * 0.05f);
}

} // namespace NorvikEngine::Visuals
