// The persistent key-value store.
#include "host/Preferences.h"

#include "host/ContentLimits.h"
#include "host/Resources.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <variant>

namespace NorvikEngine::Host {

namespace fs = std::filesystem;

namespace {
// Keeps named int and float settings in memory and mirrors them to one JSON file in the data
// folder. Open has to come first for anything to reach the disk: it remembers the folder and loads
// the file. After that the getters read only the map, while the setters and deletions change the
// map and rewrite the whole file through Write. A damaged file or a failed save leads to a warning
// on stderr, not to an exception from those paths.
struct PrefState {
    fs::path folder;
    std::map<std::string, std::variant<int, float>, std::less<>> values;
    std::string warning;
};
PrefState& P() {
    static PrefState p;
    return p;
}
} // namespace

// Takes the first source that is set, and an empty environment variable counts as unset. With only
// HOME=/home/u the result is /home/u/.local/share/norvik; with none of them it is a folder under
// the working directory. Nothing is created here.
fs::path ResolveDataFolder(const std::string& option) {
    if (!option.empty())
        return fs::absolute(option);
    if (const char* env = std::getenv("NORVIK_DATA_DIR"); env && *env)
        return fs::absolute(env);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "norvik";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "norvik";
    return fs::absolute("norvik-data");
}

fs::path Preferences::filePath() {
    return P().folder / "preferences.json";
}
// Empty unless the latest Open found a damaged file. Failed saves are reported on stderr only and
// do not show up here.
const std::string& Preferences::loadWarning() {
    return P().warning;
}

void Preferences::Open(const fs::path& folder) {
    auto& p = P();
    p.folder = folder;
    p.values.clear();
    p.warning.clear();
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::path file = filePath();
    // No file yet, as on a first run, is normal: the store stays empty and no warning is set.
    if (!fs::exists(file, ec))
        return;
    auto warn = [&](const std::string& why) {
        p.warning = "preferences file '" + file.string() + "' is damaged (" + why + "); using defaults";
        std::fprintf(stderr, "[host] warning: %s\n", p.warning.c_str());
    };
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadFileBytes(file);
    } catch (const std::exception& e) {
        warn(e.what());
        return;
    }
    nlohmann::json j = ContentLimits::ParseJson(bytes.begin(), bytes.end(), false);
    if (j.is_discarded() || !j.is_object()) {
        warn("not a JSON object");
        return;
    }
    // Values are gathered in a local map and taken over only when both sections have been read. In
    // {"int": {"a": 1}, "float": {"b": "x"}} the bad b also discards a, so the game never runs on
    // half a file.
    std::map<std::string, std::variant<int, float>, std::less<>> values;
    for (const char* section : {"int", "float"}) {
        if (!j.contains(section))
            continue;
        if (!j[section].is_object()) {
            warn(std::string("'") + section + "' is not an object");
            return;
        }
        for (auto it = j[section].begin(); it != j[section].end(); ++it) {
            const auto& v = it.value();
            bool isInt = section[0] == 'i';
            // An int has to fit 32 bits: 3000000000 is above INT32_MAX and is reported as a wrong
            // type. The float section takes whole numbers too, so 2 becomes 2.0f.
            if (isInt && v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
                v.get<std::int64_t>() <= INT32_MAX)
                values[it.key()] = static_cast<int>(v.get<std::int64_t>());
            else if (!isInt && v.is_number())
                values[it.key()] = v.get<float>();
            else {
                warn("value of '" + it.key() + "' has the wrong type");
                return;
            }
        }
    }
    p.values = std::move(values);
}

namespace {
void Write() {
    if (P().folder.empty())
        return; // not opened: values live for this run only (unit tests of other parts)
    nlohmann::json j = {{"int", nlohmann::json::object()}, {"float", nlohmann::json::object()}};
    for (auto& [k, v] : P().values) {
        // The type held by the variant picks the section, which is how an int and a float are told
        // apart again on the next load.
        if (std::holds_alternative<int>(v))
            j["int"][k] = std::get<int>(v);
        else
            j["float"][k] = std::get<float>(v);
    }
    try {
        WriteFileAtomically(Preferences::filePath(), j.dump(2) + "\n");
    } catch (const std::exception& e) {
        // Losing a setting is better than stopping the game; say so once per failure.
        std::fprintf(stderr, "[host] warning: cannot save preferences: %s\n", e.what());
    }
}
} // namespace

// There is no conversion between types: a key stored with SetFloat yields the default here,
// although HasKey reports true for it.
int Preferences::GetInt(std::string_view key, int defaultValue) {
    auto it = P().values.find(key);
    return it != P().values.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second)
                                                                             : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
    auto it = P().values.find(key);
    return it != P().values.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second)
                                                                               : defaultValue;
}

void Preferences::SetInt(std::string_view key, int value) {
    // Assigning replaces the variant, so a key that held a float becomes an int.
    P().values[std::string(key)] = value;
    Write();
}

void Preferences::SetFloat(std::string_view key, float value) {
    P().values[std::string(key)] = value;
    Write();
}

bool Preferences::HasKey(std::string_view key) {
    return P().values.find(key) != P().values.end();
}

void Preferences::DeleteKey(std::string_view key) {
    if (auto it = P().values.find(key); it != P().values.end()) {
        P().values.erase(it);
        Write();
    }
}

void Preferences::DeleteAll() {
    P().values.clear();
    Write();
}

// The setters already write, so this is of use mainly to try again after a save that failed.
void Preferences::Save() {
    Write();
}

} // namespace NorvikEngine::Host
