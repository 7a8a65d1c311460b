/* Bridge records: collision world (materials, terrain, static colliders, body colliders). */
#ifndef NORVIK_RECORDS_COLLISION_H
#define NORVIK_RECORDS_COLLISION_H

#include <stddef.h>

#include "norvik_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** One physics material of the add-materials command's list (command 3); 20 bytes. The i-th entry
    ever sent gets engine material id i. */
typedef struct d_physics_material_entry_data {
    float StaticFriction;  /**< static friction coefficient, >= 0 */
    float DynamicFriction; /**< sliding friction coefficient, >= 0 */
    float sVelocity;       /**< Stribeck velocity, m/s */
    float Adhesion;        /**< sticking speed, m/s */
    float FluidFriction;   /**< viscous coefficient, s/m */
} d_physics_material_entry_data;

/** Height-map terrain (component type id 5); 56 bytes. Note: rows come before columns. */
typedef struct d_terrain_comp_data {
    norvik_float3 position;   /**< corner (x, z) and base height (y), metres */
    norvik_float3 size;       /**< extent along x and z, metres; y is the height scale, metres */
    int32_t resolution;       /**< n: the height map has n x n samples */
    int32_t material_rows;    /**< H: material map samples along z */
    int32_t material_columns; /**< W: material map samples along x */
    int32_t _pad0;
    const float* heights;        /**< n*n normalised heights 0..1; sample (i along x, j along z) at j*n + i */
    const int32_t* material_map; /**< H*W engine material ids; cell (c along x, r along z) at r*W + c */
} d_terrain_comp_data;

/** Static oriented box (collider type id 8); 76 bytes. */
typedef struct d_box_collider_data {
    norvik_float3 position;     /**< box centre, metres */
    norvik_float3 center;       /**< carried, not read by the engine */
    norvik_float3 scale;        /**< multiplies the bounds */
    norvik_quaternion rotation; /**< box orientation */
    norvik_float3 bounds_min;   /**< box extent in its own frame before scaling, metres */
    norvik_float3 bounds_max;
} d_box_collider_data;

/** Static triangle mesh (collider type id 15); 72 bytes. Buffers are read only during the command. */
typedef struct d_mesh_collider_data {
    norvik_float3 scale;           /**< applied to each vertex first */
    norvik_float3 position;        /**< added last, metres */
    norvik_quaternion orientation; /**< applied after scaling */
    int32_t material;              /**< engine material id */
    int32_t vertCount;
    const norvik_float3* vertBuffer; /**< vertCount mesh-local vertices, metres */
    int32_t trgCount;                /**< number of triangle indices, three per triangle */
    int32_t _pad0;
    const int32_t* trgBuffer; /**< trgCount vertex indices */
} d_mesh_collider_data;

/** Body collider for body-to-body contact (component type id 6); 16 bytes. */
typedef struct d_nodes_collider_comp_data {
    int32_t count; /**< number of collision triangles */
    int32_t _pad0;
    const int32_t* triangles; /**< 3 * count node indices into the object's soft body */
} d_nodes_collider_comp_data;

#ifdef __cplusplus
}
#endif

NORVIK_CHECK_LAYOUT(sizeof(d_physics_material_entry_data) == 20);
NORVIK_CHECK_LAYOUT(offsetof(d_physics_material_entry_data, FluidFriction) == 16);

NORVIK_CHECK_LAYOUT(sizeof(d_terrain_comp_data) == 56);
NORVIK_CHECK_LAYOUT(offsetof(d_terrain_comp_data, size) == 12);
NORVIK_CHECK_LAYOUT(offsetof(d_terrain_comp_data, resolution) == 24);
NORVIK_CHECK_LAYOUT(offsetof(d_terrain_comp_data, material_rows) == 28);
NORVIK_CHECK_LAYOUT(offsetof(d_terrain_comp_data, material_columns) == 32);
NORVIK_CHECK_LAYOUT(offsetof(d_terrain_comp_data, heights) == 40);
NORVIK_CHECK_LAYOUT(offsetof(d_terrain_comp_data, material_map) == 48);

NORVIK_CHECK_LAYOUT(sizeof(d_box_collider_data) == 76);
NORVIK_CHECK_LAYOUT(offsetof(d_box_collider_data, center) == 12);
NORVIK_CHECK_LAYOUT(offsetof(d_box_collider_data, scale) == 24);
NORVIK_CHECK_LAYOUT(offsetof(d_box_collider_data, rotation) == 36);
NORVIK_CHECK_LAYOUT(offsetof(d_box_collider_data, bounds_min) == 52);
NORVIK_CHECK_LAYOUT(offsetof(d_box_collider_data, bounds_max) == 64);

NORVIK_CHECK_LAYOUT(sizeof(d_mesh_collider_data) == 72);
NORVIK_CHECK_LAYOUT(offsetof(d_mesh_collider_data, position) == 12);
NORVIK_CHECK_LAYOUT(offsetof(d_mesh_collider_data, orientation) == 24);
NORVIK_CHECK_LAYOUT(offsetof(d_mesh_collider_data, material) == 40);
NORVIK_CHECK_LAYOUT(offsetof(d_mesh_collider_data, vertCount) == 44);
NORVIK_CHECK_LAYOUT(offsetof(d_mesh_collider_data, vertBuffer) == 48);
NORVIK_CHECK_LAYOUT(offsetof(d_mesh_collider_data, trgCount) == 56);
NORVIK_CHECK_LAYOUT(offsetof(d_mesh_collider_data, trgBuffer) == 64);

NORVIK_CHECK_LAYOUT(sizeof(d_nodes_collider_comp_data) == 16);
NORVIK_CHECK_LAYOUT(offsetof(d_nodes_collider_comp_data, triangles) == 8);

#endif
