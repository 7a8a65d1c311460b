// Mesh deformation: the car's authored render meshes follow its soft body. Every vertex is bound
// once to three nearby skeleton nodes and stored in the frame they span; every frame the compute
// kernel "URPCRPMU" rebuilds positions and normals from the current node positions.
//
//   MeshComponent       one deformable mesh with its own program instance;
//   MeshController      merges the car's non-tyre MeshComponent meshes into one and deforms that;
//   StaticMeshComponent a rigid part placed and oriented from three nodes every frame.
//
// Depends on the soft-body adapter (node positions, rest positions, centre) and the host's
// meshes, renderers and compute programs (the CPU kernel of the same name runs headless).
#pragma once

#include "bridge/FComponent.h"
#include "bridge/HostBinding.h"

#include "host/assets/Compute.h"
#include "host/assets/Mesh.h"
#include "host/components/Rendering.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Bridge {

class SoftBodyComponent;

/// One vertex binding, the 24-byte element of "basisBuffer".
struct VertexBasis {
    norvik_float3 pos;      ///< the vertex in its binding frame (e1, e2, n coordinates)
    std::int32_t posInt[3]; ///< anchor node a, second node b, third node c
};
static_assert(sizeof(VertexBasis) == 24);
static_assert(offsetof(VertexBasis, posInt) == 12);

/// Three authored integers (node indices or a flag in X).
struct IntVector3 {
    std::int32_t X = 0, Y = 0, Z = 0;
};

/// Binds the skeleton-frame point p (metres) to three of the candidate nodes `verts` whose rest
/// positions are `nodes`: the nearest (a), the next nearest (b), and the nearest remaining one
/// that is at least 45° off the a→b direction (c). Missing choices fall back to node 0.
VertexBasis BindVertex(Vector3 p, const std::vector<std::int32_t>& verts,
                       const std::vector<norvik_float3>& nodes);
/// The inverse of the frame (e1, e2, n) of a binding at the rest positions, applied to a direction
/// or point offset; a singular frame gives zero.
Vector3 ToBindingFrame(const VertexBasis& basis, const std::vector<norvik_float3>& nodes, Vector3 v);

/// The kernel's result for one binding, on the CPU: the deformed position relative to `origin`.
Vector3 DeformPoint(const VertexBasis& basis, const std::vector<Vector3>& nodes, Vector3 origin);

/// The program instance and buffers that deform one mesh.
class MeshDeformer {
public:
    static constexpr const char* kKernel = "URPCRPMU";

    ~MeshDeformer() { Release(); }
    /// Private copy of the preloaded program, kernel lookup, vertex buffer made writable by compute
    /// and bound, bindings and converted normals uploaded, nodes uploaded.
    void SetUp(Host::Mesh& mesh, const std::vector<VertexBasis>& bindings,
               const std::vector<Vector3>& normals, const std::vector<Vector3>& nodePositions);
    /// Uploads the nodes, sets "currentPos" and dispatches one thread per vertex.
    void Deform(const std::vector<Vector3>& nodePositions, Vector3 currentPos);
    void Release();
    bool ready() const { return tempObject != nullptr; }
    Host::ComputeProgram* program() const { return tempObject.get(); }

private:
    std::shared_ptr<Host::ComputeProgram> tempObject;  ///< private copy of the preloaded program
    std::unique_ptr<Host::GraphicsBuffer> tempObject2; ///< "nBuffer": node positions
    std::unique_ptr<Host::GraphicsBuffer> tempObject3; ///< "basisBuffer": bindings
    std::unique_ptr<Host::GraphicsBuffer> tempObject4; ///< "snBuffer": rest normals, binding frame
    Host::GraphicsBuffer* tempObject5 = nullptr;       ///< "verticesBuffer": the mesh's own
    int kernel = -1;
    std::int32_t vertexCount = 0;
};

class MeshComponent : public FComponent {
public:
    bool active = false;             ///< does anything at all only when set
    Vector3 Offset;                  ///< mesh frame → skeleton frame, metres
    std::vector<std::int32_t> verts; ///< candidate node indices
    IntVector3 initIntPos;           ///< X < 0 pins the mesh node to the world origin
    std::int32_t vertexCount = 0;

    const MeshDeformer& deformer() const { return deformer_; }
    Host::Mesh* mesh() const { return _mesh.get(); }

protected:
    void OnAfterInit() override;
    void OnTick(float dt) override;
    void OnComponentDestroy() override;

private:
    std::shared_ptr<Host::Mesh> _mesh;
    Host::MeshRenderer* _renderer = nullptr;
    SoftBodyComponent* _softBodyComponent = nullptr;
    MeshDeformer deformer_;
};

/// One source mesh of the merge: its candidates, offset and merged vertex indices.
struct FNMesh {
    std::vector<std::int32_t> verts;
    Vector3 Offset;
    std::vector<std::int32_t> vertexIndexes;
};

class MeshController : public FComponent {
public:
    /// For one source mesh: the merged vertex index of every index-buffer entry of every
    /// sub-mesh, in sub-mesh order then index order.
    struct Conversion {
        std::vector<std::int32_t> values;
    };

    IntVector3 initIntPos; ///< not used
    std::int32_t vertexCount = 0;

    /// Merges the filters' meshes into one mesh on `bodyObject` (its own filter and renderer);
    /// vertices with equal position and texture coordinate become one.
    static void DoConversion(Host::Node& bodyObject, const std::vector<Host::MeshFilter*>& entry1,
                             std::shared_ptr<Host::Mesh>& result1, std::vector<Conversion>& result2);
    void InitializeMesh(const Host::Mesh& mesh, const FNMesh& source,
                        std::vector<VertexBasis>& bindings) const;

    Host::Node* body() const { return _tr; }
    const MeshDeformer& deformer() const { return deformer_; }

protected:
    void OnAfterInit() override;
    void OnTick(float dt) override;
    void OnComponentDestroy() override;

private:
    Host::Node* _tr = nullptr;
    SoftBodyComponent* _softBodyComponent = nullptr;
    MeshDeformer deformer_;
};

class StaticMeshComponent : public FComponent {
public:
    Vector3 Offset;        ///< not used
    IntVector3 initIntPos; ///< node indices X, Y, Z that carry the part
    float width = 0.0f; ///< part width along the Y→X axis, metres (its centre sits half of it from node Y)

protected:
    void OnAfterInit() override;
    void OnTick(float dt) override;

private:
    SoftBodyComponent* _softBodyComponent = nullptr;
};

} // namespace NorvikEngine::Bridge
