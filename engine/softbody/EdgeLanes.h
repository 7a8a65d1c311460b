// The edge pass's force kernel, written once over a vector type V of V::kWidth float lanes and
// compiled twice: with SSE2 (4 lanes, on every x86-64) in SoftBodyComponent.cpp and with AVX2
// (8 lanes) in EdgeLanesAvx2.cpp, which the step uses only when the processor has it.
//
// An edge's force depends only on its own parameters and on node positions and velocities, which
// no edge changes, so a block of forces can be computed together and then applied one edge after
// the other in index order, exactly as the scalar loop does. Each lane performs the scalar path's
// operations in the same order (IEEE single precision, correctly rounded square root and
// division, no fused multiply-add), so every width gives the same bits. Only plain edges that
// stay elastic are applied from the block; every other edge, and an edge that a destroy group
// broke earlier in the block, takes the scalar path.
//
// Included only by those two files; everything here has internal linkage, so the two
// compilations never share (and mix up) a function.
#pragma once

#include <cstddef>

#include "softbody/SoftBodyComponent.h"
#include "softbody/SoftBodyTypes.h"

namespace NorvikEngine::EdgeLanes {
namespace {

// Each edge is read as whole four-float rows: its rest length, spring, damping and elastic limit
// lie side by side, and a node's position and velocity are each three floats followed by another
// field of the node. A force row is added to (x, y, z, contact_force.x) with -0 in the fourth
// lane and subtracted with +0 there, which leaves that float's bits as they were.
static_assert(offsetof(edge_cl, spring) == offsetof(edge_cl, rest_length) + 4 &&
                  offsetof(edge_cl, damping) == offsetof(edge_cl, rest_length) + 8 &&
                  offsetof(edge_cl, elastic_limit) == offsetof(edge_cl, rest_length) + 12,
              "the kernel reads rest length, spring, damping and limit as one row");
static_assert(offsetof(node_cl, local_position) + 4 * sizeof(float) <= sizeof(node_cl) &&
                  offsetof(node_cl, velocity) + 4 * sizeof(float) <= sizeof(node_cl) &&
                  offsetof(node_cl, force) + 4 * sizeof(float) <= sizeof(node_cl),
              "the four-float rows of position, velocity and force must stay inside the node");

/// V: F (the vector), kWidth, Rows (kWidth rows of four floats to four column vectors), Columns
/// (back), Store, and the arithmetic below; AddRow and SubRow update one force row.
template <class V> int Run(SoftBodyComponent& body, edge_cl* edge, int count) {
    using F = typename V::F;
    constexpr int W = V::kWidth;
    int i = 0;
    for (; i + W <= count; i += W) {
        edge_cl* e = edge + i;
        const float* rows[W];
        F ax, ay, az, bx, by, bz, avx, avy, avz, bvx, bvy, bvz, rest, k, c, limit, unused;
        for (int l = 0; l < W; ++l) {
            rows[l] = &e[l].node1->local_position.x;
        }
        V::Rows(rows, ax, ay, az, unused);
        for (int l = 0; l < W; ++l) {
            rows[l] = &e[l].node2->local_position.x;
        }
        V::Rows(rows, bx, by, bz, unused);
        for (int l = 0; l < W; ++l) {
            rows[l] = &e[l].node1->velocity.x;
        }
        V::Rows(rows, avx, avy, avz, unused);
        for (int l = 0; l < W; ++l) {
            rows[l] = &e[l].node2->velocity.x;
        }
        V::Rows(rows, bvx, bvy, bvz, unused);
        for (int l = 0; l < W; ++l) {
            rows[l] = &e[l].rest_length;
        }
        V::Rows(rows, rest, k, c, limit);

        const F dx = V::Sub(ax, bx);
        const F dy = V::Sub(ay, by);
        const F dz = V::Sub(az, bz);
        const F length = V::Sqrt(V::Add(V::Add(V::Mul(dx, dx), V::Mul(dy, dy)), V::Mul(dz, dz)));
        const F u = V::Div(V::Splat(1.0f), length);
        const F dot = V::Add(V::Add(V::Mul(V::Sub(avx, bvx), dx), V::Mul(V::Sub(avy, bvy), dy)),
                             V::Mul(V::Sub(avz, bvz), dz));
        const F v = V::Mul(dot, u);
        const F x = V::Sub(length, rest);
        const F force = V::Sub(V::Mul(V::Neg(k), x), V::Mul(c, v));
        const int elastic = V::LessEqualMask(V::Abs(force), limit);
        const F fu = V::Mul(force, u);
        alignas(32) float push[W][4];
        alignas(32) float f[W];
        V::Columns(V::Mul(dx, fu), V::Mul(dy, fu), V::Mul(dz, fu), V::Splat(-0.0f), push);
        V::Store(f, force);

        for (int l = 0; l < W; ++l) {
            edge_cl& current = e[l];
            const bool plain = current.type != EDGE_BOUNDED && current.type != EDGE_SUPPORT;
            if (plain && (elastic & (1 << l)) != 0) {
                if (current.broken) {
                    continue;
                }
                current.stress = f[l];
                V::AddRow(&current.node1->force.x, push[l]);
                V::SubRow(&current.node2->force.x, push[l]);
            } else {
                body.ApplyEdge(current, i + l);
            }
        }
    }
    return i;
}

} // namespace
} // namespace NorvikEngine::EdgeLanes
