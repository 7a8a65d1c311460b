// Prefab files: {"root": <node>}, checked when read.
#include "host/scene/Prefab.h"

#include "host/core/ContentLimits.h"
#include "host/core/Resources.h"
#include "host/scene/SceneLoadError.h"

#include <fstream>
#include <sstream>

namespace NorvikEngine::Host {

namespace fs = std::filesystem;

Prefab::Prefab(std::string name, std::string file, nlohmann::json root)
    : _name(std::move(name)), _file(std::move(file)), _root(std::move(root)) {}

std::shared_ptr<Prefab> Prefab::Load(const std::string& name) {
    // This relative name serves the error messages and the stored prefab; the file is opened
    // through the resolved path below.
    std::string file = "prefabs/" + WithExtension(name, ".json");
    fs::path path;
    try {
        path = Assets::PathOf("prefabs", name, ".json");
    } catch (const ResourceError& e) {
        // Rethrown as a load error, so callers handle a bad name and a bad file in the same way.
        throw SceneLoadError("prefab '" + name + "': " + e.what());
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SceneLoadError(file + ": cannot open the file (prefab '" + name + "')");
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json top;
    try {
        top = ContentLimits::ParseJson(ss.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw SceneLoadError(file + ": not valid JSON: " + e.what());
    }
    // The order matters: contains() must come before the lookup, because operator[] on a non-const
    // object would insert a missing key. The size test rejects any extra top-level key.
    if (!top.is_object() || !top.contains("root") || !top["root"].is_object() || top.size() != 1)
        throw SceneLoadError(file + ": top level: expected {\"root\": <node>}");
    return std::make_shared<Prefab>(name, file, top["root"]);
}

} // namespace NorvikEngine::Host
