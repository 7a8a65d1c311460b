// Run-time records of a soft body: nodes (point masses), edges (spring-dampers between two nodes:
// the values every step uses as rows of arrays, the rest as one record per edge), active shocks,
// and the contact record published to the game side each frame.
//
// Other components reach into these records directly: wheels push and read tread and hub nodes,
// the collision world writes the contact outputs of a node, body contact sets body_contact, the
// mesh body follows positions and dynamic edges rescale rest lengths. Field names are therefore
// part of the engine's internal contract; the order serves the step (the vector kernels assert
// what they rely on).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/float3.h"

namespace NorvikEngine {

/// One point mass of a soft body. What the step reads and writes for every node fills the first
/// 64 bytes, one cache line (nodes are aligned to lines), as four 16-byte rows: position and mass,
/// velocity and friction, force and a spare float, world position and the flags. The edge pass
/// reads the first two rows and adds to the third; keeping the rows apart means a read never
/// overlaps a force row still being written, and position and velocity load as one 32-byte row.
struct alignas(64) node_cl {
    /// Position relative to the body origin, m; the integrated quantity.
    float3 local_position;
    /// Node mass, kg (> 0).
    float Mass = 0.0f;
    /// Velocity, m/s.
    float3 velocity;
    /// Multiplier of every friction force on this node, dimensionless (>= 0).
    float Friction = 0.0f;
    /// Force accumulator, N: everything that acts on the node until its next integration.
    float3 force;
    /// 1 / Mass, set by Start as the rest lengths are (the force row's fourth float, which every
    /// force sum leaves as it is), so the integration multiplies instead of dividing.
    float inverse_mass = 0.0f;
    /// World position = local_position + origin, m; what collision and the game side use.
    float3 position;
    /// The node takes part in no collision and is never reported as a hit.
    bool NoGround = false;
    /// Touched the terrain or a static collider in the current step (rewritten every step).
    bool in_contact = false;
    /// Touched another body; set by body contact, cleared by the nodes collider and by Reset.
    bool body_contact = false;
    /// Corner of one of the body's collision triangles: protected from losing its last edges.
    bool on_surface = false;
    /// Index of the node in its body's node array.
    int32_t index = 0;
    /// Id of the physics material of the node's last contact (written by the collision world).
    int32_t material_id = 0;
    /// Spare value, 0 at construction; read by nothing.
    float spare1 = 0.0f;
    /// Smoothed tangential slip speed of the node's contacts, m/s (>= 0).
    float slip = 0.0f;
    /// Force the node exerted on the surface at its last contact, N.
    float3 contact_force;
    /// Tangential velocity at the last contact, m/s.
    float3 slip_velocity;
    /// Sum of contact forces since the node was last reported in a hit record, N.
    float3 accumulated_contact_force;
    /// local_position as left by Start, m; Reset returns the node there.
    float3 start_position;
};

static_assert(offsetof(node_cl, velocity) == 16 && offsetof(node_cl, force) == 32 &&
                  offsetof(node_cl, position) == 48 && offsetof(node_cl, on_surface) == 63,
              "the step's fields fill one line as four rows");

/// Edge kinds by their type value; any other value (1 included) is a plain elastic edge.
enum EdgeType : int32_t {
    EDGE_PLASTIC = 0, ///< yields plastically beyond its limits
    EDGE_SUPPORT = 2, ///< pushes only: no spring force while stretched, breaks when overstretched
    EDGE_BOUNDED = 3, ///< stiffens sharply beyond its stretch and compression bounds
};

/// A bounded edge stiffens towards these beyond its bounds.
constexpr float BOUND_SPRING = 9000000.0f; // N/m
constexpr float BOUND_DAMPING = 12000.0f;  // N·s/m

/// What the edge pass reads and writes of every edge in every step, one array per value, indexed
/// by edge: a block of edges loads each value as one vector, and the pass streams only these
/// arrays, not the whole edge records. Sized with the edge records (resize) and never resized
/// after construction.
struct edge_rows {
    /// The two ends, indices into the body's node array (set with SetEnds).
    std::vector<int32_t> node1;
    std::vector<int32_t> node2;
    /// The same ends as byte offsets into the node array, which the edge kernel adds to the
    /// array's address without a multiplication.
    std::vector<int32_t> offset1;
    std::vector<int32_t> offset2;
    /// Current rest length, m (changed by plastic set, shocks, steering and dynamic edges).
    std::vector<float> rest_length;
    /// Spring constant k, N/m.
    std::vector<float> spring;
    /// Damping constant c, N·s/m.
    std::vector<float> damping;
    /// Force magnitude up to which the edge is purely elastic, N.
    std::vector<float> elastic_limit;
    /// Signed edge force of the last step, N (positive pushes the nodes apart).
    std::vector<float> stress;
    /// Edge kind, see EdgeType.
    std::vector<int32_t> type;
    /// Stretch bound as a fraction of the rest length (types 2 and 3), dimensionless; read only
    /// for those kinds.
    std::vector<float> long_bound;
    /// Compression bound as a fraction of the rest length (type 3), dimensionless.
    std::vector<float> short_bound;
    /// 1: the edge takes no further part in the simulation (until Reset); else 0.
    std::vector<uint8_t> broken;

