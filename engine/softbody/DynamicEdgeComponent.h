// Dynamic edge: turns one edge of its object's soft body into an actuator. Every step the edge's
// rest length becomes its starting rest length times a factor held in game-side memory, so a host
// can extend or retract a ram, a tilting part or an adjustable strut.
//
// Depends on: app (Component, Object, Initializer), softbody (SoftBodyComponent, edge_cl).
#pragma once

#include <cstdint>
#include <memory>

#include "app/Component.h"
#include "norvik/norvik_records_bodies.h"
#include "softbody/SoftBodyTypes.h"

namespace NorvikEngine {

class DynamicEdgeComponent : public Component {
public:
    void Start() override;
    void PhysicsUpdate() override;

    int32_t edgeIndex = 0;           ///< index into the soft body's edges
    const float* factorIn = nullptr; ///< game side: rest-length factor, dimensionless (1 = start)
    float baseLength = 0.0f;         ///< the edge's rest length at Start, m
    float* restLength = nullptr;     ///< the driven edge's rest length
};

/// Creates the component and adds it to object. The object's soft body must already be part of
/// it (earlier in the same record list) and edge_index must be one of its edges; otherwise, or for
/// a null factor buffer, throws std::runtime_error and adds nothing.
void init_DynamicEdgeComponent(std::shared_ptr<Object>& object, const d_dynamic_edge_comp_data& record);

} // namespace NorvikEngine
