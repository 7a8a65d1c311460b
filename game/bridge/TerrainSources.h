// Terrain inputs for the engine's terrain record: the raw 16-bit height files under the
// streaming-assets folder and the material map derived from the terrain's texture-weight map.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace NorvikEngine::Bridge {

/// "<streaming>/Terrains/<terrainId>.raw". A terrain id that is empty or would leave the Terrains
/// folder (a separator, "." or "..") is refused with an error naming it.
std::filesystem::path RawHeightPath(const std::filesystem::path& streamingAssets,
                                    const std::string& terrainId);

/// resolution x resolution unsigned 16-bit little-endian samples, row after row, each divided by
/// 65535. A missing file, or one shorter than resolution² samples, is an error naming the file.
std::vector<float> LoadRawHeights(const std::filesystem::path& file, std::int32_t resolution);

/// Layer weights of one cell of a W x H texture-weight map (row r, column c), one per layer.
using LayerWeights = std::function<std::vector<float>(std::int32_t row, std::int32_t column)>;

/// The engine material of every cell (index r·W + c): the dominant layer's entry of `layerMap`,
/// a later layer winning a tie; a layer beyond `layerMap` (or no layer at all) gives material 0.
std::vector<std::int32_t> BuildMaterialMap(std::int32_t width, std::int32_t height,
                                           const LayerWeights& weights,
                                           const std::vector<std::int32_t>& layerMap);

} // namespace NorvikEngine::Bridge
