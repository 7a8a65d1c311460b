/* Bridge records: collision. */
#ifndef NORVIK_RECORDS_COLLISION_H
#define NORVIK_RECORDS_COLLISION_H

#include "norvik_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
