// The player's car on a track: track scenes name the slot "player_car" rather than a car, and the
// slot is filled with the prefab of the car chosen in the garage (stored in the preferences). The
// car list is the garage catalogue "cars.json" in the assets folder: index, name, prefab, and
// whether the car is available yet.
#pragma once

#include <string>

namespace NorvikEngine::Shell {

class CarSlot {
public:
    static constexpr const char* kPlayerSlot = "player_car";

    /// The prefab of the car at `index` of the catalogue. An index without a drivable car (out of
    /// range, not available yet) falls back to the first car and prints one warning. Empty when
    /// the catalogue cannot be read or lists no drivable car.
    static std::string PrefabOf(int index);
    /// True when the catalogue's car at `index` can be driven.
    static bool IsDrivable(int index);
    /// The prefab for a slot name; empty for slots the shell does not fill.
    static std::string Resolve(const std::string& slot);
    /// Makes scene loading fill the player slot with the stored car.
    static void Install();
};

} // namespace NorvikEngine::Shell
