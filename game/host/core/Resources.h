// Named assets and folders: byte resources under assets/resources ("textImageData" and others),
// the streaming-assets folder (assets/streaming), and the typed asset cache that scene files
// refer to (clips, meshes, materials, textures, prefabs, compute programs, terrains). Every path
// built from an authored name goes through SafePath, which refuses names that would leave their
// folder (absolute paths, "..", or a symbolic link pointing outside).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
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

/// Reads a whole file (ResourceError naming it).
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
/// Writes through a temporary file in the same folder and renames it over the target, so a
/// crash leaves either the old or the new contents, never a torn file.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view contents);

/// Typed assets by name, loaded once and shared. Each Load throws ResourceError naming the asset.
class Assets {
public:
    template <class T> static std::shared_ptr<T> Load(std::string_view name);
    /// Forgets every cached asset (tests, scene reloads of edited files).
    static void Clear();
    /// The assets folder (set by HostApp::Initialize; defaults to ./assets).
    static const std::filesystem::path& root();
    static void SetRoot(std::filesystem::path root);
};

} // namespace NorvikEngine::Host
