/*
 * Keeps three loggers, one per severity, that prefix a text and pass it to a host callback. Both
 * create functions replace all three through MakeLoggers; before that the getters return nullptr.
 */
#include "app/HostLog.h"

#include <memory>
#include <string>

namespace HostLog {
namespace {

std::unique_ptr<Logger> logMessage;
std::unique_ptr<Logger> logWarning;
std::unique_ptr<Logger> logError;

// Destroys the previous loggers, so pointers taken earlier from the getters become invalid.
void MakeLoggers(HostLogInterface* host) {
    logMessage = std::make_unique<Logger>(LogType::Message, host);
    logWarning = std::make_unique<Logger>(LogType::Warning, host);
    logError = std::make_unique<Logger>(LogType::Error, host);
}

} // namespace

void Logger::DebugLog(const char* text, const char* file, int line) const {
    if (!hostLog || !hostLog->Log) {
        return;
    }
    // A null text sends the prefix alone. The string dies on return, so the host must copy what it
    // keeps.
    const std::string message = std::string(prefix) + (text ? text : "");
    hostLog->Log(static_cast<int>(logType), message.c_str(), file, line);
}

Logger* GetLog() {
    return logMessage.get();
}
Logger* GetLogWarning() {
    return logWarning.get();
}
Logger* GetLogError() {
    return logError.get();
}

void CreateHostLogger(void* (*getInterface)(uint64_t, uint64_t), uint64_t idHigh, uint64_t idLow) {
    auto* host = getInterface ? static_cast<HostLogInterface*>(getInterface(idHigh, idLow)) : nullptr;
    MakeLoggers(host);
}

void CreateEmptyLogger() {
    MakeLoggers(nullptr);
}

} // namespace HostLog
