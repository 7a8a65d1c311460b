// The failure count and the guarded call.
#include "host/core/Failures.h"

#include <cstdio>
#include <exception>

namespace NorvikEngine::Host {

namespace {
// Keeps one failure count for the process, raised by Guard when a callback throws and by direct
// calls to Count.
int& Counter() {
    static int count = 0;
    return count;
}
} // namespace

// Only exceptions derived from std::exception are caught, counted and turned into false.
bool Failures::Guard(const char* what, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        Count();
        std::fprintf(stderr, "[host] %s failed: %s\n", what, e.what());
    }
    return false;
}

int Failures::count() {
    return Counter();
}
void Failures::Count() {
    ++Counter();
}
void Failures::Reset() {
    Counter() = 0;
}

} // namespace NorvikEngine::Host
