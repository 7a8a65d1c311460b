// Static scenery that soft-body nodes collide with apart from terrain: oriented boxes and triangle
// meshes, built from their bridge records (collider type ids 8 and 15), plus the ray-versus-box and
// ray-versus-triangle tests of the ray cast.
#pragma once

#include <cstdint>
#include <memory>

#include "math/Quaternion.h"
#include "math/Ray.h"
#include "math/float3.h"
#include "norvik/norvik_records_collision.h"

namespace NorvikEngine {

class CollisionManager;

/// Base of every static collider.
class FStaticCollider {
public:
    FStaticCollider(int colliderId, int colliderType) : id(colliderId), type(colliderType) {}
    /// Runs once, when the collider is added to the world, before it is listed.
    virtual void Init(CollisionManager& world) { (void)world; }
    /// Runs once, when the collider is removed from the world.
    virtual void Destroy(CollisionManager& world) { (void)world; }
    virtual ~FStaticCollider() = default;

    int32_t id;   ///< the game side's instance id of the collider
    int32_t type; ///< collider type id (8 box, 15 mesh)
};

/// An oriented box; always contacts with the default material.
class FStaticBoxCollider : public FStaticCollider {
public:
    FStaticBoxCollider(int colliderId, int colliderType, const d_box_collider_data& record);
    /// Enters the box in the world's hash.
    void Init(CollisionManager& world) override;

    float3 position;             ///< world centre, metres
    Quaternion rotation;         ///< world orientation
    float3 scale;                ///< multiplies the record's bounds
    float3 local_min, local_max; ///< box corners in the box frame, metres
    float3 world_min, world_max; ///< world-space bounds of the rotated box, metres
    Quaternion inverse_rotation; ///< rotation.Inverse()
};

/// A triangle mesh; its triangles are a contiguous range of the world's triangle table.
class StaticMeshCollider : public FStaticCollider {
public:
    /// Adds the triangles to `world` at once. Throws (adding nothing) when a vertex index is outside
    /// the vertex buffer or a buffer is missing.
    StaticMeshCollider(CollisionManager& world, int colliderId, int colliderType,
                       const d_mesh_collider_data& record);
    /// Deactivates exactly this mesh's triangles.
    void Destroy(CollisionManager& world) override;

    int32_t triangle_count = 0;  ///< number of triangles this mesh created
    int32_t first_triangle = -1; ///< index of its first triangle; −1 before any was added
};

struct collision_tri_t;

/// Slab test against the box's world bounds: near = largest entry distance, far = smallest exit
/// distance, both in units of the direction's length. True when far ≥ near and far ≥ 0.
/// Most 1 m cells one box may cover (2 km x 2 km): the hash holds one entry per cell.
inline constexpr int64_t MAX_BOX_CELLS = 4'000'000;
/// Throws, naming the collider, when the box's world bounds are not finite or cover more cells
/// than MAX_BOX_CELLS.
void CheckBoxArea(int id, const FStaticBoxCollider& box);

bool RayBoxIntersection(const Ray& ray, const FStaticBoxCollider& box, float& near, float& far);
/// Two-sided Möller–Trumbore test with epsilon 1e−6; t in units of the direction's length.
bool RayTriangleIntersection(const Ray& ray, const collision_tri_t& triangle, float& t);

/// Collider init functions (registered for type ids 8 and 15): build the collider from its record
/// and add it to the process-wide collision world.
void init_StaticBoxCollider(int id, int type, void* record);
void init_StaticMeshCollider(int id, int type, void* record);

} // namespace NorvikEngine
