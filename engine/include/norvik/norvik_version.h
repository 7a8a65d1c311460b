/* The engine's version. The build reads these three numbers for the shared library's file name
 * (libnorvik_engine.so.MAJOR.MINOR.PATCH, SONAME libnorvik_engine.so.MAJOR) and its packages.
 * MAJOR changes when an export or a record layout changes incompatibly; MINOR and PATCH stay
 * below 100 so that NORVIK_VERSION orders versions as whole numbers.
 */
#ifndef NORVIK_VERSION_H
#define NORVIK_VERSION_H

#define NORVIK_VERSION_MAJOR 1
#define NORVIK_VERSION_MINOR 0
#define NORVIK_VERSION_PATCH 0

/** MAJOR * 10000 + MINOR * 100 + PATCH: what NorvikGetVersion() returns for this header. */
#define NORVIK_VERSION (NORVIK_VERSION_MAJOR * 10000 + NORVIK_VERSION_MINOR * 100 + NORVIK_VERSION_PATCH)

#endif
