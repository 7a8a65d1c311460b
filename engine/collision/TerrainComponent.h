// A height-map terrain: a pure data holder registered with the collision world (component type id
// 5). Each cell of the height map is split into two triangles whose diagonal alternates
// with the row parity, and the height is that of the triangle's plane.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "app/Component.h"
#include "math/float3.h"
#include "norvik/norvik_records_collision.h"

namespace NorvikEngine {

class TerrainComponent : public Component {
public:
    /// Cell (i, j) of factors u, v and the position (fx, fy) inside it, for a map of n ≥ 2 samples.
    struct CellPoint {
        int32_t i, j;
        float fx, fy;
    };
    static CellPoint LocateCell(int32_t n, float u, float v) {
        const float xf = static_cast<float>(n - 1) * u;
        const float yf = static_cast<float>(n - 1) * v;
        // u and v are below 1, but (n − 1)·u can round up to n − 1: keep the cell inside the map.
        int32_t i = static_cast<int32_t>(xf);
        int32_t j = static_cast<int32_t>(yf);
        i = i < 0 ? 0 : (i > n - 2 ? n - 2 : i);
        j = j < 0 ? 0 : (j > n - 2 ? n - 2 : j);
        return {i, j, xf - static_cast<float>(i), yf - static_cast<float>(j)};
    }

    /// Copies the record's buffers (they are only read during the call). Throws on a negative size
    /// or a missing buffer that the counts say is needed.
    static std::shared_ptr<TerrainComponent> FromRecord(const d_terrain_comp_data& record);
    /// Only queried by the collision world.
    bool HasStepWork() const override { return false; }

    /// 0 < u < 1 and 0 < v < 1, both strict: the border counts as outside.
    bool Contains(float x, float z) const;
    /// Writes u = (x − origin.x)/size.x and v likewise; returns Contains(x, z). Lets a caller that
    /// needs height and material at one point compute the factors once.
    bool GetFactors(float x, float z, float& u, float& v) const {
        u = (x - origin.x) / size.x;
        v = (z - origin.z) / size.z;
        // Strict on both sides; a zero size gives NaN or ±inf here and so contains nothing.
        return u > 0.0f && u < 1.0f && v > 0.0f && v < 1.0f;
    }
    /// World height, metres; 0 when (x, z) is not contained.
    float GetHeight(float x, float z) const;
    /// Normalised height (0..1 for authored data) at factors u, v in (0, 1).
    float GetHeightByFactor(float u, float v) const;
    /// World height, metres, at factors u, v in (0, 1) (the bits of GetHeight) when it may lie above
    /// y; −inf when the ground of the surrounding tile is certainly not above y. Lets the ground
    /// query skip the interpolation for the many nodes well clear of the ground.
    float GetHeightAboveByFactor(float u, float v, float y) const;
    /// The ground under factors u, v in (0, 1) for a point at height y, m, as the ground query needs it.
    struct GroundPoint {
        float height; ///< as GetHeightAboveByFactor, or the exact height on a level cell
        bool level;   ///< on a level cell: GetNormal at this point is level_normal
    };
    GroundPoint GetGroundAboveByFactor(float u, float v, float y) const {
        const int32_t n = resolution;
        if (n < 2) {
            return {origin.y + size.y * GetHeightByFactor(u, v), false};
        }
        const CellPoint c = LocateCell(n, u, v);
        if (!level_cells.empty() &&
            level_cells[static_cast<size_t>(c.j) * static_cast<size_t>(n - 1) + static_cast<size_t>(c.i)] !=
                0) {
            // Every corner holds this sample, and four equal samples interpolate to that sample.
            return {
                origin.y +
                    size.y *
                        heights[static_cast<size_t>(c.j) * static_cast<size_t>(n) + static_cast<size_t>(c.i)],
                true};
        }
        return {GetHeightAboveInCell(c, y), false};
    }
    /// Backward difference along x, forward along z, step 0.1 m; y is the height at (x, z).
    float3 GetNormal(float x, float y, float z) const;
    /// Engine material id of the map cell under (x, z); −1 outside the terrain or the map.
    int32_t GetPhysicsMaterial(float x, float z) const;
    /// Material map value at factors u, v in (0, 1); −1 beyond the map.
    int32_t GetPhysicsMaterialByFactor(float u, float v) const {
        const int64_t idx = static_cast<int64_t>(material_columns) * static_cast<int32_t>(v * material_rows) +
                            static_cast<int32_t>(u * material_columns);
        if (idx >= material_count) {
            return -1;
        }
        return material_map[static_cast<size_t>(idx)];
    }
    /// Marches t = 0, 1, 2, … while t ≤ maxDistance (steps of the direction's length); true at the
    /// first contained sample at or below the ground, whose height is written to `height`.
    bool RayIntersectsTerrain(const float3& rayOrigin, const float3& direction, float maxDistance,
                              float& height) const;

    float3 origin;                     ///< corner (x, z) and base height (y), metres
    float3 size;                       ///< extent along x and z, metres; y is the height scale, metres
    int32_t resolution = 0;            ///< n: n × n height samples
    int32_t material_columns = 0;      ///< W: material map samples along x
    int32_t material_rows = 0;         ///< H: material map samples along z
    int32_t material_count = 0;        ///< W·H
    std::vector<float> heights;        ///< n² normalised heights; sample (i, j) at j·n + i
    std::vector<int32_t> material_map; ///< W·H material ids; cell (c, r) at r·W + c

    /// Cells per side of a tile of the top-height table.
    static constexpr int32_t TILE_CELLS = 8;
    int32_t tile_columns = 0; ///< tiles along x (and along z)
    std::vector<float>
        tile_top; ///< per tile, metres: an upper bound of the world height in it (+inf if unknown)

    float top =
        std::numeric_limits<float>::infinity(); ///< upper bound of every world height of the terrain, m

    /// Rebuilds tile_top and top from heights, origin and size; CollisionManager::AddTerrain calls it.
    void BuildTileTops();
    /// GetHeightAboveByFactor for the cell point c of a map of n ≥ 2 samples.
    float GetHeightAboveInCell(const CellPoint& c, float y) const;

    /// Per cell (i, j) at j·(n − 1) + i: 1 when the cell and the cells GetNormal's two offset
    /// lookups can reach from any point of it hold one height, so that both lookups return the
    /// point's own height and the normal is level_normal, bit for bit. Empty until built.
    std::vector<uint8_t> level_cells;
    /// GetNormal's result where both offset heights equal the point's height.
    float3 level_normal = float3::UNIT_Y;
    /// Rebuilds level_cells and level_normal (after BuildTileTops); CollisionManager::AddTerrain calls it.
    void BuildLevelCells();
};

/// Component init function for type id 5: builds the terrain, registers it with the collision
/// world and adds it to the object.
void init_TerrainComponent(std::shared_ptr<Object>& object, void* record);

} // namespace NorvikEngine
