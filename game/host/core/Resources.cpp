// Byte resources, streaming assets, safe paths, atomic writes and the typed asset cache.
#include "host/core/Resources.h"

#include "host/assets/Compute.h"
#include "host/assets/Mesh.h"
#include "host/components/Audio.h"
#include "host/components/Rendering.h"
#include "host/core/ContentLimits.h"
#include "host/scene/ComponentRegistry.h"
#include "host/scene/Scene.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <typeindex>
#include <unistd.h>

namespace NorvikEngine::Host {

namespace fs = std::filesystem;

namespace {
bool IsWithin(const fs::path& folder, const fs::path& candidate) {
    auto f = folder.begin(), c = candidate.begin();
    for (; f != folder.end(); ++f, ++c) {
        if (f->empty() && std::next(f) == folder.end())
            break; // trailing separator
        if (c == candidate.end() || *f != *c)
            return false;
    }
    return true;
}
} // namespace

fs::path SafePath(const fs::path& folder, std::string_view relative) {
    std::string shown(relative);
    if (relative.empty())
        throw ResourceError("an empty name does not name a file in '" + folder.string() + "'");
    if (relative.find('\0') != std::string_view::npos)
        throw ResourceError("name '" + shown + "' contains a NUL character");
    fs::path rel{std::string(relative)};
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
        throw ResourceError("name '" + shown + "' is an absolute path; names must stay inside '" +
                            folder.string() + "'");
    fs::path norm = rel.lexically_normal();
    if (norm.empty() || norm == "." || *norm.begin() == "..")
        throw ResourceError("name '" + shown + "' leaves its folder '" + folder.string() + "'");
    fs::path full = folder / norm;
    // A symbolic link inside the folder may still point outside it.
    std::error_code ec1, ec2;
    fs::path canonFolder = fs::weakly_canonical(folder, ec1);
    fs::path canonFull = fs::weakly_canonical(full, ec2);
    if (!ec1 && !ec2 && !IsWithin(canonFolder, canonFull))
        throw ResourceError("name '" + shown + "' resolves outside its folder '" + folder.string() + "'");
    return full;
}

std::vector<std::uint8_t> ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ResourceError("cannot open '" + path.string() + "'");
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw ResourceError("cannot read '" + path.string() + "'");
    return data;
}

void WriteFileAtomically(const fs::path& path, std::string_view contents) {
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw ResourceError("cannot write '" + tmp.string() + "': " + std::strerror(errno));
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.close(); // a full disk may only show when the last block is written
        if (!out) {
            const int error = errno;
            fs::remove(tmp, ec);
            throw ResourceError("cannot write '" + tmp.string() + "': " + std::strerror(error));
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        const std::string why = ec.message();
        fs::remove(tmp, ec);
        throw ResourceError("cannot replace '" + path.string() + "': " + why);
    }
}

// --- Resources and streaming assets ---

fs::path Resources::folder() {
    return Assets::root() / "resources";
}

namespace {
fs::path FindResource(std::string_view name) {
    fs::path p = SafePath(Resources::folder(), name);
    if (fs::is_regular_file(p))
        return p;
    fs::path withExt = SafePath(Resources::folder(), std::string(name) + ".bytes");
    if (fs::is_regular_file(withExt))
        return withExt;
    return {};
}
} // namespace

bool Resources::Exists(std::string_view name) {
    try {
        return !FindResource(name).empty();
    } catch (const ResourceError&) {
        return false;
    }
}

std::vector<std::uint8_t> Resources::LoadBytes(std::string_view name) {
    fs::path p = FindResource(name);
    if (p.empty())
        throw ResourceError("resource '" + std::string(name) + "' not found in '" + folder().string() + "'");
    return ReadFileBytes(p);
}

std::string Resources::LoadText(std::string_view name) {
    auto bytes = LoadBytes(name);
    return std::string(bytes.begin(), bytes.end());
}

