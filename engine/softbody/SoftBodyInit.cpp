/*
 * Turns a skeleton configuration and a set-up record into a ready SoftBodyComponent and attaches
 * it to an object. The type-erased entry point forwards to the typed one, which checks skeleton
 * and record first, then copies nodes, edges and shocks, stores the exchange pointers, builds the
 * connectivity lists and attaches the body last. Bad input raises std::runtime_error with a text
 * naming the item. The copying code does no checks of its own and relies on validation having run
 * before it.
 */
#include "softbody/SoftBodyInit.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/Initializer.h"
#include "app/Object.h"
#include "softbody/SkeletonFormat.h"
#include "softbody/SoftBodyComponent.h"

namespace NorvikEngine {
namespace {

// The sign test comes before the cast because a negative value would turn into a huge unsigned
// one. With count 8, the value 7 passes while 8 and -1 throw. With count 0 every value is refused.
void CheckIndex(int64_t value, size_t count, const std::string& what) {
    if (value < 0 || static_cast<uint64_t>(value) >= count) {
        throw std::runtime_error("Soft body: " + what + " = " + std::to_string(value) +
                                 " is out of range (count " + std::to_string(count) + ")");
    }
}

// One non-finite value turns the whole body to NaN within a step, so each is refused by name.
void CheckFinite(float value, const std::string& what) {
    if (!std::isfinite(value)) {
        throw std::runtime_error("Soft body: " + what + " is " + std::to_string(value) +
                                 ", not a finite number");
    }
}

void CheckNotNull(const void* pointer, const char* field) {
    if (pointer == nullptr) {
        throw std::runtime_error(std::string("Soft body: ") + field + " is null");
    }
}

// Everything the step and the frame write dereference later is checked here, where the sender
// can still be told which item is wrong.
void ValidateSkeleton(const SB_Config& config) {
    // Both counts are taken once and serve as the bounds for every index check below: nodes for
    // edge ends and axis, edges for shocks.
    const size_t nodeCount = config.Nodes.size();
    const size_t edgeCount = config.Edges.size();
    if (nodeCount == 0) {
        throw std::runtime_error("Soft body: the skeleton has no nodes");
    }
    for (size_t i = 0; i < nodeCount; ++i) {
        const SB_Node& n = config.Nodes[i];
        const std::string node = "node " + std::to_string(i) + " ";
        CheckFinite(n.X, node + "X");
        CheckFinite(n.Y, node + "Y");
        CheckFinite(n.Z, node + "Z");
        CheckFinite(n.Friction, node + "Friction");
        // The step divides by the mass.
        if (!(n.Mass > 0.0f) || !std::isfinite(n.Mass)) {
            throw std::runtime_error("Soft body: " + node + "Mass is " + std::to_string(n.Mass) +
                                     ", not a positive finite number");
        }
    }
    for (size_t i = 0; i < edgeCount; ++i) {
        const SB_Edge& e = config.Edges[i];
        const std::string edge = "edge " + std::to_string(i) + " ";
        // Both ends must be checked before the rest-position test below, which uses them to index
        // Nodes.
        CheckIndex(e.Node1, nodeCount, edge + "Node1");
        CheckIndex(e.Node2, nodeCount, edge + "Node2");
        const std::pair<const char*, float> fields[] = {
            {"Spring", e.Spring},           {"Damping", e.Damping},
            {"DeformLimit", e.DeformLimit}, {"DeformLimitExpansion", e.DeformLimitExpansion},
            {"Strength", e.Strength},       {"Stress", e.Stress},
            {"PlasticCoef", e.PlasticCoef}, {"Shortbound", e.Shortbound},
            {"Longbound", e.Longbound},     {"Precompression", e.Precompression},
            {"SbdSpring", e.SbdSpring},     {"SbdDamp", e.SbdDamp}};
        // Only finiteness is required here, not a sign or range, so a negative
        // DeformLimitExpansion passes, as the stretch limit needs.
        for (const auto& [name, value] : fields) {
            CheckFinite(value, edge + name);
        }
        // An edge of zero rest length has no direction: its force would be 0 x infinity.
        const SB_Node& a = config.Nodes[static_cast<size_t>(e.Node1)];
        const SB_Node& b = config.Nodes[static_cast<size_t>(e.Node2)];
        // The comparison is exact and also catches an edge whose two ends are the same node. It
        // can rely on finite coordinates because the node loop has already run; a NaN would
        // compare unequal and slip through.
        if (a.X == b.X && a.Y == b.Y && a.Z == b.Z) {
            throw std::runtime_error("Soft body: " + edge + "joins nodes " + std::to_string(e.Node1) +
                                     " and " + std::to_string(e.Node2) + " at the same rest position");
        }
    }
    // In a skeleton without edges, any shock is refused, since edgeCount is then 0.
    for (size_t i = 0; i < config.Shocks.size(); ++i) {
        CheckIndex(config.Shocks[i].EdgeId, edgeCount, "shock " + std::to_string(i) + " EdgeId");
    }
    CheckIndex(config.Axis.Center, nodeCount, "axis Center");
    CheckIndex(config.Axis.X, nodeCount, "axis X");
    CheckIndex(config.Axis.Y, nodeCount, "axis Y");
    CheckIndex(config.Axis.Z, nodeCount, "axis Z");
}

// The exchange buffers the frame writes and the start reads: required ones must be there, and
// the values read must be finite.
void ValidateRecord(const d_softbody_comp_data& record) {
    CheckNotNull(record.positions_out, "positions_out");
    CheckNotNull(record.origin_in, "origin_in");
    CheckNotNull(record.velocity_out, "velocity_out");
    CheckNotNull(record.hit_count_out, "hit_count_out");
    // A null hits_out is accepted when the capacity is zero or less; the hit counter above is
    // required in either case.
    if (record.hit_capacity > 0 && record.hits_out == nullptr) {
        throw std::runtime_error("Soft body: hits_out is null with hit_capacity " +
                                 std::to_string(record.hit_capacity));
    }
    // These reads go through origin_in, so they must stay below its null check.
    CheckFinite(record.origin_in->x, "origin_in x");
    CheckFinite(record.origin_in->y, "origin_in y");
    CheckFinite(record.origin_in->z, "origin_in z");
    CheckFinite(record.rotation.x, "rotation x");
    CheckFinite(record.rotation.y, "rotation y");
    CheckFinite(record.rotation.z, "rotation z");
    CheckFinite(record.rotation.w, "rotation w");
}

// Adapter with the untyped signature used for registration. The cast cannot verify the type, so
// the caller must pass a d_softbody_comp_data.
void InitFromRecord(std::shared_ptr<Object>& object, void* record) {
    if (record == nullptr) {
        throw std::runtime_error("Soft body: null set-up record");
    }
    init_SoftBodyComponent(object, *static_cast<const d_softbody_comp_data*>(record));
}

} // namespace

NORVIK_REGISTER_COMPONENT(TypeId::SoftBody, InitFromRecord);

// All validation happens before the body is created, and the object is touched only by the final
// AddComponent, so a refused record leaves the object as it was.
void init_SoftBodyComponent(std::shared_ptr<Object>& object, const d_softbody_comp_data& record) {
    if (record.skeleton == nullptr) {
        throw std::runtime_error("Soft body: null skeleton handle");
    }
    const SB_Config& skeleton = record.skeleton->config;
    ValidateSkeleton(skeleton);
    ValidateRecord(record);

    auto body = std::make_shared<SoftBodyComponent>();
    body->rotation = record.rotation;

    // Sized in one go and filled by index, because pointers into this array are handed out later
    // and must not be invalidated by growth.
    body->nodes.resize(skeleton.Nodes.size());
    for (size_t i = 0; i < skeleton.Nodes.size(); ++i) {
        const SB_Node& n = skeleton.Nodes[i];
        node_cl& node = body->nodes[i];
        node.index = static_cast<int32_t>(i);
        node.local_position = float3(n.X, n.Y, n.Z);
        node.Mass = n.Mass;
        node.Friction = n.Friction;
        node.spare1 = 0.0f;
        node.NoGround = n.NoGround;
    }

    body->edges.resize(skeleton.Edges.size());
    edge_rows& rows = body->edgeRows;
    // Rows and records are two halves of the same edge, so both get the same size and are filled
    // with the same index i.
    rows.resize(skeleton.Edges.size());
    for (size_t i = 0; i < skeleton.Edges.size(); ++i) {
        const SB_Edge& s = skeleton.Edges[i];
        edge_cl& edge = body->edges[i];
        rows.broken[i] = 0;
        edge.is_master = s.IsMaster;
        edge.destroy_group = s.DestroyGroup;
        rows.type[i] = s.Type;
        rows.SetEnds(i, s.Node1, s.Node2);
        rows.spring[i] = s.Spring;
        rows.damping[i] = s.Damping;
        // DeformLimit goes to two places: the row read on every step and the edge record. A limit
        // of 500 starts both elastic_limit and compress_limit at 500.
        rows.elastic_limit[i] = s.DeformLimit;
        edge.compress_limit = s.DeformLimit;
        edge.stretch_limit = s.DeformLimitExpansion; // a negative force, sign kept
        edge.strength = s.Strength;
        rows.stress[i] = s.Stress;
        edge.plastic_coef = s.PlasticCoef;
        rows.long_bound[i] = s.Longbound;
        rows.short_bound[i] = s.Shortbound;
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

    // The exchange pointers are stored as given, not copied from, so their memory must outlive the
    // component.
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

    // Needs nodeCount and the edge ends in edgeRows, so it runs after both are filled and before
    // the body is attached.
    calcNodeConnectivityGraph(*body);
    object->AddComponent(body);
}

// Rebuilds both per-node lists from scratch, so calling it again does not append twice. Edges
// (0,1) and (1,2) give node 1 the neighbours {0, 2} and the edges {0, 1}. Walking edges in index
// order is what keeps nodeEdges ascending. Ends are used as indices unchecked, and the broken flag
// is not consulted.
void calcNodeConnectivityGraph(SoftBodyComponent& body) {
    const auto count = static_cast<size_t>(body.nodeCount);
    body.nodeNeighbours.assign(count, {});
    body.nodeEdges.assign(count, {});
    const edge_rows& rows = body.edgeRows;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int32_t a = rows.node1[i];
        const int32_t b = rows.node2[i];
        const auto e = static_cast<int32_t>(i);
        // Each edge is entered under both ends, and the two lists grow together: entry k of a
        // node's neighbours is reached through entry k of its edges. Two edges between the same
        // pair list that neighbour twice.
        body.nodeNeighbours[static_cast<size_t>(a)].push_back(b);
        body.nodeEdges[static_cast<size_t>(a)].push_back(e);
        body.nodeNeighbours[static_cast<size_t>(b)].push_back(a);
        body.nodeEdges[static_cast<size_t>(b)].push_back(e);
    }
}

} // namespace NorvikEngine
