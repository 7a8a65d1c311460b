// Registration is explicit, so a type a library forgot to register would only show when a scene
// naming it loads. Every component type the shipped scenes and prefabs name must be known once
// the host's and the game's registration functions have run.
#include "shell/ShellComponents.h"

#include "host/app/BuiltinComponents.h"
#include "host/scene/ComponentRegistry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

void CollectTypes(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            if (key == "components" && value.is_array()) {
                for (auto& c : value)
                    if (c.is_object() && c.contains("type") && c["type"].is_string())
                        out.insert(c["type"].get<std::string>());
            } else if (key == "components" && value.is_object()) {
                for (auto& [type, settings] : value.items()) // prefab overrides: "<Type>" or "<Type>#<n>"
                    out.insert(type.substr(0, type.find('#')));
            }
            CollectTypes(value, out);
        }
    } else if (j.is_array()) {
        for (auto& v : j)
            CollectTypes(v, out);
    }
}

TEST(Registration, EveryComponentTheShippedContentNamesIsRegistered) {
    NorvikEngine::Host::RegisterBuiltinComponents();
    NorvikEngine::Shell::RegisterGameComponents();
    std::set<std::string> types;
    for (const char* folder : {"assets/scenes", "assets/prefabs"})
        for (auto& entry : std::filesystem::directory_iterator(folder)) {
            // The showcase's own types come with the window back end, which registers them.
            if (entry.path().filename() == "showcase.json" || entry.path().filename() == "build.json")
                continue;
            std::ifstream in(entry.path());
            CollectTypes(nlohmann::json::parse(in), types);
        }
    ASSERT_GT(types.size(), 20u) << "the content names its components";
    for (const std::string& type : types)
        EXPECT_NE(NorvikEngine::Host::ComponentRegistry::Find(type), nullptr) << type;
}

} // namespace
