// Online services and the two analytics back ends. Nothing leaves the machine: each back end
// appends JSON lines to a file in the user's data folder, and only while its collection is on.
//   analytics/host_events.jsonl    the host analytics service
//   analytics/client_events.jsonl  the analytics client
// A line is {"event": name, "params": {...}, "time": seconds since start}. Both back ends start
// every run with collection off; the game turns them on from the player's stored consent. A write
// or a deletion that fails is reported on standard error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace NorvikEngine::Host {

/// The host's online services. Initialisation is asynchronous: it completes at the start of the
/// next frame (the frame loop calls Poll).
class OnlineServices {
public:
    enum class State { Uninitialized, Initializing, Initialized };
    /// Starts initialising (again calls are ignored); `done` runs when it has finished.
    static void InitializeAsync(std::function<void()> done = {});
    static State state();
    static bool isInitialized() { return state() == State::Initialized; }
    /// Loop side: finishes a pending initialisation.
    static void Poll();
    static void Reset();
};

using AnalyticsValue = std::variant<bool, std::int64_t, double, std::string>;

/// A custom event of the host analytics service: a name and named parameters.
struct CustomEvent {
    std::string name;
    std::vector<std::pair<std::string, AnalyticsValue>> parameters;

    explicit CustomEvent(std::string eventName) : name(std::move(eventName)) {}
    CustomEvent& Add(std::string key, AnalyticsValue value) {
        parameters.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    CustomEvent& Add(std::string key, bool value) { return Add(std::move(key), AnalyticsValue(value)); }
    CustomEvent& Add(std::string key, int value) {
        return Add(std::move(key), AnalyticsValue(std::int64_t{value}));
    }
    CustomEvent& Add(std::string key, float value) {
        return Add(std::move(key), AnalyticsValue(double{value}));
    }
    CustomEvent& Add(std::string key, const char* value) {
        return Add(std::move(key), AnalyticsValue(std::string(value)));
    }
};

/// The host analytics service. Collection is off until StartDataCollection.
class AnalyticsService {
public:
    static void StartDataCollection();
    static void StopDataCollection();
    static bool isCollecting();
    /// Deletes everything collected so far (the file is removed); false, with a warning, when
    /// the file stays.
    static bool RequestDataDeletion();
    static void RecordEvent(std::string_view name);
    static void RecordEvent(const CustomEvent& event);
    static std::filesystem::path filePath();
    /// Number of deletion requests made in this run.
    static int deletionRequests();
};

/// The analytics client. Collection is off until enabled.
class AnalyticsClient {
public:
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool isCollectionEnabled();
    /// Deletes the events logged so far; false, with a warning, when the file stays.
    static bool RequestDataDeletion();
    static void LogEvent(std::string_view name);
    static void LogEvent(std::string_view name, std::string_view parameter, std::string_view value);
    static void LogEvent(std::string_view name, std::string_view parameter, std::int64_t value);
    static void LogEvent(std::string_view name, std::string_view parameter, int value) {
        LogEvent(name, parameter, static_cast<std::int64_t>(value));
    }
    static void LogEvent(std::string_view name, std::string_view parameter, double value);
    static void LogEvent(std::string_view name, std::string_view parameter, float value) {
        LogEvent(name, parameter, static_cast<double>(value));
    }
    static std::filesystem::path filePath();
};

/// Loop side: where both back ends write (the data folder); both start with collection off.
void OpenAnalytics(const std::filesystem::path& dataFolder);
void ResetAnalytics();

} // namespace NorvikEngine::Host
