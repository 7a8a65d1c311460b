/* Bridge records of the runtime: record lists, object ids, command records, ray-cast result. */
#ifndef NORVIK_RECORDS_CORE_H
#define NORVIK_RECORDS_CORE_H

#include <stddef.h>

#include "norvik_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Entry 0 of a record list: the number of items that follow. A list of n items is n + 1
 *  contiguous 16-byte entries; the pointer passed with command 0 or 4 addresses this entry. */
typedef struct norvik_record_list_header {
    int32_t count;    /* n */
    int32_t reserved; /* zero */
    void* unused;     /* zero (null pointer) */
} norvik_record_list_header;

/** Entries 1 … n of a record list: a type id (NorvikEngine type ids) and the record's address.
 *  Item k starts at byte 16 + 16k of the list. */
typedef struct NativeCollectionItem {
    int32_t TypeId;
    int32_t reserved; /* zero */
    void* Data;
} NativeCollectionItem;

/** Type id 0: the id of an object or collider, chosen by the game side. 4 bytes. */
typedef struct d_fobject_data {
    int32_t id;
} d_fobject_data;

/** Type id 10, record of command 3: `count` consecutive 20-byte physics material entries
 *  (layout in norvik_records_collision.h). 16 bytes. */
typedef struct d_material_list_data {
    int32_t count;
    int32_t reserved; /* zero */
    void* entries;
} d_material_list_data;

/** Type id 18, record of command 7: move (and optionally first reset) an object. 36 bytes. */
typedef struct d_set_position_data {
    int32_t id;
    uint8_t reset; /* nonzero: reset the object before moving it */
    uint8_t reserved[3];
    norvik_float3 pos;     /* metres, world */
    norvik_quaternion rot; /* x, y, z, w */
} d_set_position_data;

/** Result of PhysicsRayCast, 36 bytes. On a miss every field, id included, is 0. */
typedef struct RayCastResult {
    norvik_float3 point;  /* hit point, metres */
    norvik_float3 normal; /* surface normal at the hit */
    float distance;       /* metres along the ray */
    int32_t id;           /* collider hit (-1 for a static triangle mesh) */
    int32_t hit;          /* 1 when something was hit, else 0 */
} RayCastResult;

/** Command codes of SortData. 2 is undefined. */
enum {
    NORVIK_CMD_ADD_OBJECT = 0,             /* record list of one object */
    NORVIK_CMD_REMOVE_OBJECT = 1,          /* int32 object id */
    NORVIK_CMD_ADD_MATERIALS = 3,          /* d_material_list_data */
    NORVIK_CMD_ADD_STATIC_COLLIDER = 4,    /* record list of one collider */
    NORVIK_CMD_REMOVE_STATIC_COLLIDER = 5, /* int32 collider id */
    NORVIK_CMD_RESET_OBJECT = 6,           /* int32 object id */
    NORVIK_CMD_SET_OBJECT_POSITION = 7     /* d_set_position_data */
};

#ifdef __cplusplus
}
#endif

NORVIK_CHECK_LAYOUT(sizeof(norvik_record_list_header) == 16);
NORVIK_CHECK_LAYOUT(sizeof(NativeCollectionItem) == 16);
NORVIK_CHECK_LAYOUT(offsetof(NativeCollectionItem, TypeId) == 0);
NORVIK_CHECK_LAYOUT(offsetof(NativeCollectionItem, Data) == 8);
NORVIK_CHECK_LAYOUT(sizeof(d_fobject_data) == 4);
NORVIK_CHECK_LAYOUT(sizeof(d_material_list_data) == 16);
NORVIK_CHECK_LAYOUT(offsetof(d_material_list_data, count) == 0);
NORVIK_CHECK_LAYOUT(offsetof(d_material_list_data, entries) == 8);
NORVIK_CHECK_LAYOUT(sizeof(d_set_position_data) == 36);
NORVIK_CHECK_LAYOUT(offsetof(d_set_position_data, id) == 0);
NORVIK_CHECK_LAYOUT(offsetof(d_set_position_data, reset) == 4);
NORVIK_CHECK_LAYOUT(offsetof(d_set_position_data, pos) == 8);
NORVIK_CHECK_LAYOUT(offsetof(d_set_position_data, rot) == 20);
NORVIK_CHECK_LAYOUT(sizeof(RayCastResult) == 36);
NORVIK_CHECK_LAYOUT(offsetof(RayCastResult, point) == 0);
NORVIK_CHECK_LAYOUT(offsetof(RayCastResult, normal) == 12);
NORVIK_CHECK_LAYOUT(offsetof(RayCastResult, distance) == 24);
NORVIK_CHECK_LAYOUT(offsetof(RayCastResult, id) == 28);
NORVIK_CHECK_LAYOUT(offsetof(RayCastResult, hit) == 32);

#endif
