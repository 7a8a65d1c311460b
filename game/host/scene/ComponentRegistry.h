// Component registry: maps a type name used in scene and prefab files to a factory and a
// settings reader, so authored settings come from the files. A bad file never half-loads: every
// failure is a SceneLoadError whose message names the file, the node path and the field.
//
// Registering: each library has one named function that calls ComponentRegistry::Register<T>("Name",
// reader) for its types, and the program (or test) that composes the libraries calls it before
// loading a scene. No registration runs from a static initialiser: a static library's object that
// nothing references is not linked, and its types would go missing silently.
#pragma once

#include "host/core/JsonConvert.h"
#include "host/core/Math.h"
#include "host/core/Resources.h"
#include "host/scene/Node.h"
#include "host/scene/SceneLoadError.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace NorvikEngine::Host {

/// Where references in a file are resolved: a scene file's paths start with a root node's name;
/// a prefab file's paths are relative to the prefab's root ("" is the root itself).
struct ReferenceScope {
    Scene* scene = nullptr;     ///< set when loading a scene file
    Node* prefabRoot = nullptr; ///< set when loading a prefab
};

/// Reads one component's authored settings (a JSON object). Every read names its field in the
/// error it raises. Absent fields keep the component's default; present fields must have the
/// right type. Node and component references are paths of node names ("Canvas/Throttle", see
/// ReferenceScope); they are resolved after every node of the file exists.
class SettingsReader {
public:
    struct Context {
        std::string file;      ///< file being loaded, relative to the assets folder
        std::string nodePath;  ///< node whose component is read
        std::string component; ///< component type name
        ReferenceScope scope;
    };

    SettingsReader(const nlohmann::json& settings, Context context,
                   std::vector<std::function<void()>>& fixups)
        : _settings(settings), _ctx(std::move(context)), _fixups(fixups) {}

    /// The raw settings (counts every field as read).
    const nlohmann::json& json() const {
        _allUsed = true;
        return _settings;
    }
    const Context& context() const { return _ctx; }
    /// A load error for the first field no read asked for (a misspelt or stale setting).
    void CheckAllUsed() const;
    bool Has(std::string_view field) const { return _settings.contains(field); }

    /// Reads bool, integers, float, double, std::string, Vector2/3/4, Color ([r, g, b] or
    /// [r, g, b, a]), Quaternion ([x, y, z, w] or {"euler": [x, y, z]} in degrees), enums (as
    /// integers) and std::vector of these.
    template <class T> void Read(std::string_view field, T& out) const {
        MarkUsed(field);
        if (!Has(field))
            return;
        try {
            out = FromJson<T>(_settings.at(std::string(field)));
        } catch (const SceneLoadError&) {
            throw;
        } catch (const std::exception& e) {
            Fail(field, e.what());
        }
    }
    /// As Read, but a missing field is an error.
    template <class T> void Require(std::string_view field, T& out) const {
        MarkUsed(field);
        if (!Has(field))
            Fail(field, "required field is missing");
        Read(field, out);
    }
    /// A node reference (a path string, or null for none). `out` is set once every node exists.
    void ReadNode(std::string_view field, Node*& out) const;
    /// A component reference: the first component of type T on the node at the path.
    template <class T> void ReadComponent(std::string_view field, T*& out) const {
        std::string path;
        if (!ReadPath(field, path))
            return;
        _fixups.push_back([ctx = _ctx, f = std::string(field), path, &out] {
            Node* target = Resolve(ctx, f, path);
            out = target->GetComponent<T>();
            if (!out)
                Fail(ctx, f, "node '" + target->path() + "' has no component of the referenced type");
        });
    }
    /// A list of component references (an array of paths).
    template <class T> void ReadComponents(std::string_view field, std::vector<T*>& out) const {
        std::vector<std::string> paths;
        Read(field, paths);
        if (!Has(field))
            return;
        out.assign(paths.size(), nullptr);
        _fixups.push_back([ctx = _ctx, f = std::string(field), paths, &out] {
            for (std::size_t i = 0; i < paths.size(); ++i) {
                Node* target = Resolve(ctx, f, paths[i]);
                out[i] = target->GetComponent<T>();
                if (!out[i])
                    Fail(ctx, f,
                         "item " + std::to_string(i) + ": node '" + target->path() +
                             "' has no component of the referenced type");
            }
        });
    }
    /// An asset reference by name, relative to its folder under assets/ (clips in sounds/,
    /// meshes in meshes/, materials in materials/, textures in textures/, prefabs in prefabs/,
    /// compute programs in shaders/, terrains in terrains/); null or "" for none. A missing or
    /// bad asset is an error.
    template <class T> void ReadAsset(std::string_view field, std::shared_ptr<T>& out) const {
        auto name = ReadAssetName(field);
        if (!name)
            return;
        if (name->empty()) {
            out.reset();
            return;
        }
        try {
            out = Assets::Load<T>(*name);
        } catch (const std::exception& e) {
            Fail(field, e.what());
        }
    }
    /// A list of asset references (an array of names).
    template <class T> void ReadAssets(std::string_view field, std::vector<std::shared_ptr<T>>& out) const {
        std::vector<std::string> names;
        Read(field, names);
        if (!Has(field))
            return;
        out.clear();
        for (std::size_t i = 0; i < names.size(); ++i) {
            try {
                out.push_back(Assets::Load<T>(names[i]));
            } catch (const std::exception& e) {
                Fail(field, "item " + std::to_string(i) + ": " + e.what());
            }
        }
    }
    /// Raises the load error for `field` with this problem.
    [[noreturn]] void Fail(std::string_view field, const std::string& problem) const {
        Fail(_ctx, field, problem);
    }
    [[noreturn]] static void Fail(const Context& ctx, std::string_view field, const std::string& problem);
    /// The node at `path` in the context's scope; a load error when there is none.
    static Node* Resolve(const Context& ctx, std::string_view field, const std::string& path);

private:
    /// Reads a reference path; false when absent or null.
    bool ReadPath(std::string_view field, std::string& path) const;
    /// An asset name; none when absent or null.
    std::optional<std::string> ReadAssetName(std::string_view field) const;
    void MarkUsed(std::string_view field) const { _used.insert(std::string(field)); }

    const nlohmann::json& _settings;
    Context _ctx;
    std::vector<std::function<void()>>& _fixups;
    mutable std::set<std::string, std::less<>> _used;
    mutable bool _allUsed = false;
};

/// One registered component type.
struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> create;
    std::function<void(Behaviour&, const SettingsReader&)> read;
};

class ComponentRegistry {
public:
    /// Registers (or replaces) a type. `reader` may be empty for types without settings.
    template <class T>
    static void Register(std::string name, std::function<void(T&, const SettingsReader&)> reader = {}) {
        ComponentType t;
        t.name = name;
        t.create = [] { return std::unique_ptr<Behaviour>(std::make_unique<T>()); };
        if (reader)
            t.read = [reader](Behaviour& b, const SettingsReader& r) { reader(static_cast<T&>(b), r); };
        Add(std::move(t));
    }
    static void Add(ComponentType type);
    /// The type, or null when no type has this name.
    static const ComponentType* Find(std::string_view name);
    static std::vector<std::string> names();
    /// Makes a component of a registered type (its settings at their defaults); null when unknown.
    static std::unique_ptr<Behaviour> Create(std::string_view name);
};

} // namespace NorvikEngine::Host
