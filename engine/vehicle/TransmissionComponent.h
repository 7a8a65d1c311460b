// A second drivetrain record type that the engine accepts and keeps without acting on it; no
// operation is overridden. It holds what its record carried, for a future transmission model.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/Component.h"
#include "norvik/norvik_records_vehicle.h"

namespace NorvikEngine {

class TransmissionComponent : public Component {
public:
    explicit TransmissionComponent(const d_transmission_data& record);
    bool HasStepWork() const override { return false; }

    /// The record's ratio count minus 2 (reverse and neutral are not forward gears).
    int32_t forwardGears = 0;
    /// The ratios as sent (not scaled).
    std::vector<float> gearRatios;
    std::array<float, 6> scalars{};
    std::array<uint64_t, 4> values{};
};

} // namespace NorvikEngine
