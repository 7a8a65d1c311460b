// Track generator: writes the game's three track scenes and everything they load: raw 16-bit height
// files under streaming/Terrains, terrain assets with texture layers and their weight maps, layer
// textures, scenery meshes (a box, a bridge), render materials and the physics materials of each
// track. Every value comes from fixed formulas and seeds, so the output is identical on every run.
//
//   proving_ground  flat asphalt pad with ramps, walls and a bridge (a triangle-mesh collider)
//   hills           rolling terrain from a raw height file, an asphalt loop, grass and dirt
//   crash_yard      walled yard with concrete blocks, pillars and a crash wall
//
// Depends on nlohmann JSON and stb_image_write only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace NorvikContent {

/// A square height field, normalised heights [0, 1], row-major (rows along z, columns along x).
struct HeightField {
    int resolution = 0;
    std::vector<float> heights;
    float Sample(float u, float v) const; ///< bilinear at factors u, v in [0, 1]
};

/// The hill track's heights and its road centre line (world x, z pairs), for tests and tools.
HeightField HillHeights(int resolution);

/// 16-bit little-endian samples of `field` (heights rounded to the nearest step of 1/65535).
std::vector<std::uint8_t> EncodeRaw16(const HeightField& field);

/// Writes every track asset under `assetsRoot`; returns the paths relative to it.
std::vector<std::string> GenerateTracks(const std::filesystem::path& assetsRoot);

} // namespace NorvikContent
