// WheelView: the visible and audible side of one wheel of the player's car. From the wheel's slip
// (read back through the wheel adapter) it keeps a smoothed slip amount, lays skid marks while the
// tyre slides and plays a looping skid sound. Optional dust particles follow the contact point.
#pragma once

#include "bridge/DrivetrainComponents.h"
#include "bridge/SoftBodyComponent.h"

#include "host/components/Audio.h"
#include "host/components/Rendering.h"
#include "host/scene/Node.h"
#include "host/scene/Scene.h"

#include <memory>

namespace NorvikEngine::Visuals {

class WheelView : public Host::Behaviour {
public:
    static constexpr float MIN_SLIP = 0.5f;     ///< declared; not read
    static constexpr float MAX_SLIP = 5.0f;     ///< declared; not read
    static constexpr float kSlidingSlip = 0.5f; ///< total slip above which the tyre marks and squeals
    static constexpr float kMarkWidth = 0.25f;  ///< m

    Host::Node* wheelPoint = nullptr;                ///< at the tyre's contact area
    std::shared_ptr<Host::AudioClip> skidClip;       ///< looping skid sound
    std::shared_ptr<Host::Prefab> particlesTemplate; ///< dust
    Bridge::WheelComponent* wheelComponent = nullptr;
    Bridge::SoftBodyComponent* softBodyComponent = nullptr;
    float wheelSlipAmountForward = 0.0f;  ///< m/s
    float wheelSlipAmountSideways = 0.0f; ///< m/s
    float totalSlip = 0.0f;               ///< smoothed slip amount, m/s
    int lastSkidmark = -1;                ///< mark number of the strip's last mark; -1 outside a strip
    Host::AudioSource* audioSource = nullptr;
    /// Off while the instant replay drives the wheel: the slip and the sound follow the recorded
    /// frames, and the marks already on the ground are shown as they were.
    bool layMarks = true;
    Host::ParticleSystem* particleSystem = nullptr;

    /// One frame of `dt` seconds with the wheel's slip (m/s) and hit point (world, m) and the
    /// body's velocity (m/s): total slip, skid marks, audio, in that order.
    void Step(float dt, Host::Vector3 slip, Host::Vector3 hitPoint, Host::Vector3 bodyVelocity);

    void CreateParticles();
    void Particles();

protected:
    void Awake() override;
    void Update() override;

private:
    Host::Node* Point() const { return wheelPoint ? wheelPoint : &node(); }
    Host::Vector3 _hitPoint; ///< of the last frame, world, m
};

} // namespace NorvikEngine::Visuals
