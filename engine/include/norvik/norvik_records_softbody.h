/* Bridge records and exports of the soft body: its set-up record, the per-frame records it writes
 * into game-side memory, and the skeleton buffer functions.
 *
 * A skeleton describes one soft body (nodes, edges, active shocks, four axis nodes). The binary
 * form (little-endian, no header):
 *   u64 N, N x 22-byte node  {X f32, Y f32, Z f32, Mass f32, CanMove u8, Friction f32, NoGround u8}
 *   u64 E, E x 65-byte edge  {Node1 i32, Node2 i32, Spring, Damping, DeformLimit,
 *                             DeformLimitExpansion, Strength, Stress, PlasticCoef, Shortbound,
 *                             Longbound, Precompression (f32), Type i32, DestroyGroup i32,
 *                             IsMaster u8, SbdSpring f32, SbdDamp f32}
 *   u64 S, S x 8-byte shock  {EdgeId i32, Side i32}
 *   16-byte axis             {Center, X, Y, Z: i32}
 * 40 bytes is the empty skeleton; bytes after the axis are ignored.
 */
#ifndef NORVIK_RECORDS_SOFTBODY_H
#define NORVIK_RECORDS_SOFTBODY_H

#include <stddef.h>

#include "norvik_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Opaque skeleton handle made by ConstructSBUFF and released by FreeSBUFF. */
typedef struct SB_Buffer SB_Buffer;

/** The four axis nodes of a skeleton (node indices): centre, and the nodes marking the body's
    right (X), up (Y) and forward (Z) directions from it; 16 bytes. */
typedef struct SB_Axis {
    int32_t Center;
    int32_t X;
    int32_t Y;
    int32_t Z;
} SB_Axis;

/** Rest positions of a skeleton's nodes in node order, owned by the handle (valid until
    FreeSBUFF); 16 bytes. */
typedef struct SB_NodePositions {
    int32_t count; /**< number of nodes */
    int32_t _pad0;
    const norvik_float3* positions; /**< count positions in the body's frame, metres */
} SB_NodePositions;

/** A node contact published once per frame into the soft body's hit buffer; 48 bytes. A node is
    reported while it touches the terrain, a static collider or another body; at most hit_capacity
    records per frame, lowest node indices first. */
typedef struct norvik_node_hit_record {
    norvik_float3 position;      /**< node world position, metres */
    norvik_float3 slip_velocity; /**< tangential velocity at the contact, m/s */
    norvik_float3 force;         /**< mean contact force since the node was last reported, N;
                                      zero when no physics step ran since the previous frame */
    float slip;                  /**< smoothed tangential slip speed, m/s */
    int32_t node_index;          /**< index of the node in its body */
    int32_t material_id;         /**< engine physics material of the contact */
} norvik_node_hit_record;

/** Broken-edge channel: one broken edge as its two node indices; 8 bytes. At each frame write the
    engine publishes every edge that is broken and not yet published, in edge-index order, up to
    broken_capacity records in broken_out, and their number in *broken_count_out (0 when none).
    Edges beyond the capacity follow in later frames; each edge is published once until the body
    is reset. Every way of breaking counts (overload, destroy group, overstretched support edge).
    A null broken_count_out or broken_out disables the channel. */
typedef struct norvik_broken_edge_record {
    int32_t node1; /**< index of the edge's first node */
    int32_t node2; /**< index of the edge's second node */
} norvik_broken_edge_record;

/** Soft-body set-up record (component type id 1); 88 bytes. Every pointer except skeleton is
    game-side exchange memory that must stay valid at the same address for the component's life.
    The skeleton is read during the command only; the handle may be freed afterwards. A null
    skeleton, a skeleton with no nodes, or an edge, shock or axis index out of range fails the
    command (last error names the bad item) and nothing is registered. */
typedef struct d_softbody_comp_data {
    const SB_Buffer* skeleton;             /**< handle from ConstructSBUFF */
    norvik_float3* positions_out;          /**< node-count entries: node world positions, metres */
    const norvik_float3* origin_in;        /**< read once at start as the body origin, metres */
    int32_t* hit_count_out;                /**< number of hit records of the frame */
    norvik_node_hit_record* hits_out;      /**< hit_capacity records */
    int32_t* broken_count_out;             /**< number of broken-edge records of the frame */
    norvik_broken_edge_record* broken_out; /**< broken_capacity records */
    norvik_float3* velocity_out;           /**< velocity of node 0, m/s */
    int32_t hit_capacity;                  /**< records hits_out can hold (the game sends 1000) */
    int32_t broken_capacity;               /**< records broken_out can hold (the game sends 100) */
    norvik_quaternion rotation;            /**< initial orientation of the body */
} d_softbody_comp_data;

