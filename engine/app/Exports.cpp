// C exports of the engine (filled in by the runtime).
#include "norvik_engine.h"

NORVIK_API void DisposeEngine(void) {}
