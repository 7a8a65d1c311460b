#include "softbody/SoftBodyInit.h"

#include <stdexcept>
#include <string>

#include "app/Initializer.h"
#include "app/Object.h"
#include "softbody/SkeletonFormat.h"
#include "softbody/SoftBodyComponent.h"

namespace NorvikEngine {
namespace {

void CheckIndex(int64_t value, size_t count, const std::string& what) {
    if (value < 0 || static_cast<uint64_t>(value) >= count) {
        throw std::runtime_error("Soft body: " + what + " = " + std::to_string(value) +
                                 " is out of range (count " + std::to_string(count) + ")");
    }
}

// Everything the step and the frame write dereference later is checked here, where the sender
// can still be told which item is wrong.
void ValidateSkeleton(const SB_Config& config) {
    const size_t nodeCount = config.Nodes.size();
    const size_t edgeCount = config.Edges.size();
    if (nodeCount == 0) {
        throw std::runtime_error("Soft body: the skeleton has no nodes");
    }
    for (size_t i = 0; i < edgeCount; ++i) {
        const SB_Edge& e = config.Edges[i];
        CheckIndex(e.Node1, nodeCount, "edge " + std::to_string(i) + " Node1");
        CheckIndex(e.Node2, nodeCount, "edge " + std::to_string(i) + " Node2");
    }
    for (size_t i = 0; i < config.Shocks.size(); ++i) {
        CheckIndex(config.Shocks[i].EdgeId, edgeCount, "shock " + std::to_string(i) + " EdgeId");
    }
    CheckIndex(config.Axis.Center, nodeCount, "axis Center");
    CheckIndex(config.Axis.X, nodeCount, "axis X");
    CheckIndex(config.Axis.Y, nodeCount, "axis Y");
    CheckIndex(config.Axis.Z, nodeCount, "axis Z");
}

void InitFromRecord(std::shared_ptr<Object>& object, void* record) {
    if (record == nullptr) {
        throw std::runtime_error("Soft body: null set-up record");
    }
    init_SoftBodyComponent(object, *static_cast<const d_softbody_comp_data*>(record));
}

} // namespace

NORVIK_REGISTER_COMPONENT(TypeId::SoftBody, InitFromRecord);

void init_SoftBodyComponent(std::shared_ptr<Object>& object, const d_softbody_comp_data& record) {
    if (record.skeleton == nullptr) {
        throw std::runtime_error("Soft body: null skeleton handle");
    }
    const SB_Config& skeleton = record.skeleton->config;
    ValidateSkeleton(skeleton);

    auto body = std::make_shared<SoftBodyComponent>();
    body->rotation = record.rotation;

    NodeIndexMap nodeIndex;
    body->nodes.resize(skeleton.Nodes.size());
    for (size_t i = 0; i < skeleton.Nodes.size(); ++i) {
        const SB_Node& n = skeleton.Nodes[i];
        node_cl& node = body->nodes[i];
        node.index = static_cast<int32_t>(i);
        node.local_position = float3(n.X, n.Y, n.Z);
        node.Mass = n.Mass;
        node.Friction = n.Friction;
        node.spare0 = 0.0f;
        node.spare1 = 0.0f;
        node.NoGround = n.NoGround;
        nodeIndex[&node] = static_cast<int>(i);
    }

    body->edges.resize(skeleton.Edges.size());
    for (size_t i = 0; i < skeleton.Edges.size(); ++i) {
        const SB_Edge& s = skeleton.Edges[i];
        edge_cl& edge = body->edges[i];
        edge.broken = false;
        edge.is_master = s.IsMaster;
        edge.destroy_group = s.DestroyGroup;
        edge.type = s.Type;
        edge.node1 = &body->nodes[static_cast<size_t>(s.Node1)];
        edge.node2 = &body->nodes[static_cast<size_t>(s.Node2)];
        edge.spring = s.Spring;
        edge.damping = s.Damping;
        edge.elastic_limit = s.DeformLimit;
        edge.compress_limit = s.DeformLimit;
        edge.stretch_limit = s.DeformLimitExpansion; // a negative force, sign kept
        edge.strength = s.Strength;
        edge.stress = s.Stress;
        edge.plastic_coef = s.PlasticCoef;
        edge.long_bound = s.Longbound;
        edge.short_bound = s.Shortbound;
        edge.sbd_spring = s.SbdSpring;
        edge.sbd_damp = s.SbdDamp;
        edge.precompression = s.Precompression;
    }

    body->shocks.reserve(skeleton.Shocks.size());
    for (const SB_ActiveShock& s : skeleton.Shocks) {
        body->shocks.push_back(shock_cl{s.EdgeId, s.Side});
    }

    body->nodeCount = static_cast<int32_t>(body->nodes.size());
    body->edgeCount = static_cast<int32_t>(body->edges.size());
    body->axis = skeleton.Axis;

    body->positionsOut = record.positions_out;
    body->originIn = record.origin_in;
    body->velocityOut = record.velocity_out;
    body->hitCapacity = record.hit_capacity;
    body->hitCountOut = record.hit_count_out;
    body->hitsOut = record.hits_out;
    body->brokenCapacity = record.broken_capacity;
    body->brokenCountOut = record.broken_count_out;
    body->brokenOut = record.broken_out;

    // Room for every edge breaking twice (a master group re-lists its members), so breaking
    // inside a step does not allocate in any ordinary crash.
    body->brokenEdges.reserve(2 * body->edges.size());
    body->brokenReported.assign(body->edges.size(), uint8_t{0});

    calcNodeConnectivityGraph(body, nodeIndex);
    object->AddComponent(body);
}

void calcNodeConnectivityGraph(const std::shared_ptr<SoftBodyComponent>& body, NodeIndexMap& nodeIndex) {
    const size_t count = static_cast<size_t>(body->nodeCount);
    body->nodeNeighbours.assign(count, {});
    body->nodeEdges.assign(count, {});
    for (size_t i = 0; i < body->edges.size(); ++i) {
        const edge_cl& edge = body->edges[i];
        if (edge.node1 == nullptr || edge.node2 == nullptr) {
            continue;
        }
        const int a = nodeIndex[edge.node1];
        const int b = nodeIndex[edge.node2];
        if (a >= 0 && b >= 0) {
            const auto e = static_cast<int32_t>(i);
            body->nodeNeighbours[static_cast<size_t>(a)].push_back(b);
            body->nodeEdges[static_cast<size_t>(a)].push_back(e);
            body->nodeNeighbours[static_cast<size_t>(b)].push_back(a);
            body->nodeEdges[static_cast<size_t>(b)].push_back(e);
        }
    }
}

} // namespace NorvikEngine
