// The persistent key-value store: int and float values by key, kept in preferences.json in the
// user's data folder. Every change is written at once, atomically (a temporary file renamed over
// the old one), so a failed write leaves the old file whole. A missing file means defaults. A file
// that cannot be read is moved aside to preferences.json.damaged-<UTC time> and gives defaults; a
// bad value costs only that value (a copy of the file is kept beside it the same way). Either way
// one warning says where the copy is. Non-finite floats are not stored.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace NorvikEngine::Host {

class Preferences {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Writes the store now (it is also written after every change).
    static void Save();

    /// Reads the store from `folder` (created when missing). Called by HostApp::Initialize.
    static void Open(const std::filesystem::path& folder);
    static std::filesystem::path filePath();
    /// The warning given when the file was damaged, naming the kept copy (empty when it was fine
    /// or missing).
    static const std::string& loadWarning();
};

/// The user's data folder: `option` when not empty, else $NORVIK_DATA_DIR, else
/// $XDG_DATA_HOME/norvik, else ~/.local/share/norvik.
std::filesystem::path ResolveDataFolder(const std::string& option);

} // namespace NorvikEngine::Host
