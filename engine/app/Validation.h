// Checks made only by validation builds (NORVIK_VALIDATION, set by the debug and sanitizer
// presets); release builds compile them out, so they cost nothing and change no result.
//
//     NORVIK_ASSERT(index < count, "edge " + std::to_string(i) + " is out of range");
//
// A failed check writes the condition, the message and the place to standard error and aborts:
// it may fail on a worker in the middle of a step, where no error can be handed back.
#pragma once

#include <string>

namespace NorvikEngine {

/// Reports a failed NORVIK_ASSERT and aborts the process.
[[noreturn]] void ValidationFailed(const char* condition, const std::string& message, const char* file,
                                   int line);

} // namespace NorvikEngine

#if defined(NORVIK_VALIDATION) && NORVIK_VALIDATION
#define NORVIK_VALIDATING 1
/// The message (any expression convertible to std::string) is built only when the check fails.
#define NORVIK_ASSERT(condition, message)                                                                    \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ::NorvikEngine::ValidationFailed(#condition, (message), __FILE__, __LINE__);                     \
        }                                                                                                    \
    } while (0)
#else
#define NORVIK_VALIDATING 0
/// Compiled out: neither the condition nor the message is evaluated (both are still type-checked).
#define NORVIK_ASSERT(condition, message)                                                                    \
    do {                                                                                                     \
        (void)sizeof(!(condition));                                                                          \
        (void)sizeof(message);                                                                               \
    } while (0)
#endif
