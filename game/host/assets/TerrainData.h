// A terrain asset (assets/terrains/<name>.json): height map, texture layers and their weight map.
#pragma once

#include "host/assets/Texture.h"
#include "host/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Host {

/// A terrain texture layer.
struct TerrainLayer {
    std::shared_ptr<Texture> diffuseTexture;
    Vector2 tileSize{10.0f, 10.0f}; ///< m covered by one repeat of the texture
    Color tint = Color::white();
};

/// Height map and weight map of a terrain.
class TerrainData {
public:
    /// Reads assets/terrains/<name>.json: {"size": [x, height, z], "heightmapResolution": n,
    /// "heights": "<raw 16-bit file under streaming/Terrains>" or [n*n values 0..1],
    /// "alphamap": {"width": w, "height": h, "layers": L, "weights": [h*w*L values]},
    /// "layers": [{"texture": "<name>", "tileSize": [x, z]}]} (std::runtime_error naming the file).
    static std::shared_ptr<TerrainData> Load(const std::string& name);

    /// World size: x width, y the height of a sample of 1, z depth; m.
    Vector3 size{1000.0f, 600.0f, 1000.0f};
    int heightmapResolution() const { return _resolution; }
    /// Heights normalised [0, 1], row-major: index row × resolution + column; rows run along z,
    /// columns along x.
    const std::vector<float>& heights() const { return _heights; }
    float GetHeight(int row, int column) const {
        return _heights.at(static_cast<std::size_t>(row) * _resolution + column);
    }
    void SetHeights(int resolution, std::vector<float> heights);
    /// Height in metres at world-local (x, z) by bilinear interpolation.
    float SampleHeight(float x, float z) const;

    std::vector<TerrainLayer> layers;
    int alphamapWidth() const { return _alphaW; }
    int alphamapHeight() const { return _alphaH; }
    int alphamapLayers() const { return _alphaLayers; }
    /// Weight of `layer` at map cell (row, column); rows along z, columns along x.
    float GetAlpha(int row, int column, int layer) const;
    /// Weights [h][w][layers] flattened row-major.
    void SetAlphamaps(int width, int height, int layerCount, std::vector<float> weights);
    const std::vector<float>& alphamaps() const { return _alpha; }

    std::uint64_t version() const { return _version; }

private:
    int _resolution = 0;
    std::vector<float> _heights;
    int _alphaW = 0, _alphaH = 0, _alphaLayers = 0;
    std::vector<float> _alpha;
    std::uint64_t _version = 1;
};

} // namespace NorvikEngine::Host
