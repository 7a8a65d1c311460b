/*
 * Writes one failed check to standard error and flushes before aborting, because abort need not
 * flush open streams itself.
 */
#include "app/Validation.h"

#include <cstdio>
#include <cstdlib>

namespace NorvikEngine {

void ValidationFailed(const char* condition, const std::string& message, const char* file, int line) {
    std::fprintf(stderr, "Engine validation failed: %s\n  check: %s\n  at: %s:%d\n", message.c_str(),
                 condition, file, line);
    std::fflush(stderr);
    std::abort();
}

} // namespace NorvikEngine
