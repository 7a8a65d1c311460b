/*
 * Swaps the car choice and traffic count in the preferences for those of a replay, and later puts
 * the old ones back. Apply returns the object that remembers the folder and old values, so the
 * caller must keep it and call Restore on it.
 */
#include "replay/ReplayLaunch.h"

#include "shell/MainMenu.h"

#include "visuals/TrafficDriver.h"

#include "host/core/Preferences.h"

#include <system_error>

namespace NorvikEngine::Replay {

namespace {
// Keeps "no such key" apart from a stored 0, so that Put can delete the key instead of writing a
// default.
std::optional<int> Stored(const char* key) {
    return Host::Preferences::HasKey(key) ? std::optional<int>(Host::Preferences::GetInt(key)) : std::nullopt;
}
void Put(const char* key, std::optional<int> value) {
    if (value)
        Host::Preferences::SetInt(key, *value);
    else
        Host::Preferences::DeleteKey(key);
}
} // namespace

LevelChoice LevelChoice::Apply(const std::string& dataFolderOption, const LevelInfo& level) {
    LevelChoice choice;
    choice.folder_ = Host::ResolveDataFolder(dataFolderOption);
    std::error_code ec;
    std::filesystem::create_directories(choice.folder_, ec);
    Host::Preferences::Open(choice.folder_);
    // The old values must be read before the two writes below replace them.
    choice.car_ = Stored(Shell::MainMenu::kCarKey);
    choice.traffic_ = Stored(Visuals::TrafficRoute::kCountKey);
    Host::Preferences::SetInt(Shell::MainMenu::kCarKey, level.car);
    Host::Preferences::SetInt(Visuals::TrafficRoute::kCountKey, level.traffic);
    return choice;
}

void LevelChoice::Restore() const {
    Host::Preferences::Open(folder_); // the run may have opened another folder's store since
    Put(Shell::MainMenu::kCarKey, car_);
    Put(Visuals::TrafficRoute::kCountKey, traffic_);
    Host::Preferences::Save();
}

} // namespace NorvikEngine::Replay
