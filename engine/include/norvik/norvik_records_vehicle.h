/* Bridge records: vehicle. */
#ifndef NORVIK_RECORDS_VEHICLE_H
#define NORVIK_RECORDS_VEHICLE_H

#include "norvik_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
