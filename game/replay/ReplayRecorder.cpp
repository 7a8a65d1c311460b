/*
 * Samples every car at the end of a frame into the newest slot of a ReplayRing, and turns a stored
 * car back into a telemetry sample. RecordFrame pushes the frame first, then a visitor called for
 * each car compares the car with the ring's layout and fills its records through FillCar and
 * FillHits. If the cars or mark meshes differ from what the ring was sized for, the ring is
 * configured anew from the layouts just seen, which drops its history.
 */
#include "replay/ReplayRecorder.h"

#include "visuals/SkidmarksManager.h"

#include "bridge/DrivetrainComponents.h"
#include "bridge/FObject.h"
#include "bridge/SoftBodyComponent.h"

#include "host/core/Time.h"

#include <algorithm>

namespace NorvikEngine::Replay {

namespace {

norvik_float3 F3(Host::Vector3 v) {
    return {v.x, v.y, v.z};
}

// Without a manager there are no meshes. The cap of 16 equals ReplayLimits::kMaxMarkMeshes, so a
// saved ring does not exceed what ParseReplay accepts.
std::uint32_t MarkMeshes() {
    const auto* manager = Visuals::SkidmarksManager::instance();
    return manager ? static_cast<std::uint32_t>(std::min<std::size_t>(manager->skidmarks.size(), 16)) : 0;
}

// ToSample reverses this copy, so a figure added here must be added there too. Wheels and hits are
// filled separately.
void FillCar(CarRecord& r, const Telemetry::CarSample& s) {
    r.position = F3(s.position);
    r.rotation = {s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w};
    r.velocity = F3(s.velocity);
    r.speedKmh = s.speedKmh;
    r.forwardKmh = s.forwardKmh;
    r.yaw = s.yaw;
    r.pitch = s.pitch;
    r.roll = s.roll;
    r.upY = s.upY;
    r.lateralG = s.lateralG;
    r.longitudinalG = s.longitudinalG;
    r.rpm = s.rpm;
    r.clutchTorque = s.clutchTorque;
    r.throttle = s.throttle;
    r.brake = s.brake;
    r.steering = s.steering;
    r.deformation = s.deformation;
    r.gear = s.gear;
    r.tractionControl = s.tractionControlActive ? 1 : 0;
    r.antiLock = s.antiLockActive ? 1 : 0;
    r.finite = s.finite ? 1 : 0;
}

/// Keeps the strongest hits of the frame, strongest first, in the record's fixed array.
void FillHits(CarRecord& r, const Bridge::SoftBodyComponent& body, std::uint32_t nodeCount) {
    // Strengths are kept beside the record, at matching indices, because the record has no field
    // for them.
    struct Hits {
        CarRecord& record;
        std::uint32_t nodeCount;
        float strength[CarRecord::kHits] = {};
    } hits{r, nodeCount};
    // The slot may still hold an older frame's hits. Only the count is reset, so readers must stop
    // at hitCount.
    r.hitCount = 0;
    // One captured pointer: the callback fits in std::function's own storage (no allocation).
    body.CheckPhysicsHits([h = &hits](const Bridge::SbRaycastHit& hit) {
        CarRecord& rec = h->record;
        // A hit on a node outside the car's published nodes is skipped; CheckCar would refuse a
        // whole file over one.
        if (hit.Id < 0 || static_cast<std::uint32_t>(hit.Id) >= h->nodeCount)
            return;
        // The squared length sorts the same way as the length and saves a square root.
        const float f = hit.Force.sqrMagnitude();
        int at = rec.hitCount;
        // Finds the place by walking up from the weakest. With strengths 9, 4, 1 and a new 5, `at`
        // goes 3, 2, 1; the shift below moves 4 and 1 down, giving 9, 5, 4, 1. Equal strengths
        // keep their order of arrival.
        while (at > 0 && h->strength[at - 1] < f)
            --at;
        // The array is full and the new hit is no stronger than the weakest one kept.
        if (at >= CarRecord::kHits)
            return;
        // With a full array the shift starts at the last entry, which overwrites the weakest hit.
        const int last = std::min<int>(rec.hitCount, CarRecord::kHits - 1);
        for (int k = last; k > at; --k) {
            rec.hits[k] = rec.hits[k - 1];
            h->strength[k] = h->strength[k - 1];
        }
        rec.hits[at] = HitRecord{hit.Id, F3(hit.Position), F3(hit.Force), hit.AvgSlip};
        h->strength[at] = f;
        rec.hitCount = static_cast<std::uint8_t>(std::min<int>(rec.hitCount + 1, CarRecord::kHits));
    });
}

} // namespace

bool ReplayRecorder::RecordFrame(ReplayRing& ring) {
    const std::uint32_t markMeshes = MarkMeshes();
    FrameRecord frame;
    frame.frame = Host::Time::frameCount();
    frame.time = Host::Time::time();
    frame.unscaledDt = Host::Time::unscaledDeltaTime();
    frame.timeScale = Host::Time::timeScale();
    // A mismatch found here already rules out storing the frame, but the cars are still visited to
    // collect their layouts.
    bool fits = ring.configured() && ring.markMeshes() == markMeshes;
    if (fits)
        ring.Push(frame);
    struct Frame {
        ReplayRing& ring;
        std::vector<CarLayout>& seen;
        int slot;
        // `slot` is the frame just pushed. It is used only while `fits` holds, so its value does
        // not matter for a ring that is not configured.
        bool fits;
    } f{ring, seen_, ring.size() - 1, fits};
    f.seen.clear();
    // One captured pointer: the visitor fits in std::function's own storage (no allocation).
    const bool running =
        sampler_.SampleCars([v = &f](int index, const Bridge::FObject& object, Telemetry::CarProbe& probe,
                                     const Telemetry::CarSample& s) {
            const Telemetry::CarReadings readings = probe.Read();
            const CarLayout layout{object.Id(), static_cast<std::uint32_t>(readings.nodes.size()),
                                   static_cast<std::uint32_t>(readings.wheels.size())};
            // Done before the comparison, so the list is complete for Configure even after an
            // earlier car failed to match.
            v->seen.push_back(layout); // capacity kept from earlier frames
            const auto c = static_cast<std::size_t>(index);
            const auto cars = v->ring.cars();
            // Once false it stays false for the rest of the frame. Position matters: the same cars
            // visited in another order count as a change.
            v->fits = v->fits && c < cars.size() && cars[c].carId == layout.carId &&
                      cars[c].nodeCount == layout.nodeCount && cars[c].wheelCount == layout.wheelCount;
            if (!v->fits)
                return;
            CarRecord& car = v->ring.car(v->slot, c);
            FillCar(car, s);
            FillHits(car, probe.body(), layout.nodeCount);
            const auto wheels = v->ring.wheels(v->slot, c);
            for (std::size_t w = 0; w < wheels.size(); ++w) {
                const Telemetry::WheelSample& ws = s.wheels[w];
                const Telemetry::WheelReadings& wr = readings.wheels[w];
                // Filled by position, so the values must follow WheelRecord's field order. The
                // scalar slip comes from the sample and the slip vector from the probe's readings.
                wheels[w] = WheelRecord{ws.speed,
                                        ws.slip,
                                        ws.toe,
                                        ws.camber,
                                        wr.slip,
                                        wr.hitPoint,
                                        static_cast<std::uint8_t>(ws.contact ? 1 : 0),
                                        {}};
            }
            // The lengths agree because nodeCount was compared above.
            std::copy(readings.nodes.begin(), readings.nodes.end(), v->ring.nodes(v->slot, c).begin());
        });
    fits = f.fits;
    const int slot = f.slot;
    if (!running)
        return false;
    // The visitor notices an extra or different car but not a missing one: if the ring holds 3
    // cars and the first 2 match, only this count reveals the loss.
    fits = fits && seen_.size() == ring.cars().size();
    if (!fits) {
        // New cars (a level's first frame, or a car added or removed): the ring starts over for
        // them; this frame is not kept.
        ring.Configure(seen_, markMeshes);
        return true;
    }
    if (const auto* manager = Visuals::SkidmarksManager::instance())
        for (std::uint32_t k = 0; k < markMeshes; ++k) {
            const Visuals::Skidmarks* marks = manager->skidmarks[k];
            // A null mesh entry is stored as 0 marks, overwriting what the reused slot held.
            ring.marks(slot)[k] = marks ? marks->numMarks : 0;
        }
    return true;
}

// Hits, slip vectors and contact points have no place in the sample and are left out. WheelSample
// takes contact before toe and camber, unlike WheelRecord.
Telemetry::CarSample ToSample(const CarRecord& r, std::span<const WheelRecord> wheels) {
    Telemetry::CarSample s;
    s.position = {r.position.x, r.position.y, r.position.z};
    s.rotation = Host::Quaternion(r.rotation.x, r.rotation.y, r.rotation.z, r.rotation.w);
    s.velocity = {r.velocity.x, r.velocity.y, r.velocity.z};
    s.speedKmh = r.speedKmh;
    s.forwardKmh = r.forwardKmh;
    s.yaw = r.yaw;
    s.pitch = r.pitch;
    s.roll = r.roll;
    s.upY = r.upY;
    s.lateralG = r.lateralG;
    s.longitudinalG = r.longitudinalG;
    s.rpm = r.rpm;
    s.gear = r.gear;
    s.clutchTorque = r.clutchTorque;
    s.throttle = r.throttle;
    s.brake = r.brake;
    s.steering = r.steering;
    for (const WheelRecord& w : wheels)
        s.wheels.push_back(Telemetry::WheelSample{w.speed, w.slip, w.contact != 0, w.toe, w.camber});
    s.tractionControlActive = r.tractionControl != 0;
    s.antiLockActive = r.antiLock != 0;
    s.deformation = r.deformation;
    s.finite = r.finite != 0;
    return s;
}

} // namespace NorvikEngine::Replay
