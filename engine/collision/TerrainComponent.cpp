// Height-map terrain: containment, heights on the alternating-diagonal triangulation, normals, the
// material map and the marched ray test; and its init function for component type id 5.
#include "collision/TerrainComponent.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/Initializer.h"
#include "app/Object.h"
#include "collision/CollisionManager.h"

namespace NorvikEngine {

std::shared_ptr<TerrainComponent> TerrainComponent::FromRecord(const d_terrain_comp_data& record) {
    const int64_t n = record.resolution;
    const int64_t columns = record.material_columns;
    const int64_t rows = record.material_rows;
    if (n < 0 || columns < 0 || rows < 0) {
        throw std::runtime_error("Terrain: negative resolution (" + std::to_string(n) +
                                 ") or material map size (" + std::to_string(columns) + " x " +
                                 std::to_string(rows) + ")");
    }
    if (n * n > 0 && !record.heights) {
        throw std::runtime_error("Terrain: resolution " + std::to_string(n) + " but no height buffer");
    }
    if (columns * rows > 0 && !record.material_map) {
        throw std::runtime_error("Terrain: material map " + std::to_string(columns) + " x " +
                                 std::to_string(rows) + " but no material buffer");
    }
    if (n * n > INT32_MAX || columns * rows > INT32_MAX) {
        throw std::runtime_error("Terrain: height map or material map too large");
    }

    auto terrain = std::make_shared<TerrainComponent>();
    terrain->origin = record.position;
    terrain->size = record.size;
    terrain->resolution = record.resolution;
    terrain->heights.assign(record.heights, record.heights + n * n);
    terrain->material_columns = record.material_columns;
    terrain->material_rows = record.material_rows;
    terrain->material_count = static_cast<int32_t>(columns * rows);
    terrain->material_map.assign(record.material_map, record.material_map + columns * rows);
    return terrain;
}

bool TerrainComponent::Contains(float x, float z) const {
    float u = 0.0f;
    float v = 0.0f;
    return GetFactors(x, z, u, v);
}

float TerrainComponent::GetHeight(float x, float z) const {
    float u = 0.0f;
    float v = 0.0f;
    if (!GetFactors(x, z, u, v)) {
        return 0.0f;
    }
    return origin.y + size.y * GetHeightByFactor(u, v);
}

namespace {
using CellPoint = TerrainComponent::CellPoint;

inline float InterpolateCell(const float* heights, int32_t n, const CellPoint& c) {
    const int32_t i = c.i;
    const int32_t j = c.j;
    const float fx = c.fx;
    const float fy = c.fy;
    const size_t row0 = static_cast<size_t>(j) * static_cast<size_t>(n);
    const size_t row1 = row0 + static_cast<size_t>(n);
    const float h00 = heights[row0 + static_cast<size_t>(i)];
    const float h10 = heights[row0 + static_cast<size_t>(i) + 1];
    const float h01 = heights[row1 + static_cast<size_t>(i)];
    const float h11 = heights[row1 + static_cast<size_t>(i) + 1];

    // The diagonal alternates with the row parity, so neighbouring rows do not all fold the same
    // way and ridges running along either diagonal are represented alike.
    if ((j & 1) == 0) {
        if (fy <= fx) { // (i, j), (i+1, j), (i+1, j+1)
            return h00 + fx * (h10 - h00) + fy * (h11 - h10);
        }
        // (i, j), (i+1, j+1), (i, j+1)
        return h00 + fx * (h11 - h01) + fy * (h01 - h00);
    }
    // The double comparison keeps points on the anti-diagonal on one side: 1 − fy is not exact in
    // single precision.
    if (1.0 - static_cast<double>(fy) <= static_cast<double>(fx)) { // (i+1, j), (i+1, j+1), (i, j+1)
        return h10 + (1.0f - fx) * (h01 - h11) + fy * (h11 - h10);
    }
    // (i, j), (i+1, j), (i, j+1)
    return h00 + fx * (h10 - h00) + fy * (h01 - h00);
}
} // namespace

float TerrainComponent::GetHeightByFactor(float u, float v) const {
    const int32_t n = resolution;
    if (n < 2) {
        return n == 1 ? heights[0] : 0.0f; // no cells: a single sample is a flat terrain
    }
    return InterpolateCell(heights.data(), n, LocateCell(n, u, v));
}

float TerrainComponent::GetHeightAboveByFactor(float u, float v, float y) const {
    const int32_t n = resolution;
    if (n < 2) {
        return origin.y + size.y * GetHeightByFactor(u, v);
    }
    return GetHeightAboveInCell(LocateCell(n, u, v), y);
}

float TerrainComponent::GetHeightAboveInCell(const CellPoint& c, float y) const {
    const size_t tile = static_cast<size_t>(c.j / TILE_CELLS) * static_cast<size_t>(tile_columns) +
                        static_cast<size_t>(c.i / TILE_CELLS);
    if (y > tile_top[tile]) {
        return -std::numeric_limits<float>::infinity();
    }
    return origin.y + size.y * InterpolateCell(heights.data(), resolution, c);
}

void TerrainComponent::BuildTileTops() {
    const int32_t n = resolution;
    tile_columns = n < 2 ? 0 : (n - 2) / TILE_CELLS + 1;
    tile_top.assign(static_cast<size_t>(tile_columns) * static_cast<size_t>(tile_columns), 0.0f);
    constexpr float unknown = std::numeric_limits<float>::infinity();
    if (n < 2) {
        // The height is this one value everywhere.
        const float h = origin.y + size.y * (n == 1 ? heights[0] : 0.0f);
        top = std::isnan(h) ? unknown : h;
        return;
    }
    top = -unknown;
    for (int32_t tj = 0; tj < tile_columns; ++tj) {
        for (int32_t ti = 0; ti < tile_columns; ++ti) {
            // Every sample of every cell of the tile, its far border included.
            double lo = std::numeric_limits<double>::infinity();
            double hi = -lo;
            bool finite = true;
            for (int32_t j = tj * TILE_CELLS; j <= std::min((tj + 1) * TILE_CELLS, n - 1); ++j) {
                for (int32_t i = ti * TILE_CELLS; i <= std::min((ti + 1) * TILE_CELLS, n - 1); ++i) {
                    const float h =
                        heights[static_cast<size_t>(j) * static_cast<size_t>(n) + static_cast<size_t>(i)];
                    finite = finite && std::isfinite(h);
                    lo = std::min(lo, static_cast<double>(h));
                    hi = std::max(hi, static_cast<double>(h));
                }
            }
            const double oy = origin.y;
            const double sy = size.y;
            float tileTop = unknown;
            if (finite && std::isfinite(oy) && std::isfinite(sy)) {
                // The interpolated height is a convex combination of the cell's samples, computed
                // in single precision: a margin far above its few rounding errors keeps the bound
                // safe, so the skip never changes a contact.
                const double extreme = sy >= 0.0 ? hi : lo;
                const double scale = std::abs(oy) + std::abs(sy) * std::max(std::abs(hi), std::abs(lo));
                const double bound = oy + sy * extreme + 1e-5 * scale + 1e-30;
                if (std::abs(bound) < static_cast<double>(std::numeric_limits<float>::max())) {
                    tileTop = std::nextafter(static_cast<float>(bound), unknown);
                }
            }
            tile_top[static_cast<size_t>(tj) * static_cast<size_t>(tile_columns) + static_cast<size_t>(ti)] =
                tileTop;
            top = std::max(top, tileTop);
        }
    }
}

namespace {
// The unit normal from the two height differences over the 0.1 m steps; by division (not by the
// reciprocal, which rounds differently).
float3 SlopeNormal(float dx, float dz) {
    float3 normal(dx, 0.1f, dz);
    const float len = normal.length();
    if (len > 0.0f) {
        normal.x /= len;
        normal.y /= len;
        normal.z /= len;
    }
    return normal;
}
} // namespace

float3 TerrainComponent::GetNormal(float x, float y, float z) const {
    const float a = GetHeight(x - 0.1f, z);
    const float b = GetHeight(x, z + 0.1f);
    return SlopeNormal(a - y, y - b);
}

void TerrainComponent::BuildLevelCells() {
    const int32_t n = resolution;
    level_cells.clear();
    // a − y and y − b for three equal finite heights.
    level_normal = SlopeNormal(0.0f, 0.0f);
    const double ox = origin.x;
    const double oz = origin.z;
    const double sx = size.x;
    const double sz = size.z;
    if (n < 3 || !std::isfinite(ox) || !std::isfinite(oz) || !std::isfinite(origin.y) || !std::isfinite(sx) ||
        !std::isfinite(sz) || !std::isfinite(size.y) || !(sx > 0.0) || !(sz > 0.0) ||
        tile_top.size() != static_cast<size_t>(tile_columns) * static_cast<size_t>(tile_columns)) {
        return;
    }
    // GetNormal looks 0.1 m towards −x and +z. When that is well under half a cell, even after the
    // rounding of the factor and cell computations (bounded far more loosely here), the lookups
    // land in the point's cell or the next one that way and inside the terrain, provided the cell
    // has such a neighbour.
    const auto reachesOneCell = [n](double corner, double extent) {
        const double cell = extent / static_cast<double>(n - 1);
        const double slack = 1e-6 * (2.0 * std::abs(corner) + extent + 1.0);
        return (0.1000001 + slack) / cell + 1e-6 * static_cast<double>(n) < 0.5;
    };
    if (!reachesOneCell(ox, sx) || !reachesOneCell(oz, sz)) {
        return;
    }
    const auto sample = [&](int32_t i, int32_t j) {
        return std::bit_cast<uint32_t>(
            heights[static_cast<size_t>(j) * static_cast<size_t>(n) + static_cast<size_t>(i)]);
    };
    level_cells.assign(static_cast<size_t>(n - 1) * static_cast<size_t>(n - 1), 0);
    for (int32_t j = 0; j + 2 < n; ++j) {
        for (int32_t i = 1; i + 1 < n; ++i) {
            const uint32_t bits = sample(i, j);
            const float h = std::bit_cast<float>(bits);
            // Equal samples interpolate to themselves for any finite factors, except −0, which
            // adding a +0 term turns into +0.
            if (!std::isfinite(h) || (h == 0.0f && std::signbit(h))) {
                continue;
            }
            // The cell, its neighbour towards −x and its neighbour towards +z.
            bool same = true;
            for (int32_t r = j; r <= j + 1 && same; ++r) {
                for (int32_t q = i - 1; q <= i + 1; ++q) {
                    same = same && sample(q, r) == bits;
                }
            }
            same = same && sample(i, j + 2) == bits && sample(i + 1, j + 2) == bits;
            const float world = origin.y + size.y * h;
            const size_t tile = static_cast<size_t>(j / TILE_CELLS) * static_cast<size_t>(tile_columns) +
                                static_cast<size_t>(i / TILE_CELLS);
            // The level path skips the tile test, so the tile's bound must cover the height.
            if (same && std::isfinite(world) && world <= tile_top[tile]) {
                level_cells[static_cast<size_t>(j) * static_cast<size_t>(n - 1) + static_cast<size_t>(i)] = 1;
            }
        }
    }
}

int32_t TerrainComponent::GetPhysicsMaterial(float x, float z) const {
    float u = 0.0f;
    float v = 0.0f;
    if (!GetFactors(x, z, u, v)) {
        return -1;
    }
    return GetPhysicsMaterialByFactor(u, v);
}

bool TerrainComponent::RayIntersectsTerrain(const float3& rayOrigin, const float3& direction,
                                            float maxDistance, float& height) const {
    if (maxDistance < 0.0f) {
        return false;
    }
    // t counts whole steps; past 2^24 it can no longer grow in single precision, which bounds the
    // march even for an unbounded maximum distance.
    for (float t = 0.0f; t <= maxDistance; t += 1.0f) {
        const float3 p = rayOrigin + direction * t;
        if (Contains(p.x, p.z)) {
            const float h = GetHeight(p.x, p.z);
            height = h;
            if (p.y <= h) {
                return true;
            }
        }
        if (t + 1.0f == t) {
            break;
        }
    }
    return false;
}

void init_TerrainComponent(std::shared_ptr<Object>& object, void* record) {
    if (!record) {
        throw std::runtime_error("Terrain: null record");
    }
    auto terrain = TerrainComponent::FromRecord(*static_cast<const d_terrain_comp_data*>(record));
    App::GetCollisionManager()->AddTerrain(terrain);
    object->AddComponent(terrain);
}

NORVIK_REGISTER_COMPONENT(TypeId::Terrain, init_TerrainComponent);

} // namespace NorvikEngine
