// soundgen: synthesises the game's sounds into assets/sounds.
//   soundgen [--out assets]
#include "ContentFiles.h"
#include "SoundGenerator.h"

int main(int argc, char** argv) {
    return NorvikContent::RunGenerator(
        "soundgen", argc, argv, {{"--out", "ASSETS_DIR", "assets"}},
        [](const auto& o) { return NorvikContent::GenerateSounds(o[0].value); });
}
