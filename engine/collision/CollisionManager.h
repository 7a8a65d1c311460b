// The collision world: physics materials and the friction law, height-map terrains, static boxes
// and triangles in a uniform-grid spatial hash, ray casts, and the list of body colliders used for
// body-to-body contact. One instance per application (App::GetCollisionManager(), declared at the end).
//
// Threads: node queries (GroundCollision, NodeCollision) run concurrently on the physics workers;
// they only read the world and write the node passed in. Everything that changes the world runs on
// the main thread while no physics job runs, so the world needs no lock of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include "math/Matrix3.h"
#include "math/Ray.h"
#include "math/float3.h"
#include "softbody/NodeWorld.h"

namespace NorvikEngine {

struct node_cl;
class TerrainComponent;
class NodesColliderComponent;
class FStaticCollider;
class FStaticBoxCollider;

/// One entry of the material table; every contact goes through its friction law.
struct physics_material {
    int32_t id = 0;                ///< index in the material table
    float StaticFriction = 2.0f;   ///< static friction coefficient μs, ≥ 0
    float DynamicFriction = 0.75f; ///< sliding friction coefficient μd, ≥ 0
    float sVelocity = 6.0f;        ///< Stribeck velocity, m/s: slip over which μ falls from μs to μd
    float Adhesion = 3.0f;         ///< sticking speed, m/s: below it a contact may stick
    float FluidFriction = 0.01f;   ///< viscous coefficient, s/m: adds FluidFriction·|slip| (≤ 5) to μ
};

/// Used whenever a material index is invalid or no terrain lies under a point.
inline constexpr physics_material DEFAULT_PHYSICS_MATERIAL{0, 2.0f, 0.75f, 6.0f, 3.0f, 0.01f};

/// Result of a ray cast; the first 32 bytes of the exported ray-cast result.
struct HitData {
    float3 point;       ///< hit point, world metres
    float3 normal;      ///< surface normal at the hit (unit, or zero)
    float distance = 0; ///< distance along the ray in units of the direction's length
    int32_t id = -1;    ///< collider id of a box; left unchanged for a triangle
};
static_assert(sizeof(HitData) == 32, "HitData is copied into the 36-byte exported result");

/// One static triangle of the triangle table.
struct collision_tri_t {
    float3 t0, t1, t2;             ///< world vertices, metres
    float3 bounds_min, bounds_max; ///< vertex bounds grown by 0.1 m on every side
    int32_t bounds_state = 0;      ///< 1 (finite) once set
    Matrix3 inverse_frame;         ///< (p − t0) ↦ (a, b, c): triangle coordinates and plane distance
    Matrix3 frame;                 ///< columns e1 = t1 − t0, e2 = t2 − t0, unit normal n
    const physics_material* material = &DEFAULT_PHYSICS_MATERIAL; ///< table entry (never moves)
    bool active = true;                                           ///< false once removed
};

/// One entry of a spatial-hash bucket.
struct hash_entry {
    uint32_t key;      ///< full cell key (cx << 16) + cz, compared on every lookup
    int32_t reference; ///< < 1000000: box index; ≥ 1000000: 1000000 + triangle index
};

class CollisionManager final : public NodeWorld {
public:
#ifndef NORVIK_HASH_BUCKET_BITS
#define NORVIK_HASH_BUCKET_BITS 20
#endif
    /// Buckets of the spatial hash. A fuzz target, which makes a world per input, may build with
    /// fewer (NORVIK_HASH_BUCKET_BITS): the contents are the same, only the buckets get fuller.
    static constexpr uint32_t HASH_BUCKETS = 1u << NORVIK_HASH_BUCKET_BITS;
    static constexpr int32_t TRIANGLE_REFERENCE = 1000000;

    CollisionManager();
    ~CollisionManager() override;
    CollisionManager(const CollisionManager&) = delete;
    CollisionManager& operator=(const CollisionManager&) = delete;

    // --- materials ---
    /// Sets the material's id to the table size and appends it. Entries never move.
    void AddPhysicsMaterial(const physics_material& material);
    /// The table entry, or the default material for an index outside the table.
    const physics_material& GetPhysicsMaterial(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= material_entries.size()) {
            return DEFAULT_PHYSICS_MATERIAL;
        }
        return *material_entries[static_cast<size_t>(index)];
    }
    /// Material of the first terrain containing (x, z); the default material elsewhere.
    const physics_material& GetPhysicsMaterial(float x, float z) const;
    size_t GetPhysicsMaterialCount() const {
        return materials.size();
    }

    // --- terrains ---
    void AddTerrain(std::shared_ptr<TerrainComponent> terrain);
    bool HasTerrain() const {
        return terrain_count > 0;
    }
    void ClearTerrains();
    /// Ground height, metres, of the first terrain containing (x, z); 0 outside every terrain.
    float GetTerrainHeight(float x, float z) const;
    /// Surface normal of the first terrain containing (x, z); +Y outside every terrain.
    float3 GetTerrainNormal(float x, float y, float z) const;
    /// Marched ray test against the terrain under the ray's origin only.
    bool RayIntersectsTerrain(const float3& origin, const float3& direction, float maxDistance,
                              float& height) const;
    /// Ground contact of one node; adds the contact force to node.force. True when in contact.
    bool GroundCollision(node_cl& node, float dt) const override;
    float GroundTop() const override {
        return ground_top;
    }