    size_t size() const { return rest_length.size(); }
    void SetEnds(size_t edge, int32_t a, int32_t b) {
        node1[edge] = a;
        node2[edge] = b;
        offset1[edge] = a * static_cast<int32_t>(sizeof(node_cl));
        offset2[edge] = b * static_cast<int32_t>(sizeof(node_cl));
    }
    /// Every array to count edges; new edges join nodes 0 and 0 and have every value 0.
    void resize(size_t count) {
        node1.resize(count, 0);
        node2.resize(count, 0);
        offset1.resize(count, 0);
        offset2.resize(count, 0);
        rest_length.resize(count, 0.0f);
        spring.resize(count, 0.0f);
        damping.resize(count, 0.0f);
        elastic_limit.resize(count, 0.0f);
        stress.resize(count, 0.0f);
        type.resize(count, 0);
        long_bound.resize(count, 0.0f);
        short_bound.resize(count, 0.0f);
        broken.resize(count, 0);
    }
};

/// The rest of an edge: what only the full path (plastic set, breaking), Start and Reset read.
/// Record i belongs to row i of the body's edge_rows.
struct edge_cl {
    /// When this edge breaks, every edge of its destroy group breaks.
    bool is_master = false;
    /// Group id compared by master edges.
    int32_t destroy_group = 0;
    /// Compressive deformation threshold, N (positive).
    float compress_limit = 0.0f;
    /// Tensile deformation threshold, N; compared with the signed force, so it is negative.
    float stretch_limit = 0.0f;
    /// Force magnitude at which the edge breaks, N.
    float strength = 0.0f;
    /// Plastic coefficient, [0, 1]: 0 keeps only the length beyond the threshold as permanent
    /// set, 1 keeps the whole stretch or compression.
    float plastic_coef = 0.0f;
    /// Carried from the skeleton; read by nothing.
    float sbd_spring = 0.0f;
    float sbd_damp = 0.0f;
    /// Factor applied to the measured length to obtain the rest length, dimensionless; <= 0 means 1.
    float precompression = 0.0f;
    /// Rest length computed by Start, m.
    float base_rest_length = 0.0f;
    /// Values as they were at Start, restored by Reset (N, N, N/m, N·s/m).
    float initial_strength = 0.0f;
    float initial_elastic_limit = 0.0f;
    float initial_spring = 0.0f;
    float initial_damping = 0.0f;
};

/// One active shock: an edge whose rest length the shock control lengthens or shortens.
struct shock_cl {
    /// Index into the body's edge array.
    int32_t edge_id = 0;
    /// +1 lengthens with a positive offset, -1 shortens; any other value makes the entry inert.
    int32_t side = 0;
};

/// Contact record written into the game side's hit buffer once per frame (48 bytes, shared memory;
/// same layout as the public norvik_node_hit_record).
struct node_hit_record {
    /// Node world position, m.
    float3 position;
    /// Tangential velocity at the contact, m/s.
    float3 slip_velocity;
    /// Mean contact force over the steps since the previous publication, N.
    float3 force;
    /// Smoothed slip speed, m/s.
    float slip;
    /// Index of the node in its body.
    int32_t node_index;
    /// Physics material of the contact.
    int32_t material_id;
};

static_assert(sizeof(node_hit_record) == 48, "node_hit_record is shared with the game side");
static_assert(offsetof(node_hit_record, position) == 0);
static_assert(offsetof(node_hit_record, slip_velocity) == 12);
static_assert(offsetof(node_hit_record, force) == 24);
static_assert(offsetof(node_hit_record, slip) == 36);
static_assert(offsetof(node_hit_record, node_index) == 40);
static_assert(offsetof(node_hit_record, material_id) == 44);

} // namespace NorvikEngine
