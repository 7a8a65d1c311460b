// Terrain height and weight maps, sampled and read from their files.
#include "host/assets/TerrainData.h"

#include "host/core/ContentLimits.h"
#include "host/core/JsonConvert.h"
#include "host/core/Resources.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace NorvikEngine::Host {

// Keeps a terrain's height grid and per-cell layer weights as flat row-major arrays, and loads
// both from JSON. The setters demand that the array length match the stated dimensions before they
// store anything, then bump the version. Loading goes through those same setters, so file data
// meets the same size checks as data set from code. Sampling maps a local position onto the height
// grid and blends the four surrounding samples.
void TerrainData::SetHeights(int resolution, std::vector<float> heights) {
    if (resolution < 0 || heights.size() != static_cast<std::size_t>(resolution) * resolution)
        throw std::invalid_argument("terrain heights: " + std::to_string(heights.size()) +
                                    " values for resolution " + std::to_string(resolution));
    _resolution = resolution;
    _heights = std::move(heights);
    ++_version;
}

float TerrainData::SampleHeight(float x, float z) const {
    // Blending needs two samples per axis. A single sample acts as a flat terrain, and an empty
    // map has height 0.
    if (_resolution < 2)
        return _resolution == 1 ? _heights[0] * size.y : 0.0f;
    // Maps 0..size.x onto 0..resolution-1, and positions outside take the edge height. With size.x
    // 1000 and resolution 5, x = 300 gives gx = 1.2: column 1, fraction 0.2.
    float gx = std::clamp(x / size.x, 0.0f, 1.0f) * (_resolution - 1);
    float gz = std::clamp(z / size.z, 0.0f, 1.0f) * (_resolution - 1);
    // Capping at resolution - 2 keeps c0 + 1 and r0 + 1 inside the grid. At the far edge of that
    // example gx = 4, so c0 = 3 and fx = 1, which selects the last column exactly.
    int c0 = std::min(static_cast<int>(gx), _resolution - 2),
        r0 = std::min(static_cast<int>(gz), _resolution - 2);
    float fx = gx - c0, fz = gz - r0;
    float h00 = GetHeight(r0, c0), h01 = GetHeight(r0, c0 + 1);
    float h10 = GetHeight(r0 + 1, c0), h11 = GetHeight(r0 + 1, c0 + 1);
    float h = (h00 * (1 - fx) + h01 * fx) * (1 - fz) + (h10 * (1 - fx) + h11 * fx) * fz;
    return h * size.y;
}

// Each axis is checked by itself, because a column past the end could otherwise land on a valid
// element of the next row.
float TerrainData::GetAlpha(int row, int column, int layer) const {
    if (row < 0 || row >= _alphaH || column < 0 || column >= _alphaW || layer < 0 || layer >= _alphaLayers)
        throw std::out_of_range("terrain weight map: cell (" + std::to_string(row) + ", " +
                                std::to_string(column) + ") layer " + std::to_string(layer) +
                                " is outside the map");
    // The layers of one cell lie side by side. With width 4 and 3 layers, row 1, column 2, layer 1
    // is (1 * 4 + 2) * 3 + 1 = 19.
    return _alpha[(static_cast<std::size_t>(row) * _alphaW + column) * _alphaLayers + layer];
}

void TerrainData::SetAlphamaps(int width, int height, int layerCount, std::vector<float> weights) {
    if (width < 0 || height < 0 || layerCount < 0 ||
        weights.size() != static_cast<std::size_t>(width) * height * layerCount)
        throw std::invalid_argument("terrain weight map: " + std::to_string(weights.size()) + " values for " +
                                    std::to_string(width) + "x" + std::to_string(height) + "x" +
                                    std::to_string(layerCount));
    _alphaW = width;
    _alphaH = height;
    _alphaLayers = layerCount;
    _alpha = std::move(weights);
    ++_version;
}

std::shared_ptr<TerrainData> TerrainData::Load(const std::string& name) {
    std::string rel = name + ".json";
    auto path = SafePath(Assets::root() / "terrains", rel);
    // Builds the exception without throwing it; the handler below throws it with the file's name
    // in front.
    auto fail = [&](const std::string& why) { return std::runtime_error("terrains/" + rel + ": " + why); };
    nlohmann::json j = ContentLimits::ParseJsonFile(path, "terrains/" + rel);
    auto t = std::make_shared<TerrainData>();
    try {
        if (j.contains("size"))
            t->size = FromJson<Vector3>(j["size"]);
        int res = FromJson<int>(j.at("heightmapResolution"));
        // Checked before the resolution is squared to size the sample array.
        if (res < 0 || res > ContentLimits::kMaxTerrainResolution)
            throw std::runtime_error("heightmapResolution: " + std::to_string(res) + " is outside 0.." +
                                     std::to_string(ContentLimits::kMaxTerrainResolution));
        const auto& h = j.at("heights");
        // A string names a raw sample file, anything else is converted as an inline array of
        // floats.
        if (h.is_string()) {
            // Raw unsigned 16-bit little-endian samples, row after row.
            auto raw = StreamingAssets::ReadAllBytes(h.get<std::string>());
            // Two bytes per sample: resolution 513 needs 263169 samples, or 526338 bytes. Bytes
            // beyond that are ignored.
            std::size_t n = static_cast<std::size_t>(res) * res;
            if (raw.size() < n * 2)
                throw std::runtime_error("heights: '" + h.get<std::string>() + "' holds fewer than " +
                                         std::to_string(n) + " samples");
            std::vector<float> v(n);
            // The low byte comes first, so bytes 0x00 0x80 make 32768, which scales to about 0.5;
            // 65535 becomes exactly 1.
            for (std::size_t i = 0; i < n; ++i)
                v[i] = static_cast<float>(raw[2 * i] | (raw[2 * i + 1] << 8)) / 65535.0f;
            t->SetHeights(res, std::move(v));
        } else {
            t->SetHeights(res, FromJson<std::vector<float>>(h));
        }
        if (j.contains("alphamap")) {
            const auto& a = j["alphamap"];
            t->SetAlphamaps(FromJson<int>(a.at("width")), FromJson<int>(a.at("height")),
                            FromJson<int>(a.at("layers")), FromJson<std::vector<float>>(a.at("weights")));
        }
        if (j.contains("layers"))
            for (const auto& l : j["layers"]) {
                // Starts from the struct's defaults, so a layer entry may leave out any of its
                // keys. The order of entries is kept.
                TerrainLayer layer;
                if (l.contains("texture"))
                    layer.diffuseTexture = Assets::Load<Texture>(FromJson<std::string>(l["texture"]));
                if (l.contains("tileSize"))
                    layer.tileSize = FromJson<Vector2>(l["tileSize"]);
                if (l.contains("tint"))
                    layer.tint = FromJson<Color>(l["tint"]);
                t->layers.push_back(layer);
            }
    } catch (const std::exception& e) {
        throw fail(e.what());
    }
    return t;
}

} // namespace NorvikEngine::Host
