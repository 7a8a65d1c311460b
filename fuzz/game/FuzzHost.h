// What the game fuzz targets share: a headless host on a private scratch folder (assets and data),
// made once per process.
#pragma once

#include "host/app/HostApp.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace NorvikFuzz {

inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("norvik_fuzz_" + std::to_string(::getpid()));
    return root;
}

inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Initialises the host once: assets (scenes/build.json lists the one fuzzed scene "f") and data
/// folders under the scratch folder, removed when the process exits.
inline void StartHost() {
    static const bool started = [] {
        const auto assets = Scratch() / "assets";
        WriteFile(assets / "scenes" / "build.json", R"({"scenes": ["f"]})");
        std::filesystem::create_directories(assets / "prefabs");
        std::filesystem::create_directories(assets / "streaming" / "Terrains");
        NorvikEngine::Host::RunOptions o;
        o.headless = true;
        o.assetsFolder = assets.string();
        o.dataFolder = (Scratch() / "data").string();
        NorvikEngine::Host::HostApp::Initialize(o);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Scratch(), ec);
        });
        return true;
    }();
    (void)started;
}

} // namespace NorvikFuzz
