// The last seconds of one car's figures, for a live display: a fixed ring of the few values the
// overlay plots, one entry per world frame (16.5 ms of play, whatever the time scale), so the
// ring spans the same stretch of real time in slow motion. Its storage is part of the object:
// pushing never allocates. Depends on CarState alone.
#pragma once

#include "telemetry/CarState.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace NorvikEngine::Telemetry {

struct HistorySample {
    static constexpr std::size_t kWheels = 4; ///< wheels kept; a car's further wheels are left out

    float speedKmh = 0.0f;             ///< km/h
    float rpm = 0.0f;                  ///< rpm
    std::int32_t gear = 0;             ///< -1 reverse, 0 neutral, 1.. forward
    float lateralG = 0.0f;             ///< towards the car's right, g
    float longitudinalG = 0.0f;        ///< along the nose, g
    std::array<float, kWheels> slip{}; ///< each wheel's slip speed, m/s (0 for a missing wheel)
    bool tractionControl = false;      ///< traction control works on a driven wheel
    bool antiLock = false;             ///< anti-lock works on a braked wheel

    static HistorySample From(const CarSample& sample);
};

class TelemetryHistory {
public:
    /// Real time covered, s, at one entry per world frame of 16.5 ms.
    static constexpr float kSeconds = 10.0f;
    static constexpr float kEntrySeconds = 0.0165f;
    static constexpr std::size_t kCapacity = 607; ///< ceil(kSeconds / kEntrySeconds)
    static_assert(static_cast<float>(kCapacity) * kEntrySeconds >= kSeconds &&
                  static_cast<float>(kCapacity - 1) * kEntrySeconds < kSeconds);

    /// Adds the newest entry; when full, the oldest goes.
    void Push(const HistorySample& sample);
    void Clear();
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    /// Entry `i` counted from the oldest kept (0) to the newest (size() - 1).
    const HistorySample& operator[](std::size_t i) const;
    const HistorySample& Newest() const { return (*this)[size_ - 1]; }

private:
    std::array<HistorySample, kCapacity> entries_{};
    std::size_t next_ = 0; ///< where the next push goes
    std::size_t size_ = 0;
};

} // namespace NorvikEngine::Telemetry
