// Byte resources, streaming assets, safe paths, atomic writes and the typed asset cache.
#include "host/core/Resources.h"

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
// Compares whole path components, not text, so /data/ab does not count as inside /data/a. The
// folder itself counts as inside. A trailing separator gives an empty last component, which is
// skipped.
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
    // An absolute rel would make folder / rel drop the folder altogether.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
        throw ResourceError("name '" + shown + "' is an absolute path; names must stay inside '" +
                            folder.string() + "'");
    // Normalizing leaves '..' only at the front, so looking at the first component is enough:
    // a/../b becomes b and passes, a/../../b becomes ../b and is refused, and a/.. becomes '.',
    // the folder itself, which is refused too.
    fs::path norm = rel.lexically_normal();
    if (norm.empty() || norm == "." || *norm.begin() == "..")
        throw ResourceError("name '" + shown + "' leaves its folder '" + folder.string() + "'");
    fs::path full = folder / norm;
    // A symbolic link inside the folder may still point outside it.
    std::error_code ec1, ec2;
    // weakly_canonical resolves links in the part that exists and keeps the rest, so a name whose
    // file is not created yet can be checked too.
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
    // The temporary file sits beside the target because rename works only within one file system.
    // The process id keeps two running programs from sharing one temporary file.
    fs::path tmp = path;
    tmp += ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw ResourceError("cannot write '" + tmp.string() + "': " + std::strerror(errno));
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.close(); // a full disk may only show when the last block is written
        if (!out) {
            // Saved at once, since remove may change errno.
            const int error = errno;
            fs::remove(tmp, ec);
            throw ResourceError("cannot write '" + tmp.string() + "': " + std::strerror(error));
        }
    }
    // rename replaces an existing file in one step, so a reader sees either the old or the new
    // contents.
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
// Tries the exact name first, then the name with .bytes added, so 'map' beats 'map.bytes'. An
// empty path means neither is a regular file; a name that SafePath refuses throws instead.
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
// The type is part of the key, so one name can be cached once for each type it is loaded as.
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

} // namespace

std::string WithExtension(std::string_view name, const char* extension) {
    std::string n(name);
    // An extension already there wins: with '.png', 'rock' becomes 'rock.png' but 'rock.v2' stays
    // as it is.
    if (fs::path(n).extension().empty())
        n += extension;
    return n;
}

fs::path Assets::PathOf(std::string_view folder, std::string_view name, const char* extension) {
    return SafePath(root() / folder, WithExtension(name, extension));
}

// Runs load only when this type and name are not in the cache. A load that throws stores nothing,
// so the next call tries again; a null result is stored like any other. The pointer is untyped, so
// the caller must cast it back to the type it passed.
std::shared_ptr<void> Assets::Cached(const std::type_info& type, std::string_view name,
                                     const std::function<std::shared_ptr<void>(const std::string&)>& load) {
    auto key = std::make_pair(std::type_index(type), std::string(name));
    auto& cache = A().cache;
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    std::shared_ptr<void> loaded;
    try {
        // The entry is stored only after load returns, so a loader may fetch other assets through
        // the cache but must not ask for its own key, which would recurse.
        loaded = load(key.second);
    } catch (const ResourceError&) {
        throw;
    } catch (const std::exception& e) {
        throw ResourceError(e.what());
    }
    cache[key] = loaded;
    return loaded;
}

void Assets::Clear() {
    A().cache.clear();
}
const fs::path& Assets::root() {
    return A().root;
}
// Cache keys do not contain the root, so without the clear, assets loaded from the old root would
// still be returned.
void Assets::SetRoot(fs::path root) {
    A().root = fs::absolute(std::move(root));
    A().cache.clear();
}

} // namespace NorvikEngine::Host
