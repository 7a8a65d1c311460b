// The edge pass's force kernel, written once over a vector type V of V::kWidth float lanes and
// compiled twice: with SSE2 (4 lanes, on every x86-64) in SoftBodyComponent.cpp and with AVX2
// (8 lanes) in EdgeLanesAvx2.cpp, which the step uses only when the processor has it.
//
// An edge's force depends only on its own parameters and on node positions and velocities, which
// no edge changes, so a block of forces can be computed together and then applied one edge after
// the other in index order, exactly as the scalar loop does. Each lane performs the scalar path's
// operations in the same order (IEEE single precision, correctly rounded square root and
// division, no fused multiply-add), so every width gives the same bits. Plain and bounded edges
// that stay elastic are applied from the block; every other edge, and an edge that a destroy
// group broke earlier in the block, takes the scalar path.
//
// Included only by those two files; everything here has internal linkage, so the two
// compilations never share (and mix up) a function.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "softbody/SoftBodyComponent.h"
#include "softbody/SoftBodyTypes.h"

namespace NorvikEngine::EdgeLanes {
namespace {

// A node's position and velocity are each three floats followed by another field of the node, so
// they are read as four-float rows (or as one eight-float row, position then velocity); an edge's
// values are read as columns straight from the body's edge rows. A force row is added to
// (x, y, z, inverse_mass) with -0 in the fourth lane and subtracted with +0 there, which leaves that
// float's bits as they were.
static_assert(offsetof(node_cl, local_position) == 0 && offsetof(node_cl, velocity) == 16 &&
                  offsetof(node_cl, force) + 4 * sizeof(float) <= sizeof(node_cl),
              "position and velocity form one eight-float row, the force a four-float one");

#if defined(__x86_64__)
// Adding and subtracting force rows, in memory or held in a register; both widths use these.
struct ForceRows {
    static void AddRow(float* p, const float* row) {
        _mm_storeu_ps(p, _mm_add_ps(_mm_loadu_ps(p), _mm_load_ps(row)));
    }
    static void SubRow(float* p, const float* row) {
        const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        _mm_storeu_ps(p, _mm_sub_ps(_mm_loadu_ps(p), _mm_and_ps(_mm_load_ps(row), xyz)));
    }
    // The same two operations on a force row held in a register.
    using Held = __m128;
    static Held Load(const float* p) { return _mm_loadu_ps(p); }
    static void Keep(float* p, Held r) { _mm_storeu_ps(p, r); }
    static Held Plus(Held sum, const float* row) { return _mm_add_ps(sum, _mm_load_ps(row)); }
    static Held Minus(Held sum, const float* row) {
        const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        return _mm_sub_ps(sum, _mm_and_ps(_mm_load_ps(row), xyz));
    }
};
#endif

/// The forces of one block of V::kWidth edges, ready to be applied.
template <class V> struct Block {
    alignas(32) float push[V::kWidth][4];
    alignas(32) float force[V::kWidth];
    /// Lanes whose edge is neither support nor broken and stays elastic.
    int fast;
};

/// What the force of a block needs from its nodes and edges, as columns: the edge vector
/// d = a − b, its squared length, the dot product of the velocity difference with d, and the
/// edge values.
template <class V> struct Gathered {
    typename V::F dx, dy, dz, squared, dot, rest, k, c, limit;
    /// Lanes whose edge is neither support nor broken.
    int plain;
    /// Lanes of bounded edges, as bits and as a lane mask with their bounds; the bounds are read
    /// only for a block that has such an edge.
    int boundedBits;
    typename V::F bounded, longBound, shortBound;
};

/// The body's node array and edge rows as plain pointers, read once per pass: a vector store may
/// alias anything, so pointers read from the vectors would be read again after every store.
struct Arrays {
    char* nodes;
    /// Byte offsets of the ends.
    const int32_t* end1;
    const int32_t* end2;
    const float* rest;
    const float* spring;
    const float* damping;
    const float* limit;
    float* stress;
    const int32_t* type;
    const uint8_t* broken;
    const float* longBound;
    const float* shortBound;

