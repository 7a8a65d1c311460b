// trackgen: writes the three track scenes and their terrains, textures, meshes and materials.
//   trackgen [--out assets]
#include "ContentFiles.h"
#include "TrackGenerator.h"

int main(int argc, char** argv) {
    return NorvikContent::RunGenerator(
        "trackgen", argc, argv, {{"--out", "ASSETS_DIR", "assets"}},
        [](const auto& o) { return NorvikContent::GenerateTracks(o[0].value); });
}
