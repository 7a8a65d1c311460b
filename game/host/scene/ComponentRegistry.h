// Component registry: maps a type name used in scene and prefab files to a factory and a
// settings reader, so authored settings come from the files. A bad file never half-loads: every
// failure is a SceneLoadError whose message names the file, the node path and the field.
//
// Registering: call ComponentRegistry::Register<T>("Name", reader) from a function your library
// runs at start-up, or put NORVIK_HOST_COMPONENT(T, "Name", reader) in a .cpp. A registrar object in
// a static library is only linked when something else in its object file is referenced, so a
// library that relies on it should be an OBJECT library (or register explicitly).
#pragma once

#include "host/core/Math.h"
#include "host/scene/Node.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace NorvikEngine::Host {

class Prefab;
class AudioClip;
class Mesh;
class Material;
class Texture;
class ComputeProgram;
class TerrainData;

/// A scene or prefab file that cannot be loaded. what() is the full message
/// ("<file>: node '<path>': <component>.<field>: <problem>").
class SceneLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
            out = Convert<T>(_settings.at(std::string(field)));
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
    /// Asset references by name, relative to their folder under assets/: clips in sounds/,
    /// meshes in meshes/, materials in materials/, textures in textures/, prefabs in prefabs/,
    /// compute programs in shaders/, terrains in terrains/. A missing or bad asset is an error.
    void ReadAsset(std::string_view field, std::shared_ptr<AudioClip>& out) const;
    void ReadAsset(std::string_view field, std::shared_ptr<Mesh>& out) const;
    void ReadAsset(std::string_view field, std::shared_ptr<Material>& out) const;
    void ReadAsset(std::string_view field, std::shared_ptr<Texture>& out) const;
    void ReadAsset(std::string_view field, std::shared_ptr<Prefab>& out) const;
    void ReadAsset(std::string_view field, std::shared_ptr<ComputeProgram>& out) const;
    void ReadAsset(std::string_view field, std::shared_ptr<TerrainData>& out) const;
    void ReadAssets(std::string_view field, std::vector<std::shared_ptr<Material>>& out) const;
    void ReadAssets(std::string_view field, std::vector<std::shared_ptr<Prefab>>& out) const;
    void ReadAssets(std::string_view field, std::vector<std::shared_ptr<Texture>>& out) const;

    /// Raises the load error for `field` with this problem.
    [[noreturn]] void Fail(std::string_view field, const std::string& problem) const {
        Fail(_ctx, field, problem);
    }
    [[noreturn]] static void Fail(const Context& ctx, std::string_view field, const std::string& problem);
    /// The node at `path` in the context's scope; a load error when there is none.
    static Node* Resolve(const Context& ctx, std::string_view field, const std::string& path);

    template <class T> static T Convert(const nlohmann::json& j);

private:
    /// Reads a reference path; false when absent or null.
    bool ReadPath(std::string_view field, std::string& path) const;
    void MarkUsed(std::string_view field) const { _used.insert(std::string(field)); }

    const nlohmann::json& _settings;
    Context _ctx;
    std::vector<std::function<void()>>& _fixups;
    mutable std::set<std::string, std::less<>> _used;
    mutable bool _allUsed = false;
};

// Conversions from JSON for the settings types.
namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
float JsonFloat(const nlohmann::json& j);
std::vector<float> JsonFloats(const nlohmann::json& j, std::size_t count);
} // namespace detail

template <class T> T SettingsReader::Convert(const nlohmann::json& j) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean())
            throw std::runtime_error("expected true or false");
        return j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        if (!j.is_number_integer())
            throw std::runtime_error("expected an integer");
        return static_cast<T>(j.get<std::int64_t>());
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer())
            throw std::runtime_error("expected an integer");
        auto v = j.get<std::int64_t>();
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
            throw std::runtime_error("integer out of range");
        return static_cast<T>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(detail::JsonFloat(j));
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string())
            throw std::runtime_error("expected a string");
        return j.get<std::string>();
    } else if constexpr (std::is_same_v<T, Vector2>) {
        auto f = detail::JsonFloats(j, 2);
        return {f[0], f[1]};
    } else if constexpr (std::is_same_v<T, Vector3>) {
        auto f = detail::JsonFloats(j, 3);
        return {f[0], f[1], f[2]};
    } else if constexpr (std::is_same_v<T, Vector4>) {
        auto f = detail::JsonFloats(j, 4);
        return {f[0], f[1], f[2], f[3]};
    } else if constexpr (std::is_same_v<T, Color>) {
        if (j.is_array() && j.size() == 3) {
            auto f = detail::JsonFloats(j, 3);
            return {f[0], f[1], f[2], 1.0f};
        }
        auto f = detail::JsonFloats(j, 4);
        return {f[0], f[1], f[2], f[3]};
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        if (j.is_object() && j.contains("euler")) {
            auto f = detail::JsonFloats(j.at("euler"), 3);
            return Quaternion::Euler(f[0], f[1], f[2]);
        }
        auto f = detail::JsonFloats(j, 4);
        return Quaternion{f[0], f[1], f[2], f[3]}.normalized();
    } else if constexpr (detail::IsVector<T>::value) {
        if (!j.is_array())
            throw std::runtime_error("expected an array");
        T out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                out.push_back(Convert<typename T::value_type>(j[i]));
            } catch (const std::exception& e) {
                throw std::runtime_error("item " + std::to_string(i) + ": " + e.what());
            }
        }
        return out;
    } else {
        static_assert(sizeof(T) == 0, "no JSON conversion for this settings type");
    }
}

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

namespace detail {
struct ComponentRegistrar {
    template <class T, class F> ComponentRegistrar(std::string name, F reader, T* /*tag*/) {
        ComponentRegistry::Register<T>(std::move(name),
                                       std::function<void(T&, const SettingsReader&)>(reader));
    }
};
} // namespace detail

#define NORVIK_HOST_CONCAT2(a, b) a##b
#define NORVIK_HOST_CONCAT(a, b) NORVIK_HOST_CONCAT2(a, b)
/// Registers component type T under `name` with a settings reader `void(T&, const SettingsReader&)`.
#define NORVIK_HOST_COMPONENT(T, name, reader)                                                               \
    static const ::NorvikEngine::Host::detail::ComponentRegistrar NORVIK_HOST_CONCAT(                        \
        _norvikComponent_, __LINE__)(name, reader, static_cast<T*>(nullptr))

} // namespace NorvikEngine::Host
