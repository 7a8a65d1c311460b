// Component registry and the settings reader used by scene and prefab files.
#include "host/scene/ComponentRegistry.h"

#include "host/assets/Compute.h"
#include "host/assets/Mesh.h"
#include "host/components/Audio.h"
#include "host/components/Rendering.h"
#include "host/core/Resources.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneLoader.h"

#include <cmath>
#include <map>

namespace NorvikEngine::Host {

namespace detail {
float JsonFloat(const nlohmann::json& j) {
    if (!j.is_number())
        throw std::runtime_error("expected a number");
    // Checked after narrowing: 1e39 is a finite double but an infinite float.
    const auto v = static_cast<float>(j.get<double>());
    if (!std::isfinite(v))
        throw std::runtime_error("expected a finite number within the range of a float");
    return v;
}

std::vector<float> JsonFloats(const nlohmann::json& j, std::size_t count) {
    if (!j.is_array() || j.size() != count)
        throw std::runtime_error("expected an array of " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (const auto& v : j)
        out.push_back(JsonFloat(v));
    return out;
}
} // namespace detail

// --- SettingsReader ---

void SettingsReader::Fail(const Context& ctx, std::string_view field, const std::string& problem) {
    throw SceneLoadError(ctx.file + ": node '" + ctx.nodePath + "': " + ctx.component + "." +
                         std::string(field) + ": " + problem);
}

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
    _fixups.push_back([ctx = _ctx, f = std::string(field), path, &out] { out = Resolve(ctx, f, path); });
}

void SettingsReader::CheckAllUsed() const {
    if (_allUsed)
        return;
    for (auto it = _settings.begin(); it != _settings.end(); ++it)
        if (!_used.count(it.key()))
            Fail(it.key(), "unknown setting");
}

namespace {
template <class T>
void ReadManyAssets(const SettingsReader& r, std::string_view field, std::vector<std::shared_ptr<T>>& out) {
    std::vector<std::string> names;
    r.Read(field, names);
    if (!r.Has(field))
        return;
    out.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        try {
            out.push_back(Assets::Load<T>(names[i]));
        } catch (const std::exception& e) {
            r.Fail(field, "item " + std::to_string(i) + ": " + e.what());
        }
    }
}
} // namespace

// One reader per asset type: a name (or null / "" for none) loaded through the asset cache.
#define NORVIK_HOST_ASSET_READER(T)                                                                          \
    void SettingsReader::ReadAsset(std::string_view field, std::shared_ptr<T>& out) const {                  \
        MarkUsed(field);                                                                                     \
        if (!Has(field) || _settings.at(std::string(field)).is_null())                                       \
            return;                                                                                          \
        std::string name;                                                                                    \
        Read(field, name);                                                                                   \
        if (name.empty()) {                                                                                  \
            out.reset();                                                                                     \
            return;                                                                                          \
        }                                                                                                    \
        try {                                                                                                \
            out = Assets::Load<T>(name);                                                                     \
        } catch (const std::exception& e) {                                                                  \
            Fail(field, e.what());                                                                           \
        }                                                                                                    \
    }
NORVIK_HOST_ASSET_READER(AudioClip)
NORVIK_HOST_ASSET_READER(Mesh)
NORVIK_HOST_ASSET_READER(Material)
NORVIK_HOST_ASSET_READER(Texture)
NORVIK_HOST_ASSET_READER(Prefab)
NORVIK_HOST_ASSET_READER(ComputeProgram)
NORVIK_HOST_ASSET_READER(TerrainData)
#undef NORVIK_HOST_ASSET_READER

void SettingsReader::ReadAssets(std::string_view field, std::vector<std::shared_ptr<Material>>& out) const {
    ReadManyAssets(*this, field, out);
}
void SettingsReader::ReadAssets(std::string_view field, std::vector<std::shared_ptr<Prefab>>& out) const {
    ReadManyAssets(*this, field, out);
}
void SettingsReader::ReadAssets(std::string_view field, std::vector<std::shared_ptr<Texture>>& out) const {
    ReadManyAssets(*this, field, out);
}

// --- registry ---

namespace {
std::map<std::string, ComponentType, std::less<>>& Table() {
    static std::map<std::string, ComponentType, std::less<>> table;
    return table;
}
void EnsureBuiltins() {
    static bool done = false;
    if (!done) {
        done = true;
        RegisterBuiltinComponents();
    }
}
} // namespace

void ComponentRegistry::Add(ComponentType type) {
    EnsureBuiltins();
    std::string name = type.name;
    Table()[name] = std::move(type);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    EnsureBuiltins();
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::names() {
    EnsureBuiltins();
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
