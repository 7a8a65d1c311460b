// Mesh body: CPU deformation of a render mesh by its object's soft body. At Start every vertex is
// bound once to three nodes (a, b, c) and stored as coordinates in the frame (e1, e2, n) those
// nodes span; every frame the game side's vertex and normal arrays are rebuilt from the nodes'
// published positions, together with an anchor point the host can use to place the mesh.
//
// Depends on: app (Component, Object, Initializer), math (float3, Quaternion, Matrix3,
// FastInvSqrt), softbody (SoftBodyComponent, node_cl).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Component.h"
#include "math/float3.h"
#include "norvik/norvik_records_bodies.h"

namespace NorvikEngine {

class SoftBodyComponent;

/// One vertex binding: three node indices and the vertex in their frame (coefficients of e1, e2, n).
struct vertex_offset {
    int32_t node_a = 0;
    int32_t node_b = 0;
    int32_t node_c = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class MeshBodyComponent : public Component {
public:
    void Start() override;
    void BridgeWrite() override;
    bool HasStepWork() const override { return false; }

    /// Rewrites the game side's vertex and normal arrays and the anchor from the soft body's
    /// published node positions.
    void UpdateVerticles();

    int32_t anchorNodeA = 0; ///< negative: node 0 is the anchor and the anchor frame is not used
    int32_t anchorNodeB = 0;
    int32_t anchorNodeC = 0;
    float3 anchorOffset;  ///< anchor in the anchor frame (coefficients of e_b, e_c, m)
    float3 rotationEuler; ///< mesh rotation about X, Y, Z, degrees
    int32_t vertexCount = 0;
    int32_t candidateCount = 0;
    std::vector<int32_t> candidates;
    std::vector<float3> restVertices; ///< vertices in the body frame, m
    std::vector<float3> restNormals;  ///< normals in their vertex's binding frame
    std::vector<vertex_offset> bindings;
    norvik_float3* verticesIo = nullptr; ///< game side: rest vertices in, deformed vertices out (m)
    norvik_float3* normalsIo = nullptr;  ///< game side: rest normals in, deformed normals out
    norvik_float3* anchorOut = nullptr;  ///< game side: anchor world position (m)
    std::shared_ptr<SoftBodyComponent> body;
    float3 anchor; ///< last anchor world position, m
};

/// Creates the component and adds it to object. The object's soft body must already be part of
/// it (earlier in the same record list), and every anchor node (unless anchor_node_a < 0) and
/// candidate must be one of its nodes; the counts must not be negative and the buffers a positive
/// count needs must not be null. Otherwise throws std::runtime_error naming the item and adds
/// nothing.
void init_MeshBodyComponent(std::shared_ptr<Object>& object, const d_meshbody_comp_data& record);

} // namespace NorvikEngine
