// Body-to-body contact: a collision surface of triangles whose corners are nodes of the object's
// soft body (component type id 6). After every body has moved in a step, each body tests its own
// triangles against the surface nodes of every other body whose bounds touch its own, and the
// friction law of the collision world pushes the touching node and the triangle's corners apart.
//
// Threads: the late updates of different bodies run in parallel, yet a contact writes to nodes of
// two bodies. So nothing is written during the late phase: each body computes its contacts from
// the state all bodies had when the phase began and records them; once the phase's barrier has
// passed, the physics job applies every body's record in registration order. Results are
// therefore the same bits for any number of workers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Component.h"
#include "collision/TriangleCollisionProcessor.h"
#include "math/float3.h"
#include "norvik/norvik_records_collision.h"

namespace NorvikEngine {

class CollisionManager;
class SoftBodyComponent;
struct node_cl;

/// Three node indices into the owning body's node array.
struct node_collider_triangle {
    int32_t a = 0, b = 0, c = 0;
};

/// Per node of the body.
struct collision_node_s {
    bool collider_vertex = false; ///< corner of at least one collider triangle
    bool contacter = false;       ///< a collider vertex whose NoGround flag is false
};

/// Bounds states.
enum BoundsState : int32_t { BOUNDS_EMPTY = 0, BOUNDS_FINITE = 1, BOUNDS_INFINITE = 2 };

class NodesColliderComponent : public Component {
public:
    void Start() override;
    /// Recomputes the bounds and clears body_contact on every node of the body.
    void PhysicsUpdate() override;
    /// Broad and narrow phase; the contacts are applied after every body has finished the phase.
    void LatePhysicsUpdate() override;
    void BridgeWrite() override {}
    void Destroy() override;
    /// The body's bounds grown by how far its nodes may move in `seconds` (see kReachSlack); the
    /// whole space when a node is not finite. False when not registered with a collision world.
    bool ContactReach(float seconds, float3& min, float3& max) const override;
    void SetContactAlone(bool alone) override { contact_alone = alone; }
    void DrawDebug() {}

    /// Bounds of all node positions grown by 0.05 m (±0.55 m around the origin without nodes).
    void RecalculateBounds();
    node_cl* GetBodyNodes() const;
    /// Applies the contacts recorded in this step's late phase (called by the collision world).
    void ApplyBodyContacts();

    int32_t triangle_count = 0;
    std::vector<node_collider_triangle> triangles;
    int32_t node_count = 0;
    std::vector<collision_node_s> collision_nodes;
    int32_t collider_vertex_count[2] = {0, 0}; ///< number of collider vertices (both equal)
    float3 bounds_min, bounds_max;             ///< body bounds, metres
    int32_t bounds_state = BOUNDS_EMPTY;
    std::shared_ptr<SoftBodyComponent> soft_body;
    std::unique_ptr<TriangleCollisionProcessor> processor;
    /// The world this collider registered with in Start.
    CollisionManager* world = nullptr;
    /// Out of every other body's reach for the current frame: the broad phase skips this body in
    /// both directions. Written only between jobs.
    bool contact_alone = false;
    /// Steps in which the bounds of a body stepped alone left the reach given for its frame: the
    /// motion outran the prediction, and a contact in that frame may have been missed.
    int64_t reach_escapes = 0;

    /// A frame's reach allows every node to move twice as fast as the fastest node at the frame's
    /// start, plus this much (metres; from rest, a mean acceleration near 180 g over 16.5 ms).
    static constexpr float kReachSlack = 0.25f;
    static constexpr float kReachSpeedFactor = 2.0f;

private:
    /// The last reach given, metres, to count escapes.
    mutable float3 reach_min, reach_max;
};

/// The marking: on_surface and collider_vertex for every triangle corner, then the counts and the
/// contacter flags.
void UpdateCollcabContacterNodes(const std::shared_ptr<SoftBodyComponent>& body,
                                 const std::shared_ptr<NodesColliderComponent>& collider);

/// Component init function for type id 6. Throws (adding nothing, marking nothing) when the object
/// has no soft body, the record has no triangle buffer, or a corner index is outside the body.
void init_NodesColliderComponent(std::shared_ptr<Object>& object, void* record);

} // namespace NorvikEngine
