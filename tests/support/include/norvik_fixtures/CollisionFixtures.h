// Small builders shared by the collision tests and benchmarks: a node at rest, terrain records from
// a height function, boxes and meshes from their bridge records.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "collision/CollisionManager.h"
#include "collision/StaticColliders.h"
#include "collision/TerrainComponent.h"
#include "softbody/SoftBodyTypes.h"

namespace NorvikTest {

using NorvikEngine::float3;

/// A 1 kg node at `position` with friction multiplier 1, gravity already in its force accumulator.
inline NorvikEngine::node_cl MakeNode(float3 position, float3 velocity = float3::ZERO) {
    NorvikEngine::node_cl node;
    node.Mass = 1.0f;
    node.Friction = 1.0f;
    node.position = position;
    node.velocity = velocity;
    node.force = float3(0.0f, -9.8f, 0.0f);
    return node;
}

/// A terrain of n × n samples over [origin, origin + size] with heights h(i, j) and a W × H map.
struct TerrainRecord {
    std::vector<float> heights;
    std::vector<int32_t> materials;
    d_terrain_comp_data record{};

    TerrainRecord(float3 origin, float3 size, int n, const std::function<float(int, int)>& h, int columns = 1,
                  int rows = 1, int material = 0)
        : heights(static_cast<size_t>(n * n)), materials(static_cast<size_t>(columns * rows), material) {
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                heights[static_cast<size_t>(j * n + i)] = h(i, j);
            }
        }
        record.position = origin;
        record.size = size;
        record.resolution = n;
        record.material_columns = columns;
        record.material_rows = rows;
        record.heights = heights.data();
        record.material_map = materials.data();
    }

    std::shared_ptr<NorvikEngine::TerrainComponent> Build() const {
        return NorvikEngine::TerrainComponent::FromRecord(record);
    }
};

/// Record of an axis-aligned box (identity rotation unless given) with half extents `half`.
inline d_box_collider_data BoxRecord(float3 centre, float3 half,
                                     NorvikEngine::Quaternion rotation = NorvikEngine::Quaternion()) {
    d_box_collider_data record{};
    record.position = centre;
    record.center = float3::ZERO;
    record.scale = float3::UNIT_SCALE;
    record.rotation = rotation;
    record.bounds_min = -half;
    record.bounds_max = half;
    return record;
}

inline std::shared_ptr<NorvikEngine::FStaticBoxCollider> AddBox(NorvikEngine::CollisionManager& world, int id,
                                                                float3 centre, float3 half,
                                                                NorvikEngine::Quaternion rotation = {}) {
    auto box = std::make_shared<NorvikEngine::FStaticBoxCollider>(id, 8, BoxRecord(centre, half, rotation));
    world.AddStaticCollider(box);
    return box;
}

/// Adds a mesh of the given world triangles (identity transform) and returns it.
inline std::shared_ptr<NorvikEngine::StaticMeshCollider> AddMesh(NorvikEngine::CollisionManager& world,
                                                                 int id, const std::vector<float3>& vertices,
                                                                 const std::vector<int32_t>& indices,
                                                                 int material = 0) {
    std::vector<norvik_float3> verts(vertices.begin(), vertices.end());
    d_mesh_collider_data record{};
    record.scale = float3::UNIT_SCALE;
    record.position = float3::ZERO;
    record.orientation = NorvikEngine::Quaternion();
    record.material = material;
    record.vertCount = static_cast<int32_t>(verts.size());
    record.vertBuffer = verts.data();
    record.trgCount = static_cast<int32_t>(indices.size());
    record.trgBuffer = indices.data();
    auto mesh = std::make_shared<NorvikEngine::StaticMeshCollider>(world, id, 15, record);
    world.AddStaticCollider(mesh);
    return mesh;
}

/// A flat square of two triangles at height y over [x0, x1] × [z0, z1], facing up.
inline std::shared_ptr<NorvikEngine::StaticMeshCollider> AddFloor(NorvikEngine::CollisionManager& world,
                                                                  int id, float x0, float x1, float z0,
                                                                  float z1, float y, int material = 0) {
    return AddMesh(world, id, {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, {0, 2, 1, 0, 3, 2},
                   material);
}

} // namespace NorvikTest