/** A binary skeleton made by SerializeSkeletonBinary, returned by value; 16 bytes. */
typedef struct norvik_skeleton_binary {
    uint8_t* data;   /**< the binary form, freed with FreeSerializeSkeletonBinary; NULL on failure */
    uint64_t length; /**< bytes at data; 0 on failure */
} norvik_skeleton_binary;

/** Reads a binary skeleton (the bytes are copied). Returns NULL on any failure (data shorter than
    its counts announce, a count too large, a negative size, null data) and keeps the reason as the
    last error; the caller frees the handle with FreeSBUFF. Content is not validated here. */
NORVIK_API SB_Buffer* ConstructSBUFF(const uint8_t* data, int32_t size);
/** The axis of a skeleton; four zeros for NULL. */
NORVIK_API SB_Axis GetSBAX(const SB_Buffer* skeleton);
/** The rest positions of a skeleton; count 0 and NULL for NULL. */
NORVIK_API SB_NodePositions GetSBUFF(const SB_Buffer* skeleton);
/** Destroys a skeleton handle; NULL is ignored. */
NORVIK_API void FreeSBUFF(SB_Buffer* skeleton);
/** Converts a JSON skeleton (length bytes, need not be zero-terminated) into the binary form.
    Returns a new array, freed with FreeSerializeSkeletonBinary, and its length in bytes. On
    malformed JSON, a missing key or a value of the wrong type returns {NULL, 0} and keeps the JSON
    library's message as the last error. */
NORVIK_API norvik_skeleton_binary SerializeSkeletonBinary(const uint8_t* text, int32_t length);
/** Frees an array returned by SerializeSkeletonBinary; NULL is ignored. */
NORVIK_API void FreeSerializeSkeletonBinary(uint8_t* data);

#ifdef __cplusplus
}
#endif

NORVIK_CHECK_LAYOUT(sizeof(SB_Axis) == 16);
NORVIK_CHECK_LAYOUT(sizeof(SB_NodePositions) == 16);
NORVIK_CHECK_LAYOUT(offsetof(SB_NodePositions, positions) == 8);

NORVIK_CHECK_LAYOUT(sizeof(norvik_skeleton_binary) == 16);
NORVIK_CHECK_LAYOUT(offsetof(norvik_skeleton_binary, data) == 0);
NORVIK_CHECK_LAYOUT(offsetof(norvik_skeleton_binary, length) == 8);

NORVIK_CHECK_LAYOUT(sizeof(norvik_node_hit_record) == 48);
NORVIK_CHECK_LAYOUT(offsetof(norvik_node_hit_record, position) == 0);
NORVIK_CHECK_LAYOUT(offsetof(norvik_node_hit_record, slip_velocity) == 12);
NORVIK_CHECK_LAYOUT(offsetof(norvik_node_hit_record, force) == 24);
NORVIK_CHECK_LAYOUT(offsetof(norvik_node_hit_record, slip) == 36);
NORVIK_CHECK_LAYOUT(offsetof(norvik_node_hit_record, node_index) == 40);
NORVIK_CHECK_LAYOUT(offsetof(norvik_node_hit_record, material_id) == 44);

NORVIK_CHECK_LAYOUT(sizeof(norvik_broken_edge_record) == 8);

NORVIK_CHECK_LAYOUT(sizeof(d_softbody_comp_data) == 88);
NORVIK_CHECK_LAYOUT(offsetof(d_softbody_comp_data, skeleton) == 0);
NORVIK_CHECK_LAYOUT(offsetof(d_softbody_comp_data, positions_out) == 8);
NORVIK_CHECK_LAYOUT(offsetof(d_softbody_comp_data, origin_in) == 16);
NORVIK_CHECK_LAYOUT(offsetof(d_softbody_comp_data, hit_count_out) == 24);
NORVIK_CHECK_LAYOUT(offsetof(d_softbody_comp_data, hits_out) == 32);
NORVIK_CHECK_LAYOUT(offsetof(d_softbody_comp_data, broken_count_out) == 40);
NORVIK_CHECK_LAYOUT(offsetof(d_softbody_comp_data, broken_out) == 48);
NORVIK_CHECK_LAYOUT(offsetof(d_softbody_comp_data, velocity_out) == 56);
NORVIK_CHECK_LAYOUT(offsetof(d_softbody_comp_data, hit_capacity) == 64);
NORVIK_CHECK_LAYOUT(offsetof(d_softbody_comp_data, broken_capacity) == 68);
NORVIK_CHECK_LAYOUT(offsetof(d_softbody_comp_data, rotation) == 72);

#endif
