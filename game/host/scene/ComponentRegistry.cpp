// Component registry and the settings reader used by scene and prefab files.
#include "host/scene/ComponentRegistry.h"

#include "host/core/Resources.h"
#include "host/scene/Scene.h"

#include <cmath>
#include <map>

namespace NorvikEngine::Host {

// --- SettingsReader ---

void SettingsReader::Fail(const Context& ctx, std::string_view field, const std::string& problem) {
    throw SceneLoadError(ctx.file + ": node '" + ctx.nodePath + "': " + ctx.component + "." +
                         std::string(field) + ": " + problem);
}

// A prefab path is looked up from the prefab's root. A scene path is split at its first slash:
// "Canvas/Throttle" looks for "Throttle" under the root "Canvas", and a plain "Canvas" leaves an
// empty rest.
Node* SettingsReader::Resolve(const Context& ctx, std::string_view field, const std::string& path) {
    Node* found = nullptr;
    if (ctx.scope.prefabRoot) {
        found = ctx.scope.prefabRoot->Find(path);
    } else if (ctx.scope.scene) {
        std::string_view p = path;
        auto slash = p.find('/');
        std::string_view rootName = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
        for (Node* r : ctx.scope.scene->roots())
            if (r->name() == rootName) {
                // Roots may share a name, so a failed lookup under one goes on to the next.
                found = r->Find(rest);
                if (found)
                    break;
            }
    }
    if (!found)
        Fail(ctx, field, "reference '" + path + "' does not name a node in this file");
    return found;
}

bool SettingsReader::ReadPath(std::string_view field, std::string& path) const {
    MarkUsed(field);
    if (!Has(field))
        return false;
    const auto& v = _settings.at(std::string(field));
    if (v.is_null())
        return false;
    if (!v.is_string())
        Fail(field, "expected a node path (text) or null");
    path = v.get<std::string>();
    return !path.empty() || _ctx.scope.prefabRoot; // "" names a prefab's root
}

void SettingsReader::ReadNode(std::string_view field, Node*& out) const {
    std::string path;
    if (!ReadPath(field, path))
        return;
    // Context, field and path are copied because the fixup runs later, but `out` is held by
    // reference: the component must stay at its address until then.
    _fixups.push_back([ctx = _ctx, f = std::string(field), path, &out] { out = Resolve(ctx, f, path); });
}

void SettingsReader::CheckAllUsed() const {
    if (_allUsed)
        return;
    // Reads mark their fields as used, so this check belongs after the last read. A call to json()
    // turns it off.
    for (auto it = _settings.begin(); it != _settings.end(); ++it)
        if (!_used.count(it.key()))
            Fail(it.key(), "unknown setting");
}

std::optional<std::string> SettingsReader::ReadAssetName(std::string_view field) const {
    MarkUsed(field);
    // No value leaves the component's default asset in place, whereas an empty name is returned
    // and makes ReadAsset clear it.
    if (!Has(field) || _settings.at(std::string(field)).is_null())
        return std::nullopt;
    std::string name;
    Read(field, name);
    return name;
}

// --- registry ---

namespace {
std::map<std::string, ComponentType, std::less<>>& Table() {
    // Created on first use, so the table exists whenever the first registration happens.
    // std::less<> lets Find search by string_view without building a string.
    static std::map<std::string, ComponentType, std::less<>> table;
    return table;
}
} // namespace

void ComponentRegistry::Add(ComponentType type) {
    std::string name = type.name;
    // A repeated name overwrites the entry in place; pointers from Find stay valid but then show
    // the new type.
    Table()[name] = std::move(type);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second;
}

// Names come out sorted, as the map keeps them.
std::vector<std::string> ComponentRegistry::names() {
    std::vector<std::string> out;
    for (auto& [n, t] : Table())
        out.push_back(n);
    return out;
}

std::unique_ptr<Behaviour> ComponentRegistry::Create(std::string_view name) {
    const ComponentType* t = Find(name);
    return t ? t->create() : nullptr;
}

} // namespace NorvikEngine::Host