fs::path StreamingAssets::PathOf(std::string_view relative) {
    return SafePath(Assets::root() / "streaming", relative);
}

std::vector<std::uint8_t> StreamingAssets::ReadAllBytes(std::string_view relative) {
    return ReadFileBytes(PathOf(relative));
}

// --- typed asset cache ---

namespace {
struct AssetState {
    fs::path root;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
};
AssetState& A() {
    static AssetState a;
    if (a.root.empty())
        a.root = fs::absolute("assets");
    return a;
}

std::string WithExtension(std::string_view name, const char* ext) {
    std::string n(name);
    if (fs::path(n).extension().empty())
        n += ext;
    return n;
}

std::shared_ptr<AudioClip> LoadAsset(AudioClip*, std::string_view name) {
    return AudioClip::LoadWav(SafePath(Assets::root() / "sounds", WithExtension(name, ".wav")).string());
}
std::shared_ptr<Mesh> LoadAsset(Mesh*, std::string_view name) {
    return Mesh::Load(SafePath(Assets::root() / "meshes", WithExtension(name, ".json")).string());
}
std::shared_ptr<Material> LoadAsset(Material*, std::string_view name) {
    return Material::Load(std::string(name));
}
std::shared_ptr<Texture> LoadAsset(Texture*, std::string_view name) {
    return Texture::Load(SafePath(Assets::root() / "textures", WithExtension(name, ".png")).string());
}
std::shared_ptr<Prefab> LoadAsset(Prefab*, std::string_view name) {
    return Prefab::Load(std::string(name));
}
std::shared_ptr<ComputeProgram> LoadAsset(ComputeProgram*, std::string_view name) {
    return ComputeProgram::Load(std::string(name));
}
std::shared_ptr<TerrainData> LoadAsset(TerrainData*, std::string_view name) {
    return TerrainData::Load(std::string(name));
}
} // namespace

template <class T> std::shared_ptr<T> Assets::Load(std::string_view name) {
    auto key = std::make_pair(std::type_index(typeid(T)), std::string(name));
    auto& cache = A().cache;
    if (auto it = cache.find(key); it != cache.end())
        return std::static_pointer_cast<T>(it->second);
    std::shared_ptr<T> loaded;
    try {
        loaded = LoadAsset(static_cast<T*>(nullptr), name);
    } catch (const ResourceError&) {
        throw;
    } catch (const std::exception& e) {
        throw ResourceError(e.what());
    }
    cache[key] = loaded;
    return loaded;
}

template std::shared_ptr<AudioClip> Assets::Load<AudioClip>(std::string_view);
template std::shared_ptr<Mesh> Assets::Load<Mesh>(std::string_view);
template std::shared_ptr<Material> Assets::Load<Material>(std::string_view);
template std::shared_ptr<Texture> Assets::Load<Texture>(std::string_view);
template std::shared_ptr<Prefab> Assets::Load<Prefab>(std::string_view);
template std::shared_ptr<ComputeProgram> Assets::Load<ComputeProgram>(std::string_view);
template std::shared_ptr<TerrainData> Assets::Load<TerrainData>(std::string_view);

void Assets::Clear() {
    A().cache.clear();
}
const fs::path& Assets::root() {
    return A().root;
}
void Assets::SetRoot(fs::path root) {
    A().root = fs::absolute(std::move(root));
    A().cache.clear();
}

// --- Prefab files ---

std::shared_ptr<Prefab> Prefab::Load(const std::string& name) {
    std::string file = "prefabs/" + WithExtension(name, ".json");
    fs::path path;
    try {
        path = SafePath(Assets::root() / "prefabs", WithExtension(name, ".json"));
    } catch (const ResourceError& e) {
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
    if (!top.is_object() || !top.contains("root") || !top["root"].is_object() || top.size() != 1)
        throw SceneLoadError(file + ": top level: expected {\"root\": <node>}");
    return std::make_shared<Prefab>(name, file, top["root"]);
}

} // namespace NorvikEngine::Host
