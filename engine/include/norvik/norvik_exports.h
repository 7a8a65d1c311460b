/* The exported C functions of the engine.
 *
 * All are called from the host's main thread, never concurrently. The engine runs its physics job
 * on worker threads between ConvertValue2 and the next ConvertValue.
 *
 * Errors: no exception ever leaves an export. A failing call (an unknown command code, "Undefined
 * command!"; an unknown type id in a record list, "Undefined type cast!"; a bad record) returns
 * normally and keeps its message, which NorvikGetLastError() returns until the next failure or
 * NorvikClearLastError(). Successful calls do not clear it. An object whose record list fails is
 * discarded and not registered; a collider whose record fails is not added.
 *
 * Workers: the pool is created once per process by the first RunTimer1, with 1 worker for up to 2
 * hardware threads, h - 1 for 3 to 7 and 8 for 8 or more. The environment variable NORVIK_WORKERS,
 * when it holds a whole number >= 1, replaces that count (leave cores to a renderer); any other
 * value is ignored.
 */
#ifndef NORVIK_EXPORTS_H
#define NORVIK_EXPORTS_H

#include "norvik_records_core.h"
#include "norvik_types.h"
#include "norvik_version.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Creates the worker pool if none exists, then a fresh application. An old application's objects
 *  are destroyed first (their colliders leave the collision world, which is kept). */
NORVIK_API void RunTimer1(void);
/** Starts every registered object and launches the first physics job. A second call fails with a
 *  message and changes nothing. Before it no job runs: remove and reset requests change the table
 *  without stepping, and a set-position request fails with a message. */
NORVIK_API void RunTimer2(void);
/** Frame update: waits for the physics job, drops destroyed objects, writes results to the
 *  exchange buffers. frameTime in seconds (the game sends 0.0165). */
NORVIK_API void ConvertValue(float frameTime);
/** Reads every object's inputs and launches the next physics job. The argument is not used. */
NORVIK_API void ConvertValue2(float frameTime);
/** Time scale of the simulation (a job runs trunc(33 × scale) steps). A scale outside [0, 10]
 *  (NaN and infinity included) fails with a message and keeps the previous scale. */
NORVIK_API void SetValueS1(float timeScale);
/** Destroys every object, the collision world and the application; the worker pool survives. */
NORVIK_API void StopTimer(void);
/** Command channel: code (NORVIK_CMD_*) and a pointer to that command's record. Ignored when no
 *  application exists. */
NORVIK_API void SortData(int32_t code, void* record);
/** Does nothing. */
NORVIK_API void DisposeEngine(void);
/** Casts a ray into the collision world (created if needed). maxDistance in metres. Use only
 *  while no physics job runs (between ConvertValue and ConvertValue2). A non-finite ray, a NaN
 *  distance, or one that takes more than 2^20 steps of the direction's length, fails with a
 *  message and returns a miss. */
NORVIK_API RayCastResult PhysicsRayCast(const norvik_ray* ray, float maxDistance);

/** The message of the last failed call, "" when there is none. Never NULL; the text is a copy
 *  owned by the calling thread, valid until that thread calls NorvikGetLastError again. */
NORVIK_API const char* NorvikGetLastError(void);
/** Forgets the last error message. */
NORVIK_API void NorvikClearLastError(void);

/** The version of the loaded library, as NORVIK_VERSION encodes it. A host compares its major
 *  part, NorvikGetVersion() / 10000, with NORVIK_VERSION_MAJOR before the first other call. */
NORVIK_API int32_t NorvikGetVersion(void);

/** The host's library-load and library-unload hooks; both do nothing. */
NORVIK_API void NorvikPluginLoad(void* interfaces);
NORVIK_API void NorvikPluginUnload(void);

#ifdef __cplusplus
}
#endif

#endif
