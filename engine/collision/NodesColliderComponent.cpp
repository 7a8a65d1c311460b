// Body colliders: construction and marking, per-step bounds, and the late-phase hand-off to the
// triangle processor and the collision world.
#include "collision/NodesColliderComponent.h"

#if defined(__SSE2__)
#include <cstddef>
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/Initializer.h"
#include "app/Object.h"
#include "collision/CollisionManager.h"
#include "softbody/SoftBodyComponent.h"

namespace NorvikEngine {

// The soft body has to be fetched before RecalculateBounds runs, because GetBodyNodes reads it;
// computing bounds here makes them valid before the first step. The world pointer doubles as the
// "registered" flag, so a second Start makes a new processor but does not enter the collider in
// the world's list twice.
void NodesColliderComponent::Start() {
    soft_body = GetComponent<SoftBodyComponent>();
    processor = std::make_unique<TriangleCollisionProcessor>(this);
    if (!world) {
        world = App::GetCollisionManager();
        world->AddNodeCollider(this);
    }
    RecalculateBounds();
}

// Refreshes the bounds from the current node positions and clears last step's contact flags, so
// that a flag found set later in the step belongs to this step.
void NodesColliderComponent::PhysicsUpdate() {
    RecalculateBounds();
    // Checks the promise ContactReach made for a body stepped alone: the new bounds must lie
    // inside the stored reach on all six sides. The test is a negated "inside" rather than an
    // "outside" so that a NaN bound, which fails every comparison, also counts as an escape.
    if (contact_alone &&
        !(reach_min.x <= bounds_min.x && reach_min.y <= bounds_min.y && reach_min.z <= bounds_min.z &&
          bounds_max.x <= reach_max.x && bounds_max.y <= reach_max.y && bounds_max.z <= reach_max.z)) {
        ++reach_escapes;
    }
    node_cl* nodes = GetBodyNodes();
    for (int32_t i = 0; i < node_count; ++i) {
        nodes[i].body_contact = false;
    }
}

// Runs the cheap CheckCollision first and computes contacts only if it reports true. The results
// reach the nodes later, through ApplyBodyContacts, since they touch two bodies and other
// colliders may still be in this phase.
void NodesColliderComponent::LatePhysicsUpdate() {
    if (!world) {
        return;
    }
    if (processor && soft_body && processor->CheckCollision(*world)) {
        processor->CalcCollisions();
    }
}

// Clearing the pointer makes a repeated call harmless and turns LatePhysicsUpdate and ContactReach
// into no-ops for this collider.
void NodesColliderComponent::Destroy() {
    if (world) {
        world->RemoveNodeCollider(this);
        world = nullptr;
    }
}

// Grows the caller's box by the space this body may cover within the given seconds, so calling it
// on several colliders in turn yields their union. The collider's own share is also kept in
// reach_min and reach_max for the check in PhysicsUpdate. An unregistered collider returns false
// and leaves the box untouched.
bool NodesColliderComponent::ContactReach(float seconds, float3& min, float3& max) const {
    if (!world) {
        return false;
    }
    const node_cl* nodes = GetBodyNodes();
    float3 lo(-0.55f), hi(0.55f);
    float fastest = 0.0f; // squared, m²/s²
    // Without nodes the box stays at ±0.55 m, the same placeholder RecalculateBounds uses.
    if (nodes && node_count > 0) {
        lo = hi = nodes[0].position;
        for (int32_t i = 0; i < node_count; ++i) {
            const float3& p = nodes[i].position;
            lo = float3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = float3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            // Comparing squared speeds leaves a single square root for the whole body, taken in
            // the margin below.
            fastest = std::max(fastest, nodes[i].velocity.squaredLength());
        }
    }
    // The bounds' own margin, then the motion: the body's bounds at every step of the frame
    // stay inside, unless its nodes speed up far beyond anything a crash does in one frame.
    const float margin = 0.05f + kReachSpeedFactor * std::sqrt(fastest) * seconds + kReachSlack;
    lo = lo - float3(margin);
    hi = hi + float3(margin);
    // One sum tests all six values: any NaN or infinity makes it non-finite, as opposite
    // infinities add up to NaN. The reach then becomes all of space, which contains any finite
    // bounds.
    if (!std::isfinite(lo.x + lo.y + lo.z + hi.x + hi.y + hi.z)) {
        lo = float3(-std::numeric_limits<float>::infinity());
        hi = float3(std::numeric_limits<float>::infinity());
    }
    reach_min = lo;
    reach_max = hi;
    min = float3(std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z));
    max = float3(std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z));
    return true;
}

#if defined(__SSE2__)
static_assert(offsetof(node_cl, position) + 4 * sizeof(float) <= sizeof(node_cl),
              "the four-float load of a position must stay inside the node");
#endif

