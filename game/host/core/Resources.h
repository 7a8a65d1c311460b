// Named assets and folders: byte resources under assets/resources ("textImageData" and others),
// the streaming-assets folder (assets/streaming), and the typed asset cache that scene files
// refer to (clips, meshes, materials, textures, prefabs, compute programs, terrains). Every path
// built from an authored name goes through SafePath, which refuses names that would leave their
// folder (absolute paths, "..", or a symbolic link pointing outside).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace NorvikEngine::Host {

/// A missing or unreadable asset, or a name that would leave its folder.
class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// `folder` / `relative`, refusing (ResourceError) any name that is empty, absolute, or resolves
/// outside `folder`. The result need not exist.
std::filesystem::path SafePath(const std::filesystem::path& folder, std::string_view relative);

class Resources {
public:
    /// The bytes of resource `name` (assets/resources/<name>, or <name>.bytes). ResourceError
    /// naming it when missing or unsafe.
    static std::vector<std::uint8_t> LoadBytes(std::string_view name);
    static std::string LoadText(std::string_view name);
    static bool Exists(std::string_view name);
    static std::filesystem::path folder();
};

class StreamingAssets {
public:
    /// Absolute path of `relative` inside the streaming-assets folder (ResourceError if it
    /// would leave it), e.g. PathOf("Terrains/" + id + ".raw").
    static std::filesystem::path PathOf(std::string_view relative);
    static std::vector<std::uint8_t> ReadAllBytes(std::string_view relative);
};

/// `name` with `extension` added when it has none ("car" -> "car.json", "car.v2.json" kept).
std::string WithExtension(std::string_view name, const char* extension);

/// Reads a whole file (ResourceError naming it).
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
/// Writes through a temporary file in the same folder and renames it over the target, so a
/// crash leaves either the old or the new contents, never a torn file.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view contents);

/// Typed assets by name, loaded once and shared. An asset type T brings its own loader,
/// `static std::shared_ptr<T> Load(const std::string& name)`, beside its definition; the cache
/// knows no asset type. Each Load throws ResourceError naming the asset.
class Assets {
public:
    template <class T> static std::shared_ptr<T> Load(std::string_view name) {
        return std::static_pointer_cast<T>(Cached(
            typeid(T), name, [](const std::string& n) -> std::shared_ptr<void> { return T::Load(n); }));
    }
    /// The file of asset `name` in assets/<folder>, `extension` added when the name has none
    /// (ResourceError when the name would leave the folder).
    static std::filesystem::path PathOf(std::string_view folder, std::string_view name,
                                        const char* extension);
    /// Forgets every cached asset (tests, scene reloads of edited files).
    static void Clear();
    /// The assets folder (set by HostApp::Initialize; defaults to ./assets).
    static const std::filesystem::path& root();
    static void SetRoot(std::filesystem::path root);

private:
    static std::shared_ptr<void> Cached(const std::type_info& type, std::string_view name,
                                        const std::function<std::shared_ptr<void>(const std::string&)>& load);
};

} // namespace NorvikEngine::Host