    explicit Arrays(SoftBodyComponent& body)
        : nodes(reinterpret_cast<char*>(body.nodes.data())), end1(body.edgeRows.offset1.data()),
          end2(body.edgeRows.offset2.data()), rest(body.edgeRows.rest_length.data()),
          spring(body.edgeRows.spring.data()), damping(body.edgeRows.damping.data()),
          limit(body.edgeRows.elastic_limit.data()), stress(body.edgeRows.stress.data()),
          type(body.edgeRows.type.data()), broken(body.edgeRows.broken.data()),
          longBound(body.edgeRows.long_bound.data()), shortBound(body.edgeRows.short_bound.data()) {}
    const char* NodeBytes(int32_t offset) const { return nodes + offset; }
    float* ForceRow(int32_t offset) const {
        return reinterpret_cast<float*>(nodes + offset + offsetof(node_cl, force));
    }
};

/// V: F (the vector), kWidth, Differences (a − b of position and velocity for kWidth edges, as
/// six column vectors), Column and StoreColumn (kWidth consecutive floats), Plain (the lanes whose
/// edge is neither support nor broken), Bounded (a mask of the bounded lanes), Bits (a mask's lanes
/// as bits), Columns (force rows back), Store, the arithmetic and the masked selections below,
/// AddRow and SubRow for a force row in memory, and Held, Load, Plus, Minus and Keep for one held
/// in a register.
template <class V> void Gather(const Arrays& at, int first, Gathered<V>& out) {
    using F = typename V::F;
    constexpr int W = V::kWidth;
    // The records as bytes, so that rows at any field offset are read from the same bases.
    const char* a[W];
    const char* b[W];
    for (int l = 0; l < W; ++l) {
        a[l] = at.NodeBytes(at.end1[first + l]);
        b[l] = at.NodeBytes(at.end2[first + l]);
    }
    F dx, dy, dz, dvx, dvy, dvz;
    V::Differences(a, b, dx, dy, dz, dvx, dvy, dvz);
    out.plain = V::Plain(at.type + first, at.broken + first);
    out.bounded = V::Bounded(at.type + first);
    out.boundedBits = V::Bits(out.bounded);
    if (out.boundedBits != 0) {
        out.longBound = V::Column(at.longBound + first);
        out.shortBound = V::Column(at.shortBound + first);
    }
    out.rest = V::Column(at.rest + first);
    out.k = V::Column(at.spring + first);
    out.c = V::Column(at.damping + first);
    out.limit = V::Column(at.limit + first);
    out.dx = dx;
    out.dy = dy;
    out.dz = dz;
    out.squared = V::Add(V::Add(V::Mul(dx, dx), V::Mul(dy, dy)), V::Mul(dz, dz));
    out.dot = V::Add(V::Add(V::Mul(dvx, dx), V::Mul(dvy, dy)), V::Mul(dvz, dz));
}

/// A bounded edge beyond its stretch or compression bound (x is its stretch) stiffens in
/// proportion to the excess length, as the scalar path does; the other lanes keep k and c.
template <class V> void Stiffen(const Gathered<V>& in, typename V::F x, typename V::F& k, typename V::F& c) {
    using F = typename V::F;
    const F longLength = V::Mul(in.longBound, in.rest);
    const F shortLength = V::Mul(V::Neg(in.shortBound), in.rest);
    const F over = V::Greater(x, longLength);
    const F under = V::AndNot(over, V::Less(x, shortLength));
    F excess = V::Select(over, V::Sub(x, longLength), V::Splat(0.0f));
    excess = V::Select(under, V::Sub(shortLength, x), excess);
    const F change = V::And(in.bounded, V::NotZero(excess));
    k = V::Select(change, V::Add(k, V::Mul(V::Sub(V::Splat(BOUND_SPRING), k), excess)), k);
    c = V::Select(change, V::Add(c, V::Mul(V::Sub(V::Splat(BOUND_DAMPING), c), excess)), c);
}

template <class V> void Compute(const Gathered<V>& in, Block<V>& out) {
    using F = typename V::F;
    const F length = V::Sqrt(in.squared);
    const F u = V::Div(V::Splat(1.0f), length);
    const F v = V::Mul(in.dot, u);
    const F x = V::Sub(length, in.rest);
    F k = in.k;
    F c = in.c;
    if (in.boundedBits != 0) {
        Stiffen<V>(in, x, k, c);
    }
    const F force = V::Sub(V::Mul(V::Neg(k), x), V::Mul(c, v));
    out.fast = V::LessEqualMask(V::Abs(force), in.limit) & in.plain;
    const F fu = V::Mul(force, u);
    V::Columns(V::Mul(in.dx, fu), V::Mul(in.dy, fu), V::Mul(in.dz, fu), V::Splat(-0.0f), out.push);
    V::Store(out.force, force);
}

/// Applies the computed block of edges [first, first + kWidth) in edge order. stale: an edge broke
/// another one (a destroy group) since the block was computed, so its broken flags are read
/// again. Returns whether an edge of this block did so.
template <class V>
bool Apply(SoftBodyComponent& body, const Arrays& at, int first, const Block<V>& in, bool stale) {
    constexpr int W = V::kWidth;
    constexpr int kEveryLane = (1 << W) - 1;
    const int32_t* end1 = at.end1 + first;
    const int32_t* end2 = at.end2 + first;
    if (in.fast == kEveryLane && !stale) {
        // No edge of the block takes the full path, so none can break another one here.
        // Consecutive edges often share their first node: its force row stays in a register
        // while they do, so each sum waits for the previous add, not for a store and reload.
        // The sums are the same ones in the same order.
        V::StoreColumn(at.stress + first, in.force);
        int32_t heldEnd = end1[0];
        float* held = at.ForceRow(heldEnd);
        typename V::Held sum = V::Load(held);
        for (int l = 0; l < W; ++l) {
            if (end1[l] != heldEnd) {
                V::Keep(held, sum);
                heldEnd = end1[l];
                held = at.ForceRow(heldEnd);
                sum = V::Load(held);
            }
            sum = V::Plus(sum, in.push[l]);
            if (end2[l] == heldEnd) {
                sum = V::Minus(sum, in.push[l]);
            } else {
                V::SubRow(at.ForceRow(end2[l]), in.push[l]);
            }
        }
        V::Keep(held, sum);
        return false;
    }
    bool broke = false;
    for (int l = 0; l < W; ++l) {
        // A full-path edge before this one may have broken it with its group.
        if ((in.fast & (1 << l)) != 0 && at.broken[first + l] == 0) {
            at.stress[first + l] = in.force[l];
            V::AddRow(at.ForceRow(end1[l]), in.push[l]);
            V::SubRow(at.ForceRow(end2[l]), in.push[l]);
        } else {
            const size_t before = body.brokenEdges.size();
            body.ApplyEdge(first + l);
            broke = broke || body.brokenEdges.size() != before;
        }
    }
    return broke;
}

/// ApplyEdge over edges [begin, count) in whole blocks; returns the end of those handled. A few
/// blocks are computed ahead of being applied: a block's forces read only node positions and
/// velocities and its own edges, which applying earlier edges leaves alone, except for the broken
/// flags a destroy group sets, which Apply then reads again.
template <class V> int Run(SoftBodyComponent& body, int begin, int count) {
    constexpr int W = V::kWidth;
    constexpr int kAhead = 8;
    const Arrays at(body);
    Block<V> blocks[kAhead];
    const int end = begin + (count - begin) / W * W;
    for (int first = begin; first < end; first += kAhead * W) {
        const int n = (end - first) / W < kAhead ? (end - first) / W : kAhead;
        for (int j = 0; j < n; ++j) {
            Gathered<V> g;
            Gather<V>(at, first + j * W, g);
            Compute<V>(g, blocks[j]);
        }
        bool stale = false;
        for (int j = 0; j < n; ++j) {
            stale = Apply<V>(body, at, first + j * W, blocks[j], stale) || stale;
        }
    }
    return end;
}

} // namespace
} // namespace NorvikEngine::EdgeLanes
