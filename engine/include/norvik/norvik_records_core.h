/* Bridge records: core. */
#ifndef NORVIK_RECORDS_CORE_H
#define NORVIK_RECORDS_CORE_H

#include "norvik_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
