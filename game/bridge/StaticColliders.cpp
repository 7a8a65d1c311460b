/*
 * Turns scene colliders into engine records with world position and rotation. A box record carries
 * plain values, while a mesh record points into temporary arrays that the returned action frees.
 */
#include "bridge/StaticColliders.h"

#include "bridge/FWorld.h"

namespace NorvikEngine::Bridge {

FStaticCollider::Action FStaticBoxCollider::OnConstruct(NativeCollection& data) {
    d_box_collider_data record{};
    record.position = ToFloat3(GetPosition());
    record.center = ToFloat3(center);
    record.scale = ToFloat3(GetScale());
    record.rotation = ToQuaternion(node().rotation());
    // Corners lie half a size either side of zero: size (2,4,6) gives (-1,-2,-3) to (1,2,3).
    bounds b(Vector3::zero(), size);
    record.bounds_min = b.min;
    record.bounds_max = b.max;
    data.AddStruct(record);
    return {};
}

FStaticCollider::Action FStaticMeshCollider::OnConstruct(NativeCollection& data) {
    // Set-up buffers: the engine copies the triangles during the command; freed right after.
    auto vertices = std::make_shared<std::vector<norvik_float3>>();
    // The record stores raw pointers, so these arrays must be completely filled before data() is
    // taken below.
    auto indices = std::make_shared<std::vector<std::int32_t>>();
    for (std::uint32_t index : _mesh->triangles())
        indices->push_back(static_cast<std::int32_t>(index));
    for (Vector3 v : _mesh->GetPositions())
        vertices->push_back(ToFloat3(v));

    d_mesh_collider_data record{};
    record.scale = ToFloat3(node().lossyScale());
    record.position = ToFloat3(node().position());
    record.orientation = ToQuaternion(node().rotation());
    // A directly assigned material wins; the name is looked up only without one.
    const FPhysicsMaterial* material = _material ? _material : FWorld::FindPhysicsMaterial(materialName);
    record.material = FWorld::GetPhysicsMaterialId(material);
    record.vertCount = static_cast<std::int32_t>(vertices->size());
    record.vertBuffer = vertices->data();
    record.trgCount = static_cast<std::int32_t>(indices->size());
    record.trgBuffer = indices->data();
    data.AddStruct(record);
    // The captured shared pointers keep both arrays alive after this method returns, until the
    // action has run.
    return [vertices, indices] {
        std::vector<norvik_float3>().swap(*vertices);
        std::vector<std::int32_t>().swap(*indices);
    };
}

} // namespace NorvikEngine::Bridge
