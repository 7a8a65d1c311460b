/* The exported C functions of the engine. */
#ifndef NORVIK_EXPORTS_H
#define NORVIK_EXPORTS_H

#include "norvik_types.h"
#include "norvik_records_core.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