    // --- static colliders ---
    /// Runs the collider's Init, then registers it (boxes also in the box list).
    void AddStaticCollider(std::shared_ptr<FStaticCollider> collider);
    /// Destroys and unregisters every static collider with this id.
    void RemoveStaticCollider(int id);
    /// Enters the box in the hash under the index it receives next in the box list.
    void AddBoxCollider(FStaticBoxCollider* box);
    /// Empties the box's slot in the box list; its hash entries are skipped from then on.
    void RemoveBoxCollider(const std::shared_ptr<FStaticBoxCollider>& box);
    /// Indexed by hash reference; a removed box leaves an empty (null) slot.
    const std::vector<std::shared_ptr<FStaticBoxCollider>>& GetBoxColliders() const {
        return box_colliders;
    }
    const std::vector<std::shared_ptr<FStaticCollider>>& GetStaticColliders() const {
        return static_colliders;
    }
    /// Builds and enters one static triangle; returns its index in the triangle table.
    int AddCollisionTriangle(float3 t0, float3 t1, float3 t2, int material);
    /// Deactivates a triangle; it stays in the table and in the hash.
    void RemoveCollisionTriangle(int index);
    const std::vector<collision_tri_t>& GetTriangles() const {
        return triangles;
    }

    uint32_t hashfunc(uint32_t key) const;
    void hash_add(int cx, int cz, int reference, float top);
    uint32_t hash_find(int cx, int cz) const;
    float GetTopHeight(uint32_t bucket) const {
        return top_height[bucket];
    }
    const std::vector<hash_entry>& GetBucket(uint32_t bucket) const {
        return buckets[bucket];
    }

    /// Contact of one node with boxes and triangles; adds the forces to node.force.
    bool NodeCollision(node_cl& node, float dt) const override;
    /// A wide region (or one beyond the cell range) gets the bound of the whole world.
    float SceneryTopIn(float x0, float z0, float x1, float z1) const override;
    float SceneryTop() const override {
        return top_all;
    }
    /// First static collider met along the marched ray.
    bool RayCast(const Ray& ray, float maxDistance, HitData& hit) const;

    // --- body colliders (body-to-body contact) ---
    void AddNodeCollider(NodesColliderComponent* collider);
    /// Removes every occurrence.
    void RemoveNodeCollider(NodesColliderComponent* collider);
    /// In registration order; unchanged during a physics step.
    const std::vector<NodesColliderComponent*>& GetNodeColliders() const {
        return node_colliders;
    }
    /// Counts every change of the collider list, so a list rebuilt with a new collider at a freed
    /// address is still seen as changed.
    uint64_t GetNodeColliderGeneration() const {
        return node_collider_generation;
    }
    /// Applies every body collider's recorded contacts in registration order. The physics job
    /// calls it once per step, after the barrier that ends the late phase, so it runs alone.
    void ApplyBodyContacts();

private:
    // A deque never moves its elements on push_back, so triangles may keep references.
    std::deque<physics_material> materials;
    /// The entries of materials by index: one load per lookup on the ground query's path.
    std::vector<const physics_material*> material_entries;
    uint32_t hash_mask = HASH_BUCKETS - 1;
    std::unique_ptr<float[]> top_height;
    float top_all = -std::numeric_limits<float>::infinity(); ///< highest top ever entered in any bucket, m
    std::unique_ptr<std::vector<hash_entry>[]> buckets;
    int32_t terrain_count = 0;
    float ground_top =
        0.0f; ///< upper bound of the ground height anywhere (the plane y = 0 outside terrains), m
    std::vector<std::shared_ptr<TerrainComponent>> terrains;
    std::vector<NodesColliderComponent*> node_colliders;
    uint64_t node_collider_generation = 0;
    std::vector<std::shared_ptr<FStaticBoxCollider>> box_colliders;
    std::vector<std::shared_ptr<FStaticCollider>> static_colliders;
    std::vector<collision_tri_t> triangles;
};

/// Contact force of the friction law for a node pressed into a surface with unit normal `normal`
/// by `depth` metres; writes the node's contact outputs when the force is nonzero.
float3 primitiveCollision(node_cl& node, float3 velocity, float mass, float3 normal, float dt,
                          const physics_material& material, float depth);

/// What primitiveCollision wrote, for a caller that replays the contact on the real node later.
struct ContactOutputs {
    bool written = false;   ///< the contact outputs of the node were written
    float slipSpeed = 0.0f; ///< tangential slip speed fed to the slip filter, m/s
};
float3 primitiveCollision(node_cl& node, float3 velocity, float mass, float3 normal, float dt,
                          const physics_material& material, float depth, ContactOutputs* outputs);

/// Bit-level fast exponential: 0 below −15, 1e38 above 88, otherwise within about 6 % of e^x.
float fexp(float x);
/// The friction law's Stribeck power (exponent 1) through the float's bit pattern: r with only its
/// last mantissa bits changed.
float StribeckPower(float r);
/// Cell coordinate of a world coordinate, metres → cell: truncation toward zero.
int32_t CellCoordinate(float v);
/// Hash key of cell (cx, cz): (cx << 16) + cz in wrapping 32-bit arithmetic.
constexpr uint32_t CellKey(int32_t cx, int32_t cz) {
    return (static_cast<uint32_t>(cx) << 16) + static_cast<uint32_t>(cz);
}

} // namespace NorvikEngine

// The process-wide instance: created on first use, applied after each step's contact phase and
// deleted with the application through the runtime's hooks (CollisionWorld.cpp).
namespace App {

/// Creates the collision world on first use (no lock: first used on the main thread before any job).
NorvikEngine::CollisionManager* GetCollisionManager();
/// Deletes the collision world, if any, and forgets it; the next GetCollisionManager makes a new one.
void DisposeCollisionManager();
/// Applies the body contacts recorded in a step's late phase, if a collision world exists.
void ApplyBodyContacts();

} // namespace App
