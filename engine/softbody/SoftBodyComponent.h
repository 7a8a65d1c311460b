// The soft body: a lattice of point masses (nodes) joined by spring-damper edges, the body of a car
// or of any deformable object. Each physics step every node collides with the collision world and
// is integrated (semi-implicit Euler), then every edge applies its force, yields plastically or
// breaks, then the active shocks are driven. Once per frame the body publishes node positions, the
// velocity of node 0, its node contacts and the edges broken since the previous frame.
//
// Depends on: app (Component, Object, Application frame time), math (float3, Quaternion),
// the world its nodes collide with (NodeWorld, implemented by the collision world).
//
// Other components of the same object reach into the node array through GetNodes(): it is sized
// once at construction and never reallocated, so node pointers stay valid for the body's life.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "app/Component.h"
#include "math/Quaternion.h"
#include "math/float3.h"
#include "norvik/norvik_records_softbody.h"
#include "softbody/SoftBodyTypes.h"

namespace NorvikEngine {

class NodeWorld;
class SoftBodyComponent;

namespace EdgeLanes {
/// The edge kernel with eight AVX2 lanes over edges [0, count); returns the number it handled (a
/// multiple of eight). Only for a processor with AVX2.
int RunAvx2(SoftBodyComponent& body, int count);
} // namespace EdgeLanes

class SoftBodyComponent : public Component {
public:
    int GetPriority() override { return 0; }
    void Start() override;
    void PhysicsUpdate() override;
    void BridgeRead() override {}
    void BridgeWrite() override;
    void Reset() override;
    void Sync() override;

    /// Collision and integration of one node.
    void CalculateNode(node_cl& node);
    /// The same against a given collision world (the step looks it up once, not per node). A node
    /// above groundTop skips the ground query and one above sceneryTop the scenery query: bounds
    /// under which those queries provably report no contact and change nothing.
    void CalculateNode(node_cl& node, const NodeWorld* world, float groundTop, float sceneryTop);
    /// Force, plastic set and breaking of edge index.
    void CalculateEdge(int index);
    /// The elastic fast path, else CalculateEdge: what the step does with one edge.
    void ApplyEdge(int index);
    /// ApplyEdge over edges [0, count) in blocks of vector lanes (8 with AVX2, then 4 with SSE2),
    /// bit for bit as one by one; returns the number handled, the rest is left to the caller.
    int ApplyEdgeBlocks(int count);
    /// Widest kernel the step may use, in lanes: 8, 4 or 1 (scalar). The widest the processor
    /// runs is the default; tests lower it to compare the kernels' bits.
    static void LimitEdgeLanes(int lanes);
    static int MaxEdgeLanes();
    /// Shock actuation, the last part of every step.
    void CalcShocks();
    /// Once-per-frame shock control from the body's tilt (end of BridgeWrite).
    void CalcShocksSync();
    /// Number of unbroken edges touching node (0 for a node without edges).
    int GetNumActiveConnectedEdges(int node) const;
    /// Records an edge as broken for the broken-edge channel.
    void ProcessBrokenEdge(int edge);
    /// Translates the whole body so that node 0 lands on position, m; the zero vector does nothing.
    /// rotation is not used.
    void SetPosition(float3 position, Quaternion rotation);
    void UpdateOrigin() {}

    node_cl* GetNodes() { return nodes.data(); }
    const node_cl* GetNodes() const { return nodes.data(); }
    int GetNodeCount() const { return nodeCount; }
    edge_cl* GetEdges() { return edges.data(); }
    const edge_cl* GetEdges() const { return edges.data(); }
    int GetEdgeCount() const { return edgeCount; }
    const std::vector<shock_cl>& GetShocks() const { return shocks; }
    const std::vector<std::vector<int32_t>>& GetNodeNeighbours() const { return nodeNeighbours; }
    const std::vector<std::vector<int32_t>>& GetNodeEdges() const { return nodeEdges; }
    const SB_Axis& GetAxis() const { return axis; }

    int32_t nodeCount = 0;
    int32_t edgeCount = 0;
    /// The edges: the values of every step as rows, the rest as records, with the same indices.
    edge_rows edgeRows;
    std::vector<edge_cl> edges;
    /// Never resized after construction.
    std::vector<node_cl> nodes;
    std::vector<shock_cl> shocks;
    /// Per node, the indices of the nodes it shares an edge with (body-contact back-face test).
    std::vector<std::vector<int32_t>> nodeNeighbours;
    /// Per node, the indices of the edges touching it, ascending (breaking rule).
    std::vector<std::vector<int32_t>> nodeEdges;
    /// Node indices: Center, X (right), Y (up), Z (forward).
    SB_Axis axis{0, 0, 0, 0};
    /// World positions captured by Sync for the next BridgeWrite, m.
    std::vector<float3> positionSnapshot;
    std::mutex snapshotMutex;
    /// Initial orientation of the body.
    Quaternion rotation{0.0f, 0.0f, 0.0f, 0.0f};

    // Game-side exchange memory (owned by the game side, valid for the component's life).
    norvik_float3* positionsOut = nullptr;
    const norvik_float3* originIn = nullptr;
    norvik_float3* velocityOut = nullptr;
    int32_t hitCapacity = 0;
    int32_t* hitCountOut = nullptr;
    norvik_node_hit_record* hitsOut = nullptr;
    int32_t brokenCapacity = 0;
    int32_t* brokenCountOut = nullptr;
    norvik_broken_edge_record* brokenOut = nullptr;

    /// Every edge passed to ProcessBrokenEdge since the start or the last reset, in order. Reserved
    /// for two entries per edge at construction so a step never allocates.
    std::vector<int32_t> brokenEdges;
    /// Physics steps since the last BridgeWrite.
    int32_t stepsSinceWrite = 0;
    /// World offset of every local position, m; fixed after Start.
    float3 origin;
    /// Current shock extension, fraction of the base rest length, about [-0.1, 0.1].
    float shockOffset = 0.0f;
    /// Shock travel direction: -1, 0 or +1.
    int32_t shockDirection = 0;
    /// Pause timer of the shock control, s.
    float shockTimer = 0.0f;
    /// Per edge, 1 once the edge has been published as broken through the broken-edge channel;
    /// cleared by Reset. Sized at construction.
    std::vector<uint8_t> brokenReported;
};

} // namespace NorvikEngine
