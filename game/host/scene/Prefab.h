// A prefab asset: a node tree kept as its checked JSON, built into scenes by the scene loader.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace NorvikEngine::Host {

/// A prefab asset: a node tree in assets/prefabs/<name>.json, instantiated by SceneManager or
/// placed in scene files with overrides.
class Prefab {
public:
    Prefab(std::string name, std::string file, nlohmann::json root);
    /// Reads and checks the file (SceneLoadError naming the file, node and field).
    static std::shared_ptr<Prefab> Load(const std::string& name);
    const std::string& name() const { return _name; }
    const std::string& file() const { return _file; }
    const nlohmann::json& root() const { return _root; }

private:
    std::string _name, _file;
    nlohmann::json _root;
};

} // namespace NorvikEngine::Host
