/*
 * Turns a scene's slot name into a car prefab by way of the garage catalogue. Install hands
 * Resolve to the scene loader; for the player slot, Resolve takes the selected index from the main
 * menu and PrefabOf looks it up. The catalogue is read from disk again on each lookup, and one
 * that cannot be used becomes an empty list, so its lookups yield an empty prefab.
 */
#include "shell/CarSlot.h"

#include "shell/MainMenu.h"

#include "host/core/Resources.h"
#include "host/scene/SceneLoader.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

namespace NorvikEngine::Shell {

namespace {
using json = nlohmann::json;

json Catalogue() {
    std::ifstream in(Host::Assets::root() / "cars.json");
    if (!in)
        return json::array();
    // With exceptions turned off, malformed text gives a discarded value, which the check below
    // turns into an empty list.
    json top = json::parse(in, nullptr, false);
    if (top.is_discarded() || !top.is_object() || !top.contains("cars") || !top["cars"].is_array())
        return json::array();
    return top["cars"];
}

std::string PrefabAt(const json& cars, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= cars.size())
        return {};
    const json& car = cars[static_cast<std::size_t>(index)];
    if (!car.is_object() || !car.value("available", true) || !car.contains("prefab") ||
        !car["prefab"].is_string())
        return {};
    return car["prefab"].get<std::string>();
}
} // namespace

std::string CarSlot::PrefabOf(int index) {
    const json cars = Catalogue();
    if (std::string prefab = PrefabAt(cars, index); !prefab.empty())
        return prefab;
    std::fprintf(stderr, "[shell] warning: no drivable car %d in the garage; driving car 0\n", index);
    return PrefabAt(cars, 0);
}

bool CarSlot::IsDrivable(int index) {
    return !PrefabAt(Catalogue(), index).empty();
}

std::string CarSlot::Resolve(const std::string& slot) {
    return slot == kPlayerSlot ? PrefabOf(MainMenu::GetCurrentSlectedCar()) : std::string();
}

void CarSlot::Install() {
    Host::SceneLoader::SetSlotResolver(&CarSlot::Resolve);
}

} // namespace NorvikEngine::Shell
