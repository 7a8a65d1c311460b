// Terrain and body-surface adapters: components built with their object that send one set-up
// record and free its buffers right after the engine has copied them.
#pragma once

#include "bridge/FComponent.h"
#include "bridge/HostBinding.h"

#include <string>
#include <vector>

namespace NorvikEngine::Bridge {

/// The engine terrain of an object that also carries a host terrain.
class TerrainComponent : public FComponent {
public:
    std::vector<std::int32_t> terrainLayerMap; ///< engine material id per texture layer
    std::int32_t resolution = 1024;            ///< samples per side of the raw height file
    std::string terrainId;                     ///< raw height file name; empty = host heights

    /// Heights of "/Terrains/<terrainId>.raw" under the streaming assets, resolution² values.
    std::vector<float> LoadHeightMap(std::int32_t resolution) const;
    void LoadHeightMapAndResolution(std::vector<float>& heights, std::int32_t& resolution) const;

protected:
    Action OnConstruct(NativeCollection& data) override;
};

/// One collision triangle of the body surface: three soft-body node indices.
struct Triangle {
    std::int32_t v0, v1, v2;
};

class DynamicColliderComponent : public FComponent {
public:
    std::vector<Triangle> Triangles; ///< in the body's node order

protected:
    Action OnConstruct(NativeCollection& data) override;
};

} // namespace NorvikEngine::Bridge
