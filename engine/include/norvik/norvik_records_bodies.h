/* Bridge records: mesh body (type id 2), dynamic edge (type id 4), rigid sphere (type id 9).
 *
 * Pointers marked "exchange" address game-side memory that the engine reads or writes every frame
 * or step; they must stay valid and unmoved while the component exists. Pointers marked "set-up"
 * are copied while the command runs.
 *
 * A mesh body or dynamic edge refers to the soft body of its own object: the soft body's record
 * must come earlier in the same record list, and every node or edge index must lie inside that soft
 * body. Otherwise the command fails with a last-error message and the object is not registered. */
#ifndef NORVIK_RECORDS_BODIES_H
#define NORVIK_RECORDS_BODIES_H

#include <stddef.h>

#include "norvik_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Type id 2: a render mesh whose vertices follow three nodes each (CPU deformation). 80 bytes. */
typedef struct d_meshbody_comp_data {
    int32_t anchor_node_a;          /* anchor frame origin node; negative: node 0 is the anchor */
    int32_t anchor_node_b;          /* second node of the anchor frame */
    int32_t anchor_node_c;          /* third node of the anchor frame */
    norvik_float3 anchor_offset;    /* anchor in the anchor frame (coefficients of its three vectors) */
    norvik_float3 rotation_euler;   /* mesh rotation about X, Y, Z, degrees */
    int32_t candidate_count;        /* number of candidate node indices */
    const int32_t* candidate_nodes; /* set-up: node indices the vertices may bind to */
    int32_t vertex_count;           /* number of mesh vertices */
    int32_t reserved;               /* zero (padding) */
    norvik_float3* vertices;        /* exchange: rest vertices (mesh frame, m), then deformed ones */
    norvik_float3* normals;         /* exchange: rest normals, then deformed ones */
    norvik_float3* anchor_out;      /* exchange: anchor world position, m */
} d_meshbody_comp_data;

/** Type id 4: scales the rest length of one soft-body edge every step. 16 bytes. */
typedef struct d_dynamic_edge_comp_data {
    int32_t edge_index;     /* index into the soft body's edges */
    int32_t reserved;       /* zero (padding) */
    const float* factor_in; /* exchange: rest-length factor (1 keeps the starting length); change
                               it only while no physics job runs */
} d_dynamic_edge_comp_data;

/** Type id 9: a rigid sphere falling under gravity. 24 bytes. */
typedef struct d_regidbody_data {
    float mass;                 /* kg */
    float radius;               /* m */
    norvik_float3* position_io; /* exchange: initial centre, then the centre every frame, m */
    float* time_out;            /* exchange: simulated time since creation, s */
} d_regidbody_data;

#ifdef __cplusplus
}
#endif

NORVIK_CHECK_LAYOUT(sizeof(d_meshbody_comp_data) == 80);
NORVIK_CHECK_LAYOUT(offsetof(d_meshbody_comp_data, anchor_node_a) == 0);
NORVIK_CHECK_LAYOUT(offsetof(d_meshbody_comp_data, anchor_node_b) == 4);
NORVIK_CHECK_LAYOUT(offsetof(d_meshbody_comp_data, anchor_node_c) == 8);
NORVIK_CHECK_LAYOUT(offsetof(d_meshbody_comp_data, anchor_offset) == 12);
NORVIK_CHECK_LAYOUT(offsetof(d_meshbody_comp_data, rotation_euler) == 24);
NORVIK_CHECK_LAYOUT(offsetof(d_meshbody_comp_data, candidate_count) == 36);
NORVIK_CHECK_LAYOUT(offsetof(d_meshbody_comp_data, candidate_nodes) == 40);
NORVIK_CHECK_LAYOUT(offsetof(d_meshbody_comp_data, vertex_count) == 48);
NORVIK_CHECK_LAYOUT(offsetof(d_meshbody_comp_data, vertices) == 56);
NORVIK_CHECK_LAYOUT(offsetof(d_meshbody_comp_data, normals) == 64);
NORVIK_CHECK_LAYOUT(offsetof(d_meshbody_comp_data, anchor_out) == 72);

NORVIK_CHECK_LAYOUT(sizeof(d_dynamic_edge_comp_data) == 16);
NORVIK_CHECK_LAYOUT(offsetof(d_dynamic_edge_comp_data, edge_index) == 0);
NORVIK_CHECK_LAYOUT(offsetof(d_dynamic_edge_comp_data, factor_in) == 8);

NORVIK_CHECK_LAYOUT(sizeof(d_regidbody_data) == 24);
NORVIK_CHECK_LAYOUT(offsetof(d_regidbody_data, mass) == 0);
NORVIK_CHECK_LAYOUT(offsetof(d_regidbody_data, radius) == 4);
NORVIK_CHECK_LAYOUT(offsetof(d_regidbody_data, position_io) == 8);
NORVIK_CHECK_LAYOUT(offsetof(d_regidbody_data, time_out) == 16);

#endif
