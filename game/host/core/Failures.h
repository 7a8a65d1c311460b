// Failures of game callbacks and content, counted for the run's exit status. A failing callback
// is reported and the frame goes on: one broken component must not stop the others.
#pragma once

#include <functional>

namespace NorvikEngine::Host {

class Failures {
public:
    /// Runs `fn`, reporting (not propagating) an exception it throws; false when it threw.
    static bool Guard(const char* what, const std::function<void()>& fn);
    /// Failures since the last Reset; a run with any ends with status 1.
    static int count();
    static void Count();
    static void Reset();
};

} // namespace NorvikEngine::Host
