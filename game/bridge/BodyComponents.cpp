/*
 * Turns terrain and triangle collider components into flat records for the native side. Each
 * OnConstruct copies its data into shared vectors, points a record at them, adds the record to the
 * collection and returns an action that releases the vectors. The record holds raw pointers, so
 * that action must not run while they are still being read.
 */
#include "bridge/BodyComponents.h"

#include "bridge/TerrainSources.h"

#include "host/components/Rendering.h"
#include "host/core/Application.h"

#include <memory>
#include <stdexcept>

namespace NorvikEngine::Bridge {

namespace {
// Throws, naming the node, instead of returning null, so callers can use the reference unchecked.
const Host::TerrainData& TerrainDataOf(const Host::Node& node) {
    auto* terrain = node.GetComponent<Host::Terrain>();
    if (terrain == nullptr || terrain->terrainData == nullptr)
        throw std::runtime_error("terrain on '" + node.path() + "': the node has no host terrain with data");
    return *terrain->terrainData;
}
} // namespace

std::vector<float> TerrainComponent::LoadHeightMap(std::int32_t n) const {
    return LoadRawHeights(RawHeightPath(Host::Application::streamingAssetsPath(), terrainId), n);
}

// Heights and their resolution are set together because they must agree: both come from the host
// terrain when terrainId is empty, otherwise from the raw file and the resolution field.
void TerrainComponent::LoadHeightMapAndResolution(std::vector<float>& heights, std::int32_t& n) const {
    if (terrainId.empty()) {
        const Host::TerrainData& data = TerrainDataOf(node());
        n = data.heightmapResolution();
        heights = data.heights();
    } else {
        n = resolution;
        heights = LoadHeightMap(resolution);
    }
}

FComponent::Action TerrainComponent::OnConstruct(NativeCollection& data) {
    // Needed even when heights come from a file, since size and material weights are read from it.
    const Host::TerrainData& terrain = TerrainDataOf(node());
    auto heights = std::make_shared<std::vector<float>>();
    std::int32_t n = 0;
    LoadHeightMapAndResolution(*heights, n);

    const std::int32_t h = terrain.alphamapHeight(), w = terrain.alphamapWidth();
    auto weights = [&terrain](std::int32_t r, std::int32_t c) {
        std::vector<float> cell(static_cast<std::size_t>(terrain.alphamapLayers()));
        for (std::size_t layer = 0; layer < cell.size(); ++layer)
            cell[layer] = terrain.GetAlpha(r, c, static_cast<int>(layer));
        return cell;
    };
    auto materials =
        std::make_shared<std::vector<std::int32_t>>(BuildMaterialMap(w, h, weights, terrainLayerMap));

    d_terrain_comp_data record{};
    record.position = ToFloat3(node().position());
    record.size = ToFloat3(terrain.size);
    record.resolution = n;
    record.material_rows = h;
    record.material_columns = w;
    record.heights = heights->data();
    record.material_map = materials->data();
    data.AddStruct(record);
    // The captured pointers keep the vectors alive after this method returns.
    return [heights, materials] {
        // Swapping with an empty temporary frees the storage at once; clear() would keep the
        // capacity.
        std::vector<float>().swap(*heights);
        std::vector<std::int32_t>().swap(*materials);
    };
}

FComponent::Action DynamicColliderComponent::OnConstruct(NativeCollection& data) {
    auto triangles = std::make_shared<std::vector<std::int32_t>>();
    triangles->reserve(3 * Triangles.size());
    for (const Triangle& t : Triangles)
        triangles->insert(triangles->end(), {t.v0, t.v1, t.v2});
    d_nodes_collider_comp_data record{};
    // Counts triangles, not indices: 2 triangles mean 6 integers.
    record.count = static_cast<std::int32_t>(Triangles.size());
    record.triangles = triangles->data();
    data.AddStruct(record);
    return [triangles] { std::vector<std::int32_t>().swap(*triangles); };
}

} // namespace NorvikEngine::Bridge
