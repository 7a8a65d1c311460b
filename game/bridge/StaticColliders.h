// Static colliders of the scene: boxes and triangle meshes, each sent once as a collider record
// list (id, then the collider record) when the level starts or when it appears later.
#pragma once

#include "bridge/FPhysicsMaterial.h"
#include "bridge/FStaticCollider.h"
#include "bridge/HostBinding.h"

#include "host/assets/Mesh.h"

#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Bridge {

/// A plain pair of corners built from a centre and a size.
struct bounds {
    norvik_float3 min, max;
    bounds(Vector3 c, Vector3 s) : min(ToFloat3(c - 0.5f * s)), max(ToFloat3(c + 0.5f * s)) {}
};

class FStaticBoxCollider : public FStaticCollider {
public:
    Vector3 center;                ///< box centre offset in world axes, metres
    Vector3 size = Vector3::one(); ///< box size before the node's scale, metres

    /// The node's local scale times `size`.
    Vector3 GetScale() const { return Vector3::Scale(node().localScale(), size); }
    /// The node's world position plus `center` (neither rotated nor scaled).
    Vector3 GetPosition() const { return node().position() + center; }

    bool IsValid() const override { return GetScale().sqrMagnitude() >= 9.9999994e-11f; }
    Action OnConstruct(NativeCollection& data) override;
};

class FStaticMeshCollider : public FStaticCollider {
public:
    std::shared_ptr<Host::Mesh> _mesh;
    const FPhysicsMaterial* _material = nullptr; ///< may be empty
    /// Scene files name the material of the world's list; resolved when the record is built.
    std::string materialName;

    const std::shared_ptr<Host::Mesh>& sharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<Host::Mesh> mesh) { _mesh = std::move(mesh); }

    bool IsValid() const override { return _mesh != nullptr; }
    /// Authoring-time hook: there is no mesh filter in this host, so the mesh comes from the
    /// collider's own settings; nothing to do.
    void Reset() {}
    Action OnConstruct(NativeCollection& data) override;
};

} // namespace NorvikEngine::Bridge
