// Collision world: materials, terrain lookup, the static-collider hash and the queries on it.
#include "collision/CollisionManager.h"

#include <limits>

#include "softbody/SoftBodyTypes.h"

namespace NorvikEngine {

// Static triangles; filled in with the static colliders.
struct CollisionManager::Triangles {};

CollisionManager::CollisionManager()
    : top_height(new float[HASH_BUCKETS]), buckets(new std::vector<hash_entry>[HASH_BUCKETS]),
      triangles(std::make_unique<Triangles>()) {
    for (uint32_t i = 0; i < HASH_BUCKETS; ++i) {
        top_height[i] = -std::numeric_limits<float>::infinity();
    }
}

CollisionManager::~CollisionManager() = default;

void CollisionManager::AddPhysicsMaterial(const physics_material& material) {
    physics_material entry = material;
    entry.id = static_cast<int32_t>(materials.size());
    materials.push_back(entry);
}

const physics_material& CollisionManager::GetPhysicsMaterial(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= materials.size()) {
        return DEFAULT_PHYSICS_MATERIAL;
    }
    return materials[static_cast<size_t>(index)];
}

const physics_material& CollisionManager::GetPhysicsMaterial(float, float) const {
    return DEFAULT_PHYSICS_MATERIAL;
}
void CollisionManager::AddTerrain(std::shared_ptr<TerrainComponent> terrain) {
    terrains.push_back(std::move(terrain));
    ++terrain_count;
}
void CollisionManager::ClearTerrains() {
    terrain_count = 0;
    terrains.clear();
}
float CollisionManager::GetTerrainHeight(float, float) const {
    return 0.0f;
}
float3 CollisionManager::GetTerrainNormal(float, float, float) const {
    return float3::UNIT_Y;
}
bool CollisionManager::RayIntersectsTerrain(const float3&, const float3&, float, float&) const {
    return false;
}
bool CollisionManager::GroundCollision(node_cl&, float) const {
    return false;
}
void CollisionManager::AddStaticCollider(std::shared_ptr<FStaticCollider> collider) {
    static_colliders.push_back(std::move(collider));
}
void CollisionManager::RemoveStaticCollider(int) {}
void CollisionManager::AddBoxCollider(FStaticBoxCollider*) {}
void CollisionManager::RemoveBoxCollider(const std::shared_ptr<FStaticBoxCollider>&) {}
int CollisionManager::AddCollisionTriangle(float3, float3, float3, int) {
    return 0;
}
void CollisionManager::RemoveCollisionTriangle(int) {}
size_t CollisionManager::GetTriangleCount() const {
    return 0;
}
uint32_t CollisionManager::hashfunc(uint32_t key) const {
    return key & hash_mask;
}
void CollisionManager::hash_add(int, int, int, float) {}
uint32_t CollisionManager::hash_find(int, int) const {
    return 0;
}
bool CollisionManager::NodeCollision(node_cl&, float) const {
    return false;
}
bool CollisionManager::RayCast(const Ray&, float, HitData&) const {
    return false;
}
void CollisionManager::AddNodeCollider(NodesColliderComponent* collider) {
    node_colliders.push_back(collider);
}
void CollisionManager::RemoveNodeCollider(NodesColliderComponent*) {}

float3 primitiveCollision(node_cl&, float3, float, float3, float, const physics_material&, float) {
    return float3::ZERO;
}
float fexp(float) {
    return 0.0f;
}

} // namespace NorvikEngine
