/* Value types shared by every record: vectors, rotations, rays, and the export macro. */
#ifndef NORVIK_TYPES_H
#define NORVIK_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
#define NORVIK_EXTERN_C extern "C"
#else
#define NORVIK_EXTERN_C
#endif

#define NORVIK_API NORVIK_EXTERN_C __attribute__((visibility("default")))

#ifdef __cplusplus
#define NORVIK_CHECK_LAYOUT(expr) static_assert(expr, #expr)
#else
#define NORVIK_CHECK_LAYOUT(expr) _Static_assert(expr, #expr)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** Three float32 in x, y, z order; 12 bytes. World axes: Y up, metres. */
typedef struct norvik_float3 {
    float x, y, z;
} norvik_float3;

/** Rotation quaternion stored x, y, z, w (w last); 16 bytes. */
typedef struct norvik_quaternion {
    float x, y, z, w;
} norvik_quaternion;

/** A ray: origin, then direction (need not be unit length; a cast advances in steps of its length). */
typedef struct norvik_ray {
    norvik_float3 origin;
    norvik_float3 direction;
} norvik_ray;

#ifdef __cplusplus
}
#endif

NORVIK_CHECK_LAYOUT(sizeof(norvik_float3) == 12);
NORVIK_CHECK_LAYOUT(sizeof(norvik_quaternion) == 16);
NORVIK_CHECK_LAYOUT(sizeof(norvik_ray) == 24);

#endif
