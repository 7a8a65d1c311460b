// soundgen: synthesises the game's sounds into assets/sounds.
//   soundgen [--out assets]
#include "SoundGenerator.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    std::filesystem::path out = "assets";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else {
            std::cerr << "usage: soundgen [--out ASSETS_DIR]\n";
            return 2;
        }
    }
    try {
        for (const std::string& file : NorvikContent::GenerateSounds(out))
            std::cout << "soundgen: wrote " << file << "\n";
    } catch (const std::exception& e) {
        std::cerr << "soundgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
