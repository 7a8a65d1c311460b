/*
 * Collects a car's readings from its bridge components and passes them to a tracker, which turns
 * them into a sample. Find walks the object's component list once and keeps plain pointers, so the
 * object and its components must outlive the probe. Sampling first drops the tracker's memory if
 * the car has been restored, then reads the components again.
 */
#include "telemetry/CarProbe.h"

#include "bridge/DrivetrainComponents.h"
#include "bridge/FObject.h"
#include "bridge/SoftBodyComponent.h"

#include <algorithm>
#include <cmath>

namespace NorvikEngine::Telemetry {

std::unique_ptr<CarProbe> CarProbe::Find(const Bridge::FObject& object) {
    std::unique_ptr<CarProbe> p(new CarProbe);
    p->object_ = &object;
    // Remembering the count now means that restores from before the probe existed do not trigger a
    // clear.
    p->restores_ = object.restoreCount();
    std::vector<const Bridge::DifferentialComponent*> differentials;
    // The first body, engine, steering and ESC found are kept and later ones ignored, while wheels
    // are all collected in list order.
    for (const Bridge::FComponent* c : object._components) {
        if (auto* b = dynamic_cast<const Bridge::SoftBodyComponent*>(c); b && !p->body_)
            p->body_ = b;
        else if (auto* e = dynamic_cast<const Bridge::EngineComponent*>(c); e && !p->engine_)
            p->engine_ = e;
        else if (auto* s = dynamic_cast<const Bridge::SteeringComponent*>(c); s && !p->steering_)
            p->steering_ = s;
        else if (auto* esc = dynamic_cast<const Bridge::ESCComponent*>(c); esc && !p->esc_)
            p->esc_ = esc;
        else if (auto* w = dynamic_cast<const Bridge::WheelComponent*>(c))
            p->wheels_.push_back(w);
    }
    // Body and engine are required, since Read uses them unchecked. Steering and ESC may be
    // missing.
    if (!p->body_ || !p->engine_)
        return nullptr;
    p->wheelReadings_.resize(p->wheels_.size());
    for (std::size_t i = 0; i < p->wheels_.size(); ++i) {
        const Bridge::WheelComponent& w = *p->wheels_[i];
        WheelReadings& r = p->wheelReadings_[i];
        // Hub nodes and the brake flag are copied only here, so later changes to them on the wheel
        // go unseen.
        r.hubA = w.n3;
        r.hubB = w.n4;
        r.braked = w.brakeType != 0;
    }
    return p;
}

std::unique_ptr<CarProbe> CarProbe::Find(const Bridge::SoftBodyComponent& body) {
    return body.obj ? Find(*body.obj) : nullptr;
}

float CarProbe::SimulatedFrameTime(float timeScale) {
    // The engine runs trunc(33 × scale) steps of 0.0005 s per frame.
    return std::trunc(33.0f * timeScale) * 0.0005f;
}

CarReadings CarProbe::Read() {
    CarReadings r;
    r.nodes = body_->PublishedPositions();
    r.rest = body_->GetMeshNodes();
    r.axis = body_->Axis();
    r.velocity = body_->PublishedVelocity();
    r.rpm = engine_->GetCurrentRPM();
    r.clutchTorque = engine_->GetCurrentTorque();
    r.gear = engine_->GetGearIndex();
    r.throttle = engine_->AppliedThrottle();
    r.brake = engine_->AppliedBrake();
    r.steering = steering_ ? steering_->AppliedSteering() : 0.0f;
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        const Bridge::WheelComponent& w = *wheels_[i];
        WheelReadings& wr = wheelReadings_[i];
        wr.treadSpeed = w.TreadSpeed();
        wr.appliedTorque = w.AppliedTorque();
        const Host::Vector3 slip = w.Slip(), force = w.Force(), hit = w.HitPoint();
        wr.slip = {slip.x, slip.y, slip.z};
        wr.force = {force.x, force.y, force.z};
        wr.hitPoint = {hit.x, hit.y, hit.z};
    }
    r.wheels = wheelReadings_;
    if (esc_) {
        r.hasEsc = true;
        r.tcEnabled = esc_->TCEnabled;
        r.absEnabled = esc_->ABSEnabled;
        r.escForwardSpeed = esc_->ForwardSpeed();
        // Converts km/h to m/s with a floor of 0.5: 18 becomes 5, while 1 would be 0.28 and is
        // raised to 0.5.
        r.absMinSpeed = std::max(esc_->abMinSpeed / 3.6f, 0.5f);
    }
    return r;
}

void CarProbe::ForgetBodyBeforeRestore() {
    // A restored car is undented and may stand where it stood: neither its dents nor its path
    // from before carry over (a reset on the spot moves it too little to read as a jump).
    if (object_->restoreCount() == restores_)
        return;
    // Several restores between two samples cause just one clear.
    restores_ = object_->restoreCount();
    tracker_.Clear();
}

void CarProbe::Sample(float simulatedDt, CarSample& sample) {
    // Must precede the update, or the first sample after a restore would be measured against the
    // old body.
    ForgetBodyBeforeRestore();
    tracker_.Update(Read(), simulatedDt, sample);
}

CarSample CarProbe::Sample(float simulatedDt) {
    ForgetBodyBeforeRestore();
    return tracker_.Update(Read(), simulatedDt);
}

} // namespace NorvikEngine::Telemetry