void NodesColliderComponent::RecalculateBounds() {
    const node_cl* nodes = GetBodyNodes();
    if (!nodes || node_count == 0) {
        bounds_min = float3(-0.55f);
        bounds_max = float3(0.55f);
        bounds_state = BOUNDS_FINITE;
        return;
    }
    float3 lo = nodes[0].position;
    float3 hi = lo;
#if defined(__SSE2__)
    // minps(p, lo) is (p < lo ? p : lo) and maxps(p, hi) is (p > hi ? p : hi), lane by lane: the
    // std::min / std::max of the scalar loop, NaN and signed zeros included. The fourth lane (the
    // node's flags, inside the node) is ignored.
    __m128 vlo = _mm_loadu_ps(&nodes[0].position.x);
    __m128 vhi = vlo;
    for (int32_t i = 1; i < node_count; ++i) {
        const __m128 p = _mm_loadu_ps(&nodes[i].position.x);
        vlo = _mm_min_ps(p, vlo);
        vhi = _mm_max_ps(p, vhi);
    }
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, vlo);
    _mm_store_ps(h, vhi);
    lo = float3(l[0], l[1], l[2]);
    hi = float3(h[0], h[1], h[2]);
#else
    for (int32_t i = 1; i < node_count; ++i) {
        const float3& p = nodes[i].position;
        lo = float3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = float3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
#endif
    // The margin lets bodies become candidates a little before their nodes touch.
    bounds_min = lo - float3(0.05f);
    // A single node at x = 1 gets bounds from 0.95 to 1.05, so two such boxes meet once the gap
    // between their nodes is 0.1 m.
    bounds_max = hi + float3(0.05f);
    bounds_state = BOUNDS_FINITE;
}

node_cl* NodesColliderComponent::GetBodyNodes() const {
    return soft_body ? soft_body->GetNodes() : nullptr;
}

void NodesColliderComponent::ApplyBodyContacts() {
    // A body alone records no contact; it may be stepping on another thread.
    if (processor && !contact_alone) {
        processor->ApplyContacts();
    }
}

// Needs collision_nodes already sized to node_count and corner indices already checked, since it
// indexes both arrays directly. The body is a parameter because the collider's own soft_body is
// not set until Start.
void UpdateCollcabContacterNodes(const std::shared_ptr<SoftBodyComponent>& body,
                                 const std::shared_ptr<NodesColliderComponent>& collider) {
    node_cl* nodes = body->GetNodes();
    for (const node_collider_triangle& tri : collider->triangles) {
        for (const int32_t corner : {tri.a, tri.b, tri.c}) {
            nodes[corner].on_surface = true;
            collider->collision_nodes[static_cast<size_t>(corner)].collider_vertex = true;
        }
    }
    // Counting in a second pass over the nodes counts a shared corner once: triangles (0, 1, 2)
    // and (2, 1, 3) have six corners but give 4. A NoGround node is still counted, but is not made
    // a contacter.
    int32_t count = 0;
    for (int32_t i = 0; i < collider->node_count; ++i) {
        collision_node_s& flags = collider->collision_nodes[static_cast<size_t>(i)];
        if (flags.collider_vertex) {
            ++count;
            flags.contacter = !nodes[i].NoGround;
        }
    }
    collider->collider_vertex_count[0] = count;
    collider->collider_vertex_count[1] = count;
}

// All checks come before the collider is created, so a bad record throws and leaves the object as
// it was. A count of zero is valid, even with a null buffer.
void init_NodesColliderComponent(std::shared_ptr<Object>& object, void* recordPtr) {
    if (!recordPtr) {
        throw std::runtime_error("Body collider: null record");
    }
    const auto& record = *static_cast<const d_nodes_collider_comp_data*>(recordPtr);
    const std::string who = "Body collider of object " + std::to_string(object->id);
    std::shared_ptr<SoftBodyComponent> body;
    for (const auto& component : object->components) {
        if ((body = std::dynamic_pointer_cast<SoftBodyComponent>(component))) {
            break;
        }
    }
    if (!body) {
        throw std::runtime_error(who + ": the object has no soft body");
    }
    if (record.count < 0) {
        throw std::runtime_error(who + ": negative triangle count " + std::to_string(record.count));
    }
    if (record.count > 0 && !record.triangles) {
        throw std::runtime_error(who + ": " + std::to_string(record.count) + " triangles but no buffer");
    }
    const int32_t nodeCount = body->GetNodeCount();
    // k runs over corners, not triangles: k = 7 is the second corner of triangle 2, hence the k /
    // 3 in the message.
    for (int64_t k = 0; k < 3 * static_cast<int64_t>(record.count); ++k) {
        const int32_t index = record.triangles[k];
        if (index < 0 || index >= nodeCount) {
            throw std::runtime_error(who + ": triangle " + std::to_string(k / 3) + " refers to node " +
                                     std::to_string(index) + " of " + std::to_string(nodeCount));
        }
    }

    auto collider = std::make_shared<NodesColliderComponent>();
    collider->triangle_count = record.count;
    collider->triangles.resize(static_cast<size_t>(record.count));
    for (int32_t k = 0; k < record.count; ++k) {
        collider->triangles[static_cast<size_t>(k)] = {record.triangles[3 * k], record.triangles[3 * k + 1],
                                                       record.triangles[3 * k + 2]};
    }
    // Copied once here and used as the loop limit over the body's node array, so that array must
    // not become shorter than this while the collider lives.
    collider->node_count = nodeCount;
    collider->collision_nodes.resize(static_cast<size_t>(nodeCount));
    UpdateCollcabContacterNodes(body, collider);
    object->AddComponent(collider);
}

NORVIK_REGISTER_COMPONENT(TypeId::NodesCollider, init_NodesColliderComponent);

} // namespace NorvikEngine
