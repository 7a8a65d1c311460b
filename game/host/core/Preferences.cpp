// The persistent key-value store.
#include "host/core/Preferences.h"

#include "host/core/ContentLimits.h"
#include "host/core/Resources.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <variant>

namespace NorvikEngine::Host {

namespace fs = std::filesystem;

namespace {
// One shared state stands behind the static calls of Preferences. While folder is empty, Write
// leaves the disk alone. A key holds an int or a float, not both, so storing one type replaces the
// other.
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

// The first source that is set wins, and a variable set to an empty text counts as unset. The
// option and NORVIK_DATA_DIR name the folder itself, while the XDG and HOME paths get a subfolder
// added. With none of them, the data goes under the working directory.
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
const std::string& Preferences::loadWarning() {
    return P().warning;
}

namespace {
/// A name beside `file` for a copy of it that is not yet taken: <file>.damaged-<UTC time>[-n].
fs::path DamagedCopyName(const fs::path& file) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    fs::path copy = file;
    // += extends the file name itself, where /= would make a subfolder. The stamp has whole
    // seconds, so a second copy within the same second gets -2 and the next -3.
    copy += std::string(".damaged-") + stamp;
    std::error_code ec;
    for (int n = 2; fs::exists(copy, ec); ++n) {
        copy = file;
        copy += std::string(".damaged-") + stamp + "-" + std::to_string(n);
    }
    return copy;
}

/// Keeps the player's file beside the new one (moved when nothing of it is used, copied when the
/// good values are); returns where, or why it could not.
std::string KeepCopy(const fs::path& file, bool move) {
    const fs::path copy = DamagedCopyName(file);
    std::error_code ec;
    // A move leaves no preferences.json, so the next Open starts with defaults and no new warning.
    // A copy leaves the original in place until the next Write replaces it.
    if (move)
        fs::rename(file, copy, ec);
    else
        fs::copy_file(file, copy, ec);
    return ec ? "could not keep a copy: " + ec.message() : "kept as '" + copy.string() + "'";
}
} // namespace

// Forgets the earlier state first, so opening another folder does not mix values. No
// preferences.json is written here: a new folder gets one at the first change or Save.
void Preferences::Open(const fs::path& folder) {
    auto& p = P();
    p.folder = folder;
    p.values.clear();
    p.warning.clear();
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::path file = filePath();
    if (!fs::exists(file, ec))
        return;
    auto warn = [&](const std::string& text) {
        p.warning = "preferences file '" + file.string() + "' " + text;
        std::fprintf(stderr, "[host] warning: %s\n", p.warning.c_str());
    };
    // Both uses come before any value is stored, so the map is still empty and the getters give
    // their defaults.
    auto unusable = [&](const std::string& why) {
        warn("is damaged (" + why + "); " + KeepCopy(file, true) + "; using defaults");
    };
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadFileBytes(file);
    } catch (const std::exception& e) {
        unusable(e.what());
        return;
    }
    nlohmann::json j = ContentLimits::ParseJson(bytes.begin(), bytes.end(), false);
    if (j.is_discarded() || !j.is_object()) {
        unusable("not a JSON object");
        return;
    }
    // One bad value costs only that value.
    std::vector<std::string> dropped;
    // Int is read before float, so a key with good values in both sections ends up as a float. A
    // missing section is no damage; one that is not an object is dropped whole.
    for (const char* section : {"int", "float"}) {
        if (!j.contains(section))
            continue;
        if (!j[section].is_object()) {
            dropped.push_back(std::string("the '") + section + "' section");
            continue;
        }
        const bool isInt = section[0] == 'i';
        for (auto it = j[section].begin(); it != j[section].end(); ++it) {
            const auto& v = it.value();
            // A fraction such as 1.5, or 3000000000, which is above INT32_MAX, is dropped here
            // instead of being cut to fit.
            if (isInt && v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
                v.get<std::int64_t>() <= INT32_MAX) {
                p.values[it.key()] = static_cast<int>(v.get<std::int64_t>());
                continue;
            }
            // is_number also accepts integers, so 2 is read as 2.0f. A value such as 1e300 is
            // finite as a double but not as a float, hence the check after the cast.
            if (!isInt && v.is_number()) {
                const auto f = static_cast<float>(v.get<double>());
                if (std::isfinite(f)) {
                    p.values[it.key()] = f;
                    continue;
                }
            }
            dropped.push_back("'" + it.key() + "'");
        }
    }
    if (dropped.empty())
        return;
    std::string list;
    for (const std::string& d : dropped)
        list += (list.empty() ? "" : ", ") + d;
    warn("is damaged (bad value of " + list + ", reset to defaults; the other values are kept); " +
         KeepCopy(file, false));
}

namespace {
// Rebuilds the whole file from the map, so values that Open dropped disappear from it at the first
// write and survive only in the kept copy.
void Write() {
    if (P().folder.empty())
        return; // not opened: values live for this run only (unit tests of other parts)
    nlohmann::json j = {{"int", nlohmann::json::object()}, {"float", nlohmann::json::object()}};
    for (auto& [k, v] : P().values) {
        if (std::holds_alternative<int>(v))
            j["int"][k] = std::get<int>(v);
        else if (std::isfinite(std::get<float>(v))) // JSON has no infinity: it would be null
            j["float"][k] = std::get<float>(v);
    }
    // dump() throws too, for a key that is not valid UTF-8, so it belongs inside the try.
    try {
        WriteFileAtomically(Preferences::filePath(), j.dump(2) + "\n");
    } catch (const std::exception& e) {
        // Losing a setting is better than stopping the game; the file keeps its old contents.
        std::fprintf(stderr,
                     "[host] warning: cannot save preferences (the file keeps its previous values): %s\n",
                     e.what());
    }
}
} // namespace

// Types are not converted: after SetFloat on a key, GetInt gives defaultValue although HasKey is
// true.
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

// The map changes before the write, so if saving fails the new value still holds for this run and
// the next Write tries it again.
void Preferences::SetInt(std::string_view key, int value) {
    P().values[std::string(key)] = value;
    Write();
}

void Preferences::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        // Stored it would read back as nothing; the old value stays.
        std::fprintf(stderr, "[host] warning: preference '%.*s': %g is not a finite number; not stored\n",
                     static_cast<int>(key.size()), key.data(), static_cast<double>(value));
        return;
    }
    P().values[std::string(key)] = value;
    Write();
}

bool Preferences::HasKey(std::string_view key) {
    return P().values.find(key) != P().values.end();
}

void Preferences::DeleteKey(std::string_view key) {
    // An absent key changes nothing, so the file is not rewritten.
    if (auto it = P().values.find(key); it != P().values.end()) {
        P().values.erase(it);
        Write();
    }
}

void Preferences::DeleteAll() {
    P().values.clear();
    Write();
}

void Preferences::Save() {
    Write();
}

} // namespace NorvikEngine::Host
