// Collision world: the material table, terrain lookup, the static-collider hash and the queries on
// it (ground and scenery contact of nodes, ray casts).
//
// The node queries run on every physics worker at once, so they are const, allocate nothing and
// write only the node passed in.
#include "collision/CollisionManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "collision/NodesColliderComponent.h"
#include "collision/StaticColliders.h"
#include "collision/TerrainComponent.h"
#include "math/Math.h"
#include "softbody/SoftBodyTypes.h"

namespace NorvikEngine {
namespace {

// The hash's byte-mixing table. Any fixed table of well-mixed words serves: every lookup also
// compares the full cell key, so the table decides only which cells share a bucket. Generated at
// compile time (splitmix64) so it is the same on every build.
constexpr std::array<uint32_t, 256> MakeSbox() {
    std::array<uint32_t, 256> table{};
    uint64_t state = 0x6E6F7276696B2021ull;
    for (auto& word : table) {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        word = static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
    }
    return table;
}
constexpr std::array<uint32_t, 256> sbox = MakeSbox();

// Unit vector by division (not by multiplying with the reciprocal, which rounds differently); a zero
// vector stays zero.
float3 Normalised(float3 v) {
    const float len = v.length();
    if (len > 0.0f) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
    return v;
}

} // namespace

int32_t CellCoordinate(float v) {
    // Truncation toward zero. Out-of-range values (a node flung far away, NaN) map to INT32_MIN as
    // the hardware conversion does, instead of being undefined behaviour.
    if (v > -2147483648.0f && v < 2147483648.0f) {
        return static_cast<int32_t>(v);
    }
    return std::numeric_limits<int32_t>::min();
}

CollisionManager::CollisionManager()
    : top_height(new float[HASH_BUCKETS]), buckets(new std::vector<hash_entry>[HASH_BUCKETS]) {
    std::fill(top_height.get(), top_height.get() + HASH_BUCKETS, Math::NEG_INFINITY);
}

CollisionManager::~CollisionManager() = default;

// ---------------------------------------------------------------------------------------------
// Materials

void CollisionManager::AddPhysicsMaterial(const physics_material& material) {
    physics_material entry = material;
    entry.id = static_cast<int32_t>(materials.size());
    materials.push_back(entry);
    material_entries.push_back(&materials.back());
}

const physics_material& CollisionManager::GetPhysicsMaterial(float x, float z) const {
    for (int32_t i = 0; i < terrain_count; ++i) {
        if (terrains[static_cast<size_t>(i)]->Contains(x, z)) {
            return GetPhysicsMaterial(terrains[static_cast<size_t>(i)]->GetPhysicsMaterial(x, z));
        }
    }
    return DEFAULT_PHYSICS_MATERIAL;
}

// ---------------------------------------------------------------------------------------------
// Terrains

void CollisionManager::AddTerrain(std::shared_ptr<TerrainComponent> terrain) {
    // The ground queries rely on the terrain's top-height tables matching its heights.
    terrain->BuildTileTops();
    terrain->BuildLevelCells();
    ground_top = std::max(ground_top, terrain->top);
    terrains.push_back(std::move(terrain));
    ++terrain_count;
}

void CollisionManager::ClearTerrains() {
    terrain_count = 0;
    ground_top = 0.0f;
    terrains.clear();
}

namespace {
// First terrain (in registration order) containing (x, z), or null.
const TerrainComponent* FindTerrain(const std::vector<std::shared_ptr<TerrainComponent>>& terrains,
                                    int32_t count, float x, float z) {
    for (int32_t i = 0; i < count; ++i) {
        const TerrainComponent* terrain = terrains[static_cast<size_t>(i)].get();
        if (terrain->Contains(x, z)) {
            return terrain;
        }
    }
    return nullptr;
}
} // namespace

float CollisionManager::GetTerrainHeight(float x, float z) const {
    const TerrainComponent* terrain = FindTerrain(terrains, terrain_count, x, z);
    return terrain ? terrain->GetHeight(x, z) : 0.0f;
}

float3 CollisionManager::GetTerrainNormal(float x, float y, float z) const {
    const TerrainComponent* terrain = FindTerrain(terrains, terrain_count, x, z);
    return terrain ? terrain->GetNormal(x, y, z) : float3::UNIT_Y;
}

bool CollisionManager::RayIntersectsTerrain(const float3& origin, const float3& direction, float maxDistance,
                                            float& height) const {
    const TerrainComponent* terrain = FindTerrain(terrains, terrain_count, origin.x, origin.z);
    return terrain && terrain->RayIntersectsTerrain(origin, direction, maxDistance, height);
}

bool CollisionManager::GroundCollision(node_cl& node, float dt) const {
    const float x = node.position.x;
    const float y = node.position.y;
    const float z = node.position.z;
    // Above every terrain and the plane outside them: no ground can be above the node.
    if (y > ground_top) {
        return false;
    }
    // The first terrain containing (x, z) supplies height, material and normal; its factors are
    // computed once here (the same expressions Contains and GetHeight use, so the same bits).
    const TerrainComponent* terrain = nullptr;
    float u = 0.0f;
    float v = 0.0f;
    for (int32_t i = 0; i < terrain_count; ++i) {
        if (terrains[static_cast<size_t>(i)]->GetFactors(x, z, u, v)) {
            terrain = terrains[static_cast<size_t>(i)].get();
            break;
        }
    }
    // Outside every terrain the ground is the plane y = 0 with the default material.
    // A node clear of the ground of its tile gets −inf here and so no contact, as it would from
    // the exact height.
    const TerrainComponent::GroundPoint ground =
        terrain ? terrain->GetGroundAboveByFactor(u, v, y) : TerrainComponent::GroundPoint{0.0f, false};
    const float h = ground.height;
    if (!(h > y)) {
        return false;
    }
    const physics_material& material =
        terrain ? GetPhysicsMaterial(terrain->GetPhysicsMaterialByFactor(u, v)) : DEFAULT_PHYSICS_MATERIAL;
    // On a level cell the normal's two offset lookups would both find h again.
    const float3 normal = !terrain       ? float3::UNIT_Y
                          : ground.level ? terrain->level_normal
                                         : terrain->GetNormal(x, h, z);
    node.force += primitiveCollision(node, node.velocity, node.Mass, normal, dt, material, h - y);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Static colliders

void CollisionManager::AddStaticCollider(std::shared_ptr<FStaticCollider> collider) {
    // Init first: a box enters the hash under the current size of box_colliders, which is exactly
    // the index the append below gives it.
    collider->Init(*this);
    static_colliders.push_back(collider);
    if (auto box = std::dynamic_pointer_cast<FStaticBoxCollider>(collider)) {
        box_colliders.push_back(std::move(box));
    }
}

void CollisionManager::RemoveStaticCollider(int id) {
    for (const auto& collider : static_colliders) {
        if (collider->id != id) {
            continue;
        }
        collider->Destroy(*this);
        if (auto box = std::dynamic_pointer_cast<FStaticBoxCollider>(collider)) {
            RemoveBoxCollider(box);
        }
    }
    std::erase_if(static_colliders, [id](const auto& collider) { return collider->id == id; });
}

void CollisionManager::AddBoxCollider(FStaticBoxCollider* box) {
    const auto reference = static_cast<int32_t>(box_colliders.size());
    // Both ends use the same truncating cell function as the lookups, so a box at negative
    // coordinates is entered in every cell a node inside it can be looked up in.
    const int32_t cx0 = CellCoordinate(box->world_min.x);
    const int32_t cx1 = CellCoordinate(box->world_max.x);
    const int32_t cz0 = CellCoordinate(box->world_min.z);
    const int32_t cz1 = CellCoordinate(box->world_max.z);
    for (int64_t cx = cx0; cx <= cx1; ++cx) {
        for (int64_t cz = cz0; cz <= cz1; ++cz) {
            hash_add(static_cast<int32_t>(cx), static_cast<int32_t>(cz), reference, box->world_max.y);
        }
    }
}

void CollisionManager::RemoveBoxCollider(const std::shared_ptr<FStaticBoxCollider>& box) {
    // The slot stays, empty: later boxes keep the references the hash holds for them, and every
    // lookup skips an empty slot, so the removed box is never met again.
    for (auto& slot : box_colliders) {
        if (slot == box) {
            slot.reset();
        }
    }
}

int CollisionManager::AddCollisionTriangle(float3 t0, float3 t1, float3 t2, int material) {
    collision_tri_t tri;
    tri.t0 = t0;
    tri.t1 = t1;
    tri.t2 = t2;
    tri.material = &GetPhysicsMaterial(material);

    const float3 e1 = t1 - t0;
    const float3 e2 = t2 - t0;
    const float3 n = Normalised(e1.cross(e2));
    tri.frame.FromAxes(e1, e2, n);
    tri.inverse_frame = tri.frame.Inverse(1e-6f);

    const float3 grow(0.1f);
    tri.bounds_min =
        float3(std::min({t0.x, t1.x, t2.x}), std::min({t0.y, t1.y, t2.y}), std::min({t0.z, t1.z, t2.z})) -
        grow;
    tri.bounds_max =
        float3(std::max({t0.x, t1.x, t2.x}), std::max({t0.y, t1.y, t2.y}), std::max({t0.z, t1.z, t2.z})) +
        grow;
    tri.bounds_state = 1;
    tri.active = true;

    const int index = static_cast<int>(triangles.size());
    // Cell keys are unique for cells −32767 … 32767 on each axis (further out the 16-bit halves of
    // the key overlap), so triangles are entered within that range, negative cells included: the
    // scenery of a track lies on both sides of the origin, as boxes do. Both ends go through the
    // lookups' truncating cell function, so on the negative side the cell holding the bound's
    // maximum (truncated up towards zero) is entered too.
    const auto cell = [](float v) { return CellCoordinate(std::clamp(v, -32767.0f, 32767.0f)); };
    const int32_t cx0 = cell(tri.bounds_min.x);
    const int32_t cx1 = cell(tri.bounds_max.x);
    const int32_t cz0 = cell(tri.bounds_min.z);
    const int32_t cz1 = cell(tri.bounds_max.z);
    // A NaN vertex gives NaN bounds (no cell coordinate): no node or ray can ever be under such a
    // triangle, so it is kept in the table but entered in no cell.
    constexpr int32_t noCell = std::numeric_limits<int32_t>::min();
    const bool finite = cx0 != noCell && cx1 != noCell && cz0 != noCell && cz1 != noCell;
    for (int32_t cx = cx0; finite && cx <= cx1; ++cx) {
        for (int32_t cz = cz0; cz <= cz1; ++cz) {
            hash_add(cx, cz, TRIANGLE_REFERENCE + index, tri.bounds_max.y);
        }
    }
    triangles.push_back(tri);
    return index;
}

void CollisionManager::RemoveCollisionTriangle(int index) {
    if (index >= 0 && static_cast<size_t>(index) < triangles.size()) {
        triangles[static_cast<size_t>(index)].active = false;
    }
}

uint32_t CollisionManager::hashfunc(uint32_t key) const {
    uint32_t h = sbox[key & 0xFFu] * 3u;
    h = (h ^ sbox[(key >> 8) & 0xFFu]) * 3u;
    h = (h ^ sbox[(key >> 16) & 0xFFu]) * 3u;
    h = (h ^ sbox[(key >> 24) & 0xFFu]) * 3u;
    return h & hash_mask;
}

void CollisionManager::hash_add(int cx, int cz, int reference, float top) {
    const uint32_t key = CellKey(cx, cz);
    const uint32_t bucket = hashfunc(key);
    buckets[bucket].push_back(hash_entry{key, reference});
    top_height[bucket] = std::max(top_height[bucket], top);
    top_all = std::max(top_all, top);
}

uint32_t CollisionManager::hash_find(int cx, int cz) const {
    return hashfunc(CellKey(cx, cz));
}

// ---------------------------------------------------------------------------------------------
// Node contact

namespace {
bool StrictlyInside(const float3& p, const float3& lo, const float3& hi) {
    return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z;
}
bool InsideInclusive(const float3& p, const float3& lo, const float3& hi) {
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}
} // namespace

bool CollisionManager::NodeCollision(node_cl& node, float dt) const {
    const float3 p = node.position;
    // Above everything in the world (or an empty world): the bucket test below would say the same.
    if (p.y > top_all) {
        return false;
    }
    const uint32_t key = CellKey(CellCoordinate(p.x), CellCoordinate(p.z));
    const uint32_t bucket = hashfunc(key);
    // Above everything ever entered in this bucket: nothing to touch, and the bucket stays cold.
    if (p.y > top_height[bucket]) {
        return false;
    }

    bool contact = false;
    const collision_tri_t* best = nullptr;
    float bestDepth = 100.0f;
    for (const hash_entry& entry : buckets[bucket]) {
        if (entry.key != key) {
            continue;
        }
        if (entry.reference < TRIANGLE_REFERENCE) {
            const auto slot = static_cast<size_t>(entry.reference);
            if (entry.reference < 0 || slot >= box_colliders.size() || !box_colliders[slot]) {
                continue; // removed box
            }
            const FStaticBoxCollider& box = *box_colliders[slot];
            if (!StrictlyInside(p, box.world_min, box.world_max)) {
                continue;
            }
            const float3 l = box.inverse_rotation * (p - box.position);
            if (!StrictlyInside(l, box.local_min, box.local_max)) {
                continue;
            }
            // Push out through the nearest face; earlier faces win ties.
            float nearest = l.z - box.local_min.z;
            float3 face = float3::NEGATIVE_UNIT_Z;
            const float distances[5] = {box.local_max.z - l.z, l.x - box.local_min.x, box.local_max.x - l.x,
                                        l.y - box.local_min.y, box.local_max.y - l.y};
            const float3 faces[5] = {float3::UNIT_Z, float3::NEGATIVE_UNIT_X, float3::UNIT_X,
                                     float3::NEGATIVE_UNIT_Y, float3::UNIT_Y};
            for (int f = 0; f < 5; ++f) {
                if (distances[f] < nearest) {
                    nearest = distances[f];
                    face = faces[f];
                }
            }
            const float3 normal = box.rotation * face;
            node.force += primitiveCollision(node, node.velocity, node.Mass, normal, dt,
                                             DEFAULT_PHYSICS_MATERIAL, 0.0f);
            contact = true;
        } else {
            const auto index = static_cast<size_t>(entry.reference - TRIANGLE_REFERENCE);
            if (index >= triangles.size()) {
                continue;
            }
            const collision_tri_t& tri = triangles[index];
            if (!tri.active || !InsideInclusive(p, tri.bounds_min, tri.bounds_max)) {
                continue;
            }
            const float3 abc = tri.inverse_frame * (p - tri.t0);
            // Within 0.1 m under the plane and inside the projection. The double-precision
            // comparisons keep the edges of neighbouring triangles from leaking or overlapping.
            const double a = abc.x;
            const double b = abc.y;
            const double c = abc.z;
            if (a >= 0.0 && b >= 0.0 && a + b <= 1.0 && c < 0.0 && c > -0.1 && -abc.z < bestDepth) {
                best = &tri;
                bestDepth = -abc.z;
            }
        }
    }
    if (best) {
        const float3 normal = best->frame * float3::UNIT_Z;
        node.force += primitiveCollision(node, node.velocity, node.Mass, normal, dt, *best->material, 0.0f);
        node.material_id = best->material->id;
        contact = true;
    }
    return contact;
}

float CollisionManager::SceneryTopIn(float x0, float z0, float x1, float z1) const {
    // Every cell of a small region costs one hash, against one per node for the nodes in it.
    constexpr int64_t kMostCells = 64;
    if (top_all == Math::NEG_INFINITY) {
        return top_all;
    }
    // Truncation is monotone within the cell range, so every point of the region is looked up in
    // a cell of the rectangle spanned by the corners' cells.
    constexpr int32_t noCell = std::numeric_limits<int32_t>::min();
    const int32_t cx0 = CellCoordinate(x0);
    const int32_t cx1 = CellCoordinate(x1);
    const int32_t cz0 = CellCoordinate(z0);
    const int32_t cz1 = CellCoordinate(z1);
    if (cx0 == noCell || cx1 == noCell || cz0 == noCell || cz1 == noCell || cx1 < cx0 || cz1 < cz0 ||
        (int64_t{cx1} - cx0 + 1) * (int64_t{cz1} - cz0 + 1) > kMostCells) {
        return top_all;
    }
    float top = Math::NEG_INFINITY;
    for (int32_t cx = cx0; cx <= cx1; ++cx) {
        for (int32_t cz = cz0; cz <= cz1; ++cz) {
            top = std::max(top, top_height[hashfunc(CellKey(cx, cz))]);
        }
    }
    return top;
}

// ---------------------------------------------------------------------------------------------
// Ray cast

bool CollisionManager::RayCast(const Ray& ray, float maxDistance, HitData& hit) const {
    if (ray.direction == float3::ZERO || !(maxDistance > 0.0f)) {
        return false;
    }
    float3 p = ray.origin;
    while ((p - ray.origin).length() <= maxDistance) {
        const uint32_t key = CellKey(CellCoordinate(p.x), CellCoordinate(p.z));
        for (const hash_entry& entry : buckets[hashfunc(key)]) {
            if (entry.key != key) {
                continue;
            }
            if (entry.reference < TRIANGLE_REFERENCE) {
                const auto slot = static_cast<size_t>(entry.reference);
                if (entry.reference < 0 || slot >= box_colliders.size() || !box_colliders[slot]) {
                    continue; // removed box
                }
                const FStaticBoxCollider& box = *box_colliders[slot];
                float near = 0.0f;
                float far = 0.0f;
                if (RayBoxIntersection(ray, box, near, far) && far <= maxDistance) {
                    hit.point = ray.origin + ray.direction * near;
                    hit.normal = Normalised(hit.point - box.position);
                    hit.distance = near;
                    hit.id = box.id;
                    return true;
                }
            } else {
                const auto index = static_cast<size_t>(entry.reference - TRIANGLE_REFERENCE);
                if (index >= triangles.size() || !triangles[index].active) {
                    continue;
                }
                const collision_tri_t& tri = triangles[index];
                float t = 0.0f;
                if (RayTriangleIntersection(ray, tri, t) && t <= maxDistance) {
                    hit.point = ray.origin + ray.direction * t;
                    hit.normal = tri.frame.GetColumn(2);
                    hit.distance = t;
                    return true;
                }
            }
        }
        const float3 next = p + ray.direction;
        // A direction too short to move p any more (far from the origin, or tiny) would march
        // forever without leaving the maximum distance.
        if (next == p) {
            break;
        }
        p = next;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Body colliders

void CollisionManager::AddNodeCollider(NodesColliderComponent* collider) {
    node_colliders.push_back(collider);
    ++node_collider_generation;
}

void CollisionManager::RemoveNodeCollider(NodesColliderComponent* collider) {
    std::erase(node_colliders, collider);
    ++node_collider_generation;
}

void CollisionManager::ApplyBodyContacts() {
    for (NodesColliderComponent* collider : node_colliders) {
        collider->ApplyBodyContacts();
    }
}

} // namespace NorvikEngine
