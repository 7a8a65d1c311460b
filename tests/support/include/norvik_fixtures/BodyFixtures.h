// The collision surface of a fixture lattice: two triangles per outer quad of its six faces,
// wound so each normal points out of the body. Public types only, for white- and black-box tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "norvik_fixtures/Skeletons.h"

namespace NorvikTest {

/// 3 node indices per triangle, for the body-collider record (type id 6).
inline std::vector<int32_t> LatticeSurface(const NorvikFixtures::LatticeOptions& o) {
    const auto id = [&](int i, int j, int k) { return static_cast<int32_t>((k * o.ny + j) * o.nx + i); };
    const auto position = [&](int32_t n) {
        const int i = n % o.nx, j = (n / o.nx) % o.ny, k = n / (o.nx * o.ny);
        return std::array<float, 3>{i * o.sx, j * o.sy, k * o.sz};
    };
    std::vector<int32_t> tris;
    // One quad (p0 p1 p2 p3 in order around it) with the outward direction `out`.
    const auto quad = [&](int32_t p0, int32_t p1, int32_t p2, int32_t p3, std::array<float, 3> out) {
        const auto a = position(p0), b = position(p1), c = position(p2);
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        const bool outward = n[0] * out[0] + n[1] * out[1] + n[2] * out[2] > 0.0f;
        if (outward) {
            tris.insert(tris.end(), {p0, p1, p2, p0, p2, p3});
        } else {
            tris.insert(tris.end(), {p0, p2, p1, p0, p3, p2});
        }
    };
    for (int k = 0; k + 1 < o.nz; ++k) {
        for (int i = 0; i + 1 < o.nx; ++i) {
            for (int j : {0, o.ny - 1}) { // bottom and top
                quad(id(i, j, k), id(i + 1, j, k), id(i + 1, j, k + 1), id(i, j, k + 1),
                     {0, j == 0 ? -1.0f : 1.0f, 0});
            }
        }
    }
    for (int j = 0; j + 1 < o.ny; ++j) {
        for (int k = 0; k + 1 < o.nz; ++k) {
            for (int i : {0, o.nx - 1}) { // left and right
                quad(id(i, j, k), id(i, j + 1, k), id(i, j + 1, k + 1), id(i, j, k + 1),
                     {i == 0 ? -1.0f : 1.0f, 0, 0});
            }
        }
        for (int i = 0; i + 1 < o.nx; ++i) {
            for (int k : {0, o.nz - 1}) { // back and front
                quad(id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k),
                     {0, 0, k == 0 ? -1.0f : 1.0f});
            }
        }
    }
    return tris;
}

} // namespace NorvikTest
