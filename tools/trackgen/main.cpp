// trackgen: writes the three track scenes and their terrains, textures, meshes and materials.
//   trackgen [--out assets]
#include "TrackGenerator.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    std::filesystem::path out = "assets";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else {
            std::cerr << "usage: trackgen [--out ASSETS_DIR]\n";
            return 2;
        }
    }
    try {
        for (const std::string& file : NorvikContent::GenerateTracks(out))
            std::cout << "trackgen: wrote " << file << "\n";
    } catch (const std::exception& e) {
        std::cerr << "trackgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
