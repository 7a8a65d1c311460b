// Log bridge to the host's log interface. The three loggers are never connected (nothing creates
// them and the load hook does nothing), so every log point asks for its logger, finds none and
// writes nothing.
#pragma once

#include <cstdint>

namespace HostLog {

/// Severity of a logger: 0 message, 1 warning, 2 error.
enum class LogType : int { Message = 0, Warning = 1, Error = 2 };

/// The host's log interface: one function taking a severity, a text, a file name and a line.
struct HostLogInterface {
    void (*Log)(int severity, const char* text, const char* file, int line);
};

class Logger {
public:
    Logger(LogType type, HostLogInterface* host) : logType(type), hostLog(host) {}
    /// Hands "[NorvikEngineEngine] " + text to the host's log with this logger's severity.
    void DebugLog(const char* text, const char* file = __builtin_FILE(), int line = __builtin_LINE()) const;

    static constexpr const char* prefix = "[NorvikEngineEngine] ";
    LogType logType;
    HostLogInterface* hostLog;
};

/// Unset (nullptr) unless a logger was created.
Logger* GetLog();
Logger* GetLogWarning();
Logger* GetLogError();

/// Looks the host's log interface up by its 128-bit id in the registry (a function returning the
/// interface for a given id) and makes the three loggers. Nothing in the engine calls it.
void CreateHostLogger(void* (*getInterface)(uint64_t high, uint64_t low), uint64_t idHigh, uint64_t idLow);
/// Makes the three loggers without a host interface. Nothing in the engine calls it.
void CreateEmptyLogger();

} // namespace HostLog
