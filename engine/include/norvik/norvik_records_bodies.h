/* Bridge records: mesh body, dynamic edges, rigid sphere. */
#ifndef NORVIK_RECORDS_BODIES_H
#define NORVIK_RECORDS_BODIES_H

#include "norvik_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
