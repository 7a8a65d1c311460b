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
    std::lock_guard lock(ErrorMutex());
    return ErrorText().c_str();
}

void ClearLastError() {
    std::lock_guard lock(ErrorMutex());
    ErrorText().clear();
}

} // namespace NorvikEngine
