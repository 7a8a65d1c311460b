#include "app/LastError.h"

#include <mutex>
#include <string>

namespace NorvikEngine {
namespace {

std::mutex& ErrorMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& ErrorText() {
    static std::string text;
    return text;
}

} // namespace

void SetLastError(const char* message) {
    std::lock_guard lock(ErrorMutex());
    ErrorText() = message ? message : "";
}

const char* GetLastError() {
    // A worker may store a new message while the host still reads the text, so the host gets a
    // copy owned by its own thread; it stays valid until that thread asks again.
    thread_local std::string copy;
    std::lock_guard lock(ErrorMutex());
    copy = ErrorText();
    return copy.c_str();
}

void ClearLastError() {
    std::lock_guard lock(ErrorMutex());
    ErrorText().clear();
}

} // namespace NorvikEngine
