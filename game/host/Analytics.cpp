// Online services and the local analytics back ends.
#include "host/Analytics.h"

#include "host/ContentLimits.h"
#include "host/Resources.h"
#include "host/Time.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

namespace NorvikEngine::Host {

namespace fs = std::filesystem;

namespace {
// State shared by the online services and both analytics back ends. An empty folder means that no
// events are written, and the two collection flags are independent of each other.
struct AnalyticsState {
    OnlineServices::State online = OnlineServices::State::Uninitialized;
    std::vector<std::function<void()>> onlineDone;
    fs::path folder;
    bool hostCollecting = false;
    bool clientEnabled = false;
    int deletions = 0;
};
// Built on first use, so callers do not depend on the initialisation order of globals.
AnalyticsState& AN() {
    static AnalyticsState a;
    return a;
}

// The visitor keeps the type of the stored alternative, so a number is not written as a string.
nlohmann::json ToJson(const AnalyticsValue& v) {
    return std::visit([](const auto& x) { return nlohmann::json(x); }, v);
}

// Adds one JSON object per line, such as {"event":"start","params":{},"time":12.5}. Failing to
// open the file costs the event and prints a warning, but does not throw.
void Append(const fs::path& file, const std::string& name, nlohmann::json params) {
    if (AN().folder.empty())
        return;
    std::error_code ec;
    // The error code is not examined: if the folder could not be made, opening the file below
    // fails and gives the warning.
    fs::create_directories(file.parent_path(), ec);
    nlohmann::json line = {{"event", name}, {"params", std::move(params)}, {"time", Time::unscaledTime()}};
    std::ofstream out(file, std::ios::app);
    if (!out) {
        std::fprintf(stderr, "[host] warning: cannot write analytics to '%s'\n", file.string().c_str());
        return;
    }
    out << line.dump() << "\n";
}

fs::path ClientStateFile() {
    return AN().folder / "analytics" / "client_state.json";
}
} // namespace

// --- OnlineServices ---

void OnlineServices::InitializeAsync(std::function<void()> done) {
    auto& a = AN();
    if (a.online == State::Initialized) {
        if (done)
            done();
        return;
    }
    if (done)
        a.onlineDone.push_back(std::move(done));
    a.online = State::Initializing;
}

OnlineServices::State OnlineServices::state() {
    return AN().online;
}

void OnlineServices::Poll() {
    auto& a = AN();
    if (a.online != State::Initializing)
        return;
    // The state changes and the queue is moved out before any callback runs. A callback that calls
    // InitializeAsync is therefore answered immediately and cannot alter the list being walked.
    a.online = State::Initialized;
    auto done = std::move(a.onlineDone);
    a.onlineDone.clear();
    for (auto& fn : done)
        fn();
}

// Waiting callbacks are dropped without being called.
void OnlineServices::Reset() {
    AN().online = State::Uninitialized;
    AN().onlineDone.clear();
}

// --- host analytics service ---

fs::path AnalyticsService::filePath() {
    return AN().folder / "analytics" / "host_events.jsonl";
}
void AnalyticsService::StartDataCollection() {
    AN().hostCollecting = true;
}
void AnalyticsService::StopDataCollection() {
    AN().hostCollecting = false;
}
bool AnalyticsService::isCollecting() {
    return AN().hostCollecting;
}
int AnalyticsService::deletionRequests() {
    return AN().deletions;
}

// The request is counted even when no folder is set. Only the host event file is removed,
// collection stays as it was, and a removal error is ignored.
void AnalyticsService::RequestDataDeletion() {
    ++AN().deletions;
    std::error_code ec;
    if (!AN().folder.empty())
        fs::remove(filePath(), ec);
}

void AnalyticsService::RecordEvent(std::string_view name) {
    if (AN().hostCollecting)
        Append(filePath(), std::string(name), nlohmann::json::object());
}

void AnalyticsService::RecordEvent(const CustomEvent& event) {
    if (!AN().hostCollecting)
        return;
    nlohmann::json params = nlohmann::json::object();
    for (auto& [k, v] : event.parameters)
        params[k] = ToJson(v);
    Append(filePath(), event.name, std::move(params));
}

// --- analytics client ---

fs::path AnalyticsClient::filePath() {
    return AN().folder / "analytics" / "client_events.jsonl";
}

// The flag changes in memory first, so it applies for this run even if storing it fails. The
// stored copy is what OpenAnalytics reads back.
void AnalyticsClient::SetAnalyticsCollectionEnabled(bool enabled) {
    AN().clientEnabled = enabled;
    if (AN().folder.empty())
        return;
    try {
        WriteFileAtomically(ClientStateFile(),
                            nlohmann::json({{"collectionEnabled", enabled}}).dump() + "\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[host] warning: cannot store the analytics client's state: %s\n", e.what());
    }
}

bool AnalyticsClient::isCollectionEnabled() {
    return AN().clientEnabled;
}

void AnalyticsClient::LogEvent(std::string_view name) {
    if (AN().clientEnabled)
        Append(filePath(), std::string(name), nlohmann::json::object());
}

void AnalyticsClient::LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
    // The inner pair becomes an object with one entry, for example {"level":"3"}; the integer
    // overload writes {"level":3}.
    if (AN().clientEnabled)
        Append(filePath(), std::string(name), {{std::string(parameter), std::string(value)}});
}

void AnalyticsClient::LogEvent(std::string_view name, std::string_view parameter, std::int64_t value) {
    if (AN().clientEnabled)
        Append(filePath(), std::string(name), {{std::string(parameter), value}});
}

void AnalyticsClient::LogEvent(std::string_view name, std::string_view parameter, double value) {
    if (AN().clientEnabled)
        Append(filePath(), std::string(name), {{std::string(parameter), value}});
}

// Both flags are switched off before the state file is read, so nothing carries over from a
// previous folder. Only the client's flag is restored; host collection waits for
// StartDataCollection.
void OpenAnalytics(const fs::path& dataFolder) {
    auto& a = AN();
    a.folder = dataFolder;
    a.clientEnabled = false;
    a.hostCollecting = false;
    std::error_code ec;
    if (!fs::exists(ClientStateFile(), ec))
        return;
    try {
        auto bytes = ReadFileBytes(ClientStateFile());
        auto j = ContentLimits::ParseJson(bytes.begin(), bytes.end(), false);
        // The type is tested as well as the key, so a value such as "true" in quotes leaves
        // collection off.
        if (j.is_object() && j.contains("collectionEnabled") && j["collectionEnabled"].is_boolean())
            a.clientEnabled = j["collectionEnabled"].get<bool>();
    } catch (const std::exception&) {
        // An unreadable state file means collection stays off: the safe side for privacy.
    }
}

// Clears the folder along with everything else, so events are not written again until
// OpenAnalytics sets one. Queued online callbacks are lost uncalled.
void ResetAnalytics() {
    auto& a = AN();
    a = AnalyticsState{};
}

} // namespace NorvikEngine::Host
