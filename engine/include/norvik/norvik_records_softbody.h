/* Bridge records: softbody. */
#ifndef NORVIK_RECORDS_SOFTBODY_H
#define NORVIK_RECORDS_SOFTBODY_H

#include "norvik_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
