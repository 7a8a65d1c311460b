// ReplayRecorder: fills a ReplayRing at the end of every frame with what the telemetry writes
// for each car (sampled the same way, so a replayed frame gives the same line), plus the car's
// strongest hits, its wheels' slip and contact points, its published node positions and how many
// skid marks lie on the ground. The ring is sized when a level's cars are first seen (and again
// only if they change); recording a frame allocates nothing.
#pragma once

#include "replay/ReplayRing.h"

#include "telemetry/CarSampler.h"

#include <vector>

namespace NorvikEngine::Replay {

class ReplayRecorder {
public:
    /// Records the frame now ending into `ring`; false when no world runs.
    bool RecordFrame(ReplayRing& ring);

private:
    Telemetry::CarSampler sampler_;
    std::vector<CarLayout> seen_; ///< the cars of this frame, to compare with the ring's
};

/// The figures of a recorded car as the telemetry's sample (CarCsv turns it into the line).
Telemetry::CarSample ToSample(const CarRecord& car, std::span<const WheelRecord> wheels);

} // namespace NorvikEngine::Replay
