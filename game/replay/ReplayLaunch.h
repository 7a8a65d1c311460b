// Opening a saved replay from the command line: the track must be set up as it was recorded, so
// the garage's car choice and the traffic count stored in the file go into the user's preferences
// for the run, and the player's own choice is put back when it ends.
#pragma once

#include "replay/ReplayFile.h"

#include <filesystem>
#include <optional>
#include <string>

namespace NorvikEngine::Replay {

class LevelChoice {
public:
    /// Stores `level`'s car and traffic count in the preferences of the data folder that
    /// `dataFolderOption` names (as --data-dir does), remembering what they were.
    static LevelChoice Apply(const std::string& dataFolderOption, const LevelInfo& level);
    /// Puts the remembered values back (a key that was absent is removed again).
    void Restore() const;

private:
    std::filesystem::path folder_;
    std::optional<int> car_, traffic_;
};

} // namespace NorvikEngine::Replay
