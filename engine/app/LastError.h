// The last error raised behind a C export. No C++ exception may cross the boundary (it would
// terminate the host), so every export runs its body through CallGuarded, which keeps the message
// for NorvikGetLastError() and returns normally.
#pragma once

#include <exception>
#include <utility>

namespace NorvikEngine {

/// Replaces the stored message (copied). Thread-safe.
void SetLastError(const char* message);
/// A copy of the stored message, "" when there is none, owned by the calling thread and valid
/// until that thread calls GetLastError again.
const char* GetLastError();
void ClearLastError();

/// Runs fn; an exception it throws is caught and its message kept as the last error.
template <class Fn> void CallGuarded(Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
    } catch (const std::exception& e) {
        SetLastError(e.what());
    } catch (...) {
        SetLastError("Unknown error");
    }
}

/// As above for exports with a result: returns fallback when fn throws.
template <class R, class Fn> R CallGuarded(R fallback, Fn&& fn) noexcept {
    try {
        return std::forward<Fn>(fn)();
    } catch (const std::exception& e) {
        SetLastError(e.what());
    } catch (...) {
        SetLastError("Unknown error");
    }
    return fallback;
}

} // namespace NorvikEngine
