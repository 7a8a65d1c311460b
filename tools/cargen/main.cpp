// cargen: writes the car skeleton, its binary resource, meshes, materials, prefabs and the
// showroom list from a parameter file.
//   cargen [--params tools/cargen/cars.json] [--out assets]
#include "CarGenerator.h"
#include "ContentFiles.h"

int main(int argc, char** argv) {
    return NorvikContent::RunGenerator(
        "cargen", argc, argv,
        {{"--params", "FILE", "tools/cargen/cars.json"}, {"--out", "ASSETS_DIR", "assets"}},
        [](const auto& o) { return NorvikContent::GenerateCars(o[0].value, o[1].value); });
}
