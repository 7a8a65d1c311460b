#include "vehicle/TransmissionComponent.h"

#include <memory>

#include "app/Initializer.h"
#include "app/Object.h"

namespace NorvikEngine {
namespace {

void init_TransmissionComponent(std::shared_ptr<Object>& object, void* data) {
    object->AddComponent(
        std::make_shared<TransmissionComponent>(*static_cast<const d_transmission_data*>(data)));
}

} // namespace

NORVIK_REGISTER_COMPONENT(TypeId::Transmission, init_TransmissionComponent);

TransmissionComponent::TransmissionComponent(const d_transmission_data& record)
    : forwardGears(record.gear_ratio_count - 2) {
    if (record.gear_ratio_count > 0 && record.gear_ratios) {
        gearRatios.assign(record.gear_ratios, record.gear_ratios + record.gear_ratio_count);
    }
    for (size_t i = 0; i < scalars.size(); ++i) {
        scalars[i] = record.scalars[i];
    }
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = record.values[i];
    }
}

} // namespace NorvikEngine
