// Run-time records of a soft body: nodes (point masses), edges (spring-dampers between two nodes),
// active shocks, and the contact record published to the game side each frame.
//
// Other components reach into these records directly: wheels push and read tread and hub nodes,
// the collision world writes the contact outputs of a node, body contact sets body_contact, the
// mesh body follows positions and dynamic edges rescale rest lengths. Field names are therefore
// part of the engine's internal contract; the order serves the step (the vector kernels assert
// what they rely on).
#pragma once

#include <cstddef>
#include <cstdint>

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
    /// Spare value, 0 at construction; read by nothing (the force row's fourth float).
    float spare0 = 0.0f;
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

/// One spring-damper between two nodes of the same body. Everything the step reads for an edge
/// lies in the first 64 bytes, one cache line (edges are aligned to lines): the ends, then one
/// 32-byte row of rest length, spring, damping, elastic limit, stress, type, flags and group, which
/// the vector kernel reads whole, then the deformation limits.
struct alignas(64) edge_cl {
    /// The two ends, pointing into the body's node array (which is never reallocated).
    node_cl* node1 = nullptr;
    node_cl* node2 = nullptr;
    /// Current rest length, m (changed by plastic set, shocks and dynamic edges).
    float rest_length = 0.0f;
    /// Spring constant k, N/m.
    float spring = 0.0f;
    /// Damping constant c, N·s/m.
    float damping = 0.0f;
    /// Force magnitude up to which the edge is purely elastic, N.
    float elastic_limit = 0.0f;
    /// Signed edge force of the last step, N (positive pushes the nodes apart).
    float stress = 0.0f;
    /// Edge kind, see EdgeType.
    int32_t type = 0;
    /// Takes no further part in the simulation (until Reset).
    bool broken = false;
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
    /// Stretch bound as a fraction of the rest length (types 2 and 3), dimensionless.
    float long_bound = 0.0f;
    /// Compression bound as a fraction of the rest length (type 3), dimensionless.
    float short_bound = 0.0f;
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

static_assert(offsetof(edge_cl, rest_length) == 16 && offsetof(edge_cl, type) == 36 &&
                  offsetof(edge_cl, broken) == 40 && offsetof(edge_cl, destroy_group) == 44 &&
                  offsetof(edge_cl, plastic_coef) + sizeof(float) <= 64,
              "the step's fields fill one line, with one 32-byte row from the rest length on");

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
