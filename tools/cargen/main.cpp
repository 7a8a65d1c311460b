// cargen: writes the car skeleton, its binary resource, meshes, materials, prefabs and the
// showroom list from a parameter file.
//   cargen [--params tools/cargen/cars.json] [--out assets]
#include "CarGenerator.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    std::filesystem::path params = "tools/cargen/cars.json";
    std::filesystem::path out = "assets";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--params") == 0 && i + 1 < argc)
            params = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else {
            std::cerr << "usage: cargen [--params FILE] [--out ASSETS_DIR]\n";
            return 2;
        }
    }
    try {
        for (const std::string& file : NorvikContent::GenerateCars(params, out))
            std::cout << "cargen: wrote " << file << "\n";
    } catch (const std::exception& e) {
        std::cerr << "cargen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
