/*
 * Prepares terrain data for the engine: heights scaled to 0..1 from a raw file, and one material
 * id per cell from layer weights. RawHeightPath turns a terrain id into the path that
 * LoadRawHeights can read. Bad ids and unusable files end in a runtime_error, while a layer
 * without a material entry quietly becomes 0.
 */
#include "bridge/TerrainSources.h"

#include "host/core/ContentLimits.h"

#include <fstream>
#include <stdexcept>

namespace NorvikEngine::Bridge {

std::filesystem::path RawHeightPath(const std::filesystem::path& streamingAssets,
                                    const std::string& terrainId) {
    // The id is authored data: it names one file in the Terrains folder and nothing else.
    bool plainName = !terrainId.empty() && terrainId != "." && terrainId != ".." &&
                     terrainId.find_first_of("/\\") == std::string::npos &&
                     terrainId.find('\0') == std::string::npos;
    if (!plainName)
        throw std::runtime_error("terrain id \"" + terrainId +
                                 "\" is not a file name inside the Terrains folder");
    // The extension is appended to the id, so "hills" becomes Terrains/hills.raw.
    return streamingAssets / "Terrains" / (terrainId + ".raw");
}

std::vector<float> LoadRawHeights(const std::filesystem::path& file, std::int32_t resolution) {
    // Checked first because the resolution is squared below and decides how much memory is
    // allocated.
    if (resolution <= 0 || resolution > Host::ContentLimits::kMaxTerrainResolution)
        throw std::runtime_error("height file " + file.string() + ": resolution " +
                                 std::to_string(resolution) + " is outside 1.." +
                                 std::to_string(Host::ContentLimits::kMaxTerrainResolution));
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("height file " + file.string() + " cannot be opened");
    // Both factors are widened before multiplying, so the product is not formed in 32 bits.
    const std::size_t samples = static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution);
    // The file's size is checked before anything is allocated for it.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // Two bytes per sample: resolution 513 needs 263169 samples, or 526338 bytes. A longer file is
    // accepted and its tail ignored.
    if (ec || size < 2 * samples)
        throw std::runtime_error("height file " + file.string() + " holds " +
                                 std::to_string(ec ? 0 : size / 2) + " samples, " + std::to_string(samples) +
                                 " needed for resolution " + std::to_string(resolution));
    std::vector<unsigned char> bytes(2 * samples);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The size test above cannot rule out a failed read or a file that shrank in between, so the
    // bytes actually read are counted too.
    if (static_cast<std::size_t>(in.gcount()) != bytes.size())
        throw std::runtime_error("height file " + file.string() + " holds " +
                                 std::to_string(in.gcount() / 2) + " samples, " + std::to_string(samples) +
                                 " needed for resolution " + std::to_string(resolution));
    std::vector<float> heights(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        // Assembled low byte first, whatever the byte order of the host: 0x34, 0x12 gives 0x1234 =
        // 4660, which becomes about 0.071.
        auto raw = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        heights[i] = static_cast<float>(raw) / 65535.0f;
    }
    return heights;
}

std::vector<std::int32_t> BuildMaterialMap(std::int32_t width, std::int32_t height,
                                           const LayerWeights& weights,
                                           const std::vector<std::int32_t>& layerMap) {
    std::vector<std::int32_t> map(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (std::int32_t r = 0; r < height; ++r)
        for (std::int32_t c = 0; c < width; ++c) {
            std::vector<float> cell = weights(r, c);
            // Starts below zero so that a layer of weight 0 can still be chosen; if all weights
            // are 0, the last layer wins.
            float best = -1.0f;
            std::size_t dominant = cell.size(); // none
            for (std::size_t layer = 0; layer < cell.size(); ++layer)
                if (cell[layer] >= best) { // >=: the later of two equal layers wins
                    best = cell[layer];
                    dominant = layer;
                }
            // Weights {0.2, 0.5, 0.5} choose layer 2. With a layerMap of only two entries the cell
            // keeps its initial 0.
            if (dominant < layerMap.size())
                map[static_cast<std::size_t>(r) * width + c] = layerMap[dominant];
        }
    return map;
}

} // namespace NorvikEngine::Bridge
