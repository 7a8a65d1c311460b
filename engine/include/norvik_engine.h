/* Norvik engine: the whole public interface of the soft-body physics library.
 *
 * A host links libnorvik_engine and includes this header only. Every export is a plain C function;
 * every record that crosses the boundary is a plain C struct whose size and field offsets are fixed
 * (and checked by static_assert in C++ builds). All records are little-endian and naturally aligned.
 */
#ifndef NORVIK_ENGINE_H
#define NORVIK_ENGINE_H

#include "norvik/norvik_exports.h"
#include "norvik/norvik_records_bodies.h"
#include "norvik/norvik_records_collision.h"
#include "norvik/norvik_records_core.h"
#include "norvik/norvik_records_softbody.h"
#include "norvik/norvik_records_vehicle.h"
#include "norvik/norvik_types.h"
#include "norvik/norvik_version.h"

#endif
