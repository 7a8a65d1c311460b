// Online services and the local analytics back ends.
#include "host/core/Analytics.h"

#include "host/core/Time.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <map>

namespace NorvikEngine::Host {

namespace fs = std::filesystem;

namespace {
// Keeps the state of the online services and of two local event logs in one static object, which
// AN() creates on first use. OpenAnalytics sets the folder and turns both logs off; after that an
// event passes its back end's flag and goes through Append to that back end's own file. Without a
// folder nothing is written or deleted. Initialisation is a separate path: InitializeAsync queues
// a callback and a later Poll runs it.
struct AnalyticsState {
    OnlineServices::State online = OnlineServices::State::Uninitialized;
    std::vector<std::function<void()>> onlineDone;
    fs::path folder;
    bool hostCollecting = false;
    bool clientEnabled = false;
    int deletions = 0;
    std::map<std::string, bool> appendFailing; ///< per file: the last append failed
};
AnalyticsState& AN() {
    static AnalyticsState a;
    return a;
}

// The generic lambda sees the type the variant holds, so a bool stays true or false and an integer
// is not turned into text.
nlohmann::json ToJson(const AnalyticsValue& v) {
    return std::visit([](const auto& x) { return nlohmann::json(x); }, v);
}

void Append(const fs::path& file, const std::string& name, nlohmann::json params) {
    // filePath() would be relative with an empty folder, and the line would land under the working
    // directory.
    if (AN().folder.empty())
        return;
    std::error_code ec;
    // The error code is not read: if the folder cannot be made, opening the file fails and is
    // reported below.
    fs::create_directories(file.parent_path(), ec);
    nlohmann::json line = {{"event", name}, {"params", std::move(params)}, {"time", Time::unscaledTime()}};
    std::ofstream out(file, std::ios::app);
    if (out) {
        out << line.dump() << "\n";
        // Closing flushes the buffer, so a write that fails only then still shows in the check of
        // `out` below.
        out.close();
    }
    // Said once per run of failures (a full disk would otherwise repeat it for every event).
    bool& failing = AN().appendFailing[file.string()];
    if (!out) {
        if (!failing)
            std::fprintf(stderr, "[host] warning: cannot write analytics to '%s': the event \"%s\" is lost\n",
                         file.string().c_str(), name.c_str());
        failing = true;
        return;
    }
    // A success rearms the warning: fail, fail, success, fail prints two warnings.
    failing = false;
}

bool Delete(const fs::path& file) {
    if (AN().folder.empty())
        return true;
    std::error_code ec;
    fs::remove(file, ec);
    // Removing a file that does not exist is no error, so deleting before any event was logged
    // succeeds.
    if (!ec && !fs::exists(file, ec))
        return true;
    std::fprintf(stderr, "[host] warning: cannot delete the collected analytics '%s': %s\n",
                 file.string().c_str(), ec ? ec.message().c_str() : "it is still there");
    return false;
}

} // namespace

// --- OnlineServices ---

void OnlineServices::InitializeAsync(std::function<void()> done) {
    auto& a = AN();
    // Once initialised, `done` runs inside this call; before that it waits for Poll, and repeated
    // calls queue their callbacks in order.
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
    // The state changes and the list is moved out before any callback runs, so a callback may call
    // InitializeAsync again: its `done` runs at once and the loop's list is untouched.
    a.online = State::Initialized;
    auto done = std::move(a.onlineDone);
    a.onlineDone.clear();
    for (auto& fn : done)
        fn();
}

void OnlineServices::Reset() {
    AN().online = State::Uninitialized;
    // Callbacks still waiting are dropped without being run.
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

bool AnalyticsService::RequestDataDeletion() {
    // Counts requests, not successes, and only those made here; the client's deletions are not
    // included. Collection stays as it was, so a later event can create the file again.
    ++AN().deletions;
    return Delete(filePath());
}

void AnalyticsService::RecordEvent(std::string_view name) {
    if (AN().hostCollecting)
        Append(filePath(), std::string(name), nlohmann::json::object());
}

void AnalyticsService::RecordEvent(const CustomEvent& event) {
    if (!AN().hostCollecting)
        return;
    nlohmann::json params = nlohmann::json::object();
    // A repeated key keeps its last value: adding "lap" as 1 and then as 2 records 2.
    for (auto& [k, v] : event.parameters)
        params[k] = ToJson(v);
    Append(filePath(), event.name, std::move(params));
}

// --- analytics client ---

fs::path AnalyticsClient::filePath() {
    return AN().folder / "analytics" / "client_events.jsonl";
}

void AnalyticsClient::SetAnalyticsCollectionEnabled(bool enabled) {
    AN().clientEnabled = enabled;
}

bool AnalyticsClient::RequestDataDeletion() {
    return Delete(filePath());
}

bool AnalyticsClient::isCollectionEnabled() {
    return AN().clientEnabled;
}

void AnalyticsClient::LogEvent(std::string_view name) {
    if (AN().clientEnabled)
        Append(filePath(), std::string(name), nlohmann::json::object());
}

void AnalyticsClient::LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
    // The nested braces make an object with one field, such as {"mode": "race"}, not an array.
    if (AN().clientEnabled)
        Append(filePath(), std::string(name), {{std::string(parameter), std::string(value)}});
}

void AnalyticsClient::LogEvent(std::string_view name, std::string_view parameter, std::int64_t value) {
    if (AN().clientEnabled)
        Append(filePath(), std::string(name), {{std::string(parameter), value}});
}

// Kept apart from the integer overload so that the number's type survives: a double 3 is written
// as 3.0, an integer 3 as 3.
void AnalyticsClient::LogEvent(std::string_view name, std::string_view parameter, double value) {
    if (AN().clientEnabled)
        Append(filePath(), std::string(name), {{std::string(parameter), value}});
}

void OpenAnalytics(const fs::path& dataFolder) {
    auto& a = AN();
    a.folder = dataFolder;
    a.clientEnabled = false;
    a.hostCollecting = false;
    // Lets a failure in the new folder be reported even if the same path was failing before.
    a.appendFailing.clear();
    // Older runs kept the client's flag in a file of its own, which could outlive a withdrawn
    // consent; the player's stored consent is the only source now.
    std::error_code ec;
    fs::remove(dataFolder / "analytics" / "client_state.json", ec);
}

void ResetAnalytics() {
    auto& a = AN();
    // Replaces the online state and the deletion count as well; the folder is empty again, so
    // events are dropped until the next OpenAnalytics.
    a = AnalyticsState{};
}

} // namespace NorvikEngine::Host
