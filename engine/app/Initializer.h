// Turns the game side's record lists into an object's id and components, or into a static
// collider. Each component's .cpp registers its init function for its type id at load time, so
// the subsystems stay independent of one another:
//
//     NORVIK_REGISTER_COMPONENT(NorvikEngine::TypeId::Wheel, init_WheelComponent);
//     NORVIK_REGISTER_COLLIDER(NorvikEngine::TypeId::BoxCollider, init_StaticBoxCollider);
//
// An id with no registered function raises std::runtime_error("Undefined type cast!").
#pragma once

#include <memory>

class Object;

namespace NorvikEngine {

/// One integer per bridge record type, the same on both sides of the bridge.
enum TypeId : int {
    FObject = 0,       ///< d_fobject_data: the object's or collider's id
    SoftBody = 1,      ///< d_softbody_comp_data
    MeshBody = 2,      ///< d_meshbody_comp_data
    Wheel = 3,         ///< d_wheel_comp_data
    DynamicEdge = 4,   ///< d_dynamic_edge_comp_data
    Terrain = 5,       ///< d_terrain_comp_data
    NodesCollider = 6, ///< d_nodes_collider_comp_data
    BoxCollider = 8,   ///< d_box_collider_data (collider lists only)
    Rigidbody = 9,     ///< d_regidbody_data
    MaterialList = 10, ///< d_material_list_data (command 3, never in lists)
    Engine = 12,       ///< d_engine_data
    Differential = 13, ///< d_differential_data
    Transmission = 14, ///< d_transmission_data
    MeshCollider = 15, ///< d_mesh_collider_data (collider lists only)
    Steering = 16,     ///< d_steering_data
    ESC = 17,          ///< d_esc_data
    SetPosition = 18,  ///< d_set_position_data (command 7, never in lists)
};

/// Builds a component from its record and adds it with Object::AddComponent.
using ComponentInitFn = void (*)(std::shared_ptr<Object>& object, void* record);
/// Builds a static collider from its record and adds it to the collision world.
using ColliderInitFn = void (*)(int id, int typeId, void* record);

class Initializer {
public:
    /// Every item of the record list in order; a count of 0 or less does nothing.
    static void InitializeComponents(std::shared_ptr<Object>& object, void* recordList);
    static void InitializeComponent(std::shared_ptr<Object>& object, int typeId, void* data);
    /// Item 0 carries the collider's id, item 1 the collider record; the count is not read.
    static void InitializeCollider(void* recordList);

    /// Registers fn for typeId and returns the function it replaces (nullptr if none); passing
    /// nullptr unregisters. Used by the registration macros and by tests.
    static ComponentInitFn SetComponentInit(int typeId, ComponentInitFn fn);
    static ColliderInitFn SetColliderInit(int typeId, ColliderInitFn fn);
};

} // namespace NorvikEngine

#define NORVIK_INIT_CONCAT_(a, b) a##b
#define NORVIK_INIT_CONCAT(a, b) NORVIK_INIT_CONCAT_(a, b)

/// At namespace scope in a component's .cpp: registers fn (a ComponentInitFn) for typeId.
#define NORVIK_REGISTER_COMPONENT(typeId, fn)                                                                \
    [[maybe_unused]] static const bool NORVIK_INIT_CONCAT(norvikComponentRegistered_, __LINE__) =            \
        (::NorvikEngine::Initializer::SetComponentInit(static_cast<int>(typeId), fn), true)

/// At namespace scope in a collider's .cpp: registers fn (a ColliderInitFn) for typeId.
#define NORVIK_REGISTER_COLLIDER(typeId, fn)                                                                 \
    [[maybe_unused]] static const bool NORVIK_INIT_CONCAT(norvikColliderRegistered_, __LINE__) =             \
        (::NorvikEngine::Initializer::SetColliderInit(static_cast<int>(typeId), fn), true)
