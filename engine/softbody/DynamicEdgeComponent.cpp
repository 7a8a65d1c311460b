#include "softbody/DynamicEdgeComponent.h"

#include <stdexcept>
#include <string>

#include "app/Initializer.h"
#include "app/Object.h"
#include "softbody/SoftBodyComponent.h"

namespace NorvikEngine {

void DynamicEdgeComponent::Start() {
    // The soft body (priority 0) has started first, so this is the rest length its Start measured.
    auto body = GetComponent<SoftBodyComponent>();
    restLength = &body->edgeRows.rest_length[static_cast<size_t>(edgeIndex)];
    baseLength = *restLength;
}

void DynamicEdgeComponent::PhysicsUpdate() {
    // The soft body computed its edges earlier in this step, so the new length acts from the next
    // step on; it overrides any plastic set or shock drive of this step. A broken edge ignores it.
    *restLength = baseLength * *factorIn;
}

void init_DynamicEdgeComponent(std::shared_ptr<Object>& object, const d_dynamic_edge_comp_data& record) {
    // Checked here rather than at Start, so that the sender learns which record is wrong and the
    // object is never registered with a component that would index outside the body.
    const auto bodies = object->GetComponents<SoftBodyComponent>();
    if (bodies.empty()) {
        throw std::runtime_error("Dynamic edge: object " + std::to_string(object->id) +
                                 " has no soft body before it in its record list");
    }
    const int32_t edgeCount = bodies.front()->GetEdgeCount();
    if (record.edge_index < 0 || record.edge_index >= edgeCount) {
        throw std::runtime_error("Dynamic edge: edge_index = " + std::to_string(record.edge_index) +
                                 " is out of range (edge count " + std::to_string(edgeCount) + ")");
    }
    if (record.factor_in == nullptr) {
        throw std::runtime_error("Dynamic edge: null factor buffer");
    }
    auto component = std::make_shared<DynamicEdgeComponent>();
    component->edgeIndex = record.edge_index;
    component->factorIn = record.factor_in;
    object->AddComponent(component);
}

namespace {

void InitFromRecord(std::shared_ptr<Object>& object, void* record) {
    if (record == nullptr) {
        throw std::runtime_error("Dynamic edge: null set-up record");
    }
    init_DynamicEdgeComponent(object, *static_cast<const d_dynamic_edge_comp_data*>(record));
}

} // namespace

NORVIK_REGISTER_COMPONENT(TypeId::DynamicEdge, InitFromRecord);

} // namespace NorvikEngine
