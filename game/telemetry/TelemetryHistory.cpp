/*
 * Copies the plotted figures out of a car's sample and keeps them in a fixed ring read from oldest
 * to newest.
 */
#include "telemetry/TelemetryHistory.h"

#include <algorithm>

namespace NorvikEngine::Telemetry {

HistorySample HistorySample::From(const CarSample& s) {
    HistorySample h;
    h.speedKmh = s.speedKmh;
    h.rpm = s.rpm;
    h.gear = s.gear;
    h.lateralG = s.lateralG;
    h.longitudinalG = s.longitudinalG;
    for (std::size_t i = 0; i < std::min(kWheels, s.wheels.size()); ++i)
        h.slip[i] = s.wheels[i].slip;
    h.tractionControl = s.tractionControlActive;
    h.antiLock = s.antiLockActive;
    return h;
}

void TelemetryHistory::Push(const HistorySample& sample) {
    entries_[next_] = sample;
    next_ = (next_ + 1) % kCapacity;
    size_ = std::min(size_ + 1, kCapacity);
}

void TelemetryHistory::Clear() {
    // Old entries stay in storage; a zero size_ alone makes them unreachable.
    next_ = size_ = 0;
}

const HistorySample& TelemetryHistory::operator[](std::size_t i) const {
    // The oldest kept entry sits where the next push goes once the ring is full.
    const std::size_t oldest = (next_ + kCapacity - size_) % kCapacity;
    // After 610 pushes next_ and oldest are both 3, so entry 606, the newest, is at slot 2.
    return entries_[(oldest + i) % kCapacity];
}

} // namespace NorvikEngine::Telemetry
