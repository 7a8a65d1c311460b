/*
 * Builds a component from a transmission record, rejecting a positive ratio count without ratios,
 * and copies the record's contents into it.
 */
#include "vehicle/TransmissionComponent.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "app/Initializer.h"
#include "app/Object.h"

namespace NorvikEngine {
namespace {

void init_TransmissionComponent(std::shared_ptr<Object>& object, void* data) {
    const auto& record = *static_cast<const d_transmission_data*>(data);
    if (record.gear_ratio_count > 0 && record.gear_ratios == nullptr) {
        throw std::runtime_error("Transmission: gear_ratio_count " + std::to_string(record.gear_ratio_count) +
                                 " but gear_ratios is null");
    }
    object->AddComponent(std::make_shared<TransmissionComponent>(record));
}

} // namespace

NORVIK_REGISTER_COMPONENT(TypeId::Transmission, init_TransmissionComponent);

// Five ratios, for example, give 3 forward gears.
TransmissionComponent::TransmissionComponent(const d_transmission_data& record)
    : forwardGears(record.gear_ratio_count - 2) {
    if (record.gear_ratio_count > 0 && record.gear_ratios) {
        // Copied, so the component does not rely on the record's array afterwards; a zero or
        // negative count leaves the list empty.
        gearRatios.assign(record.gear_ratios, record.gear_ratios + record.gear_ratio_count);
    }
    // The member arrays set the loop bounds: 6 scalars here and 4 values below.
    for (size_t i = 0; i < scalars.size(); ++i) {
        scalars[i] = record.scalars[i];
    }
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = record.values[i];
    }
}

} // namespace NorvikEngine
