#include "softbody/SoftBodyComponent.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "app/Application.h"
#include "app/Constants.h"
#include "math/CpuFeatures.h"
#include "math/Math.h"
#include "softbody/EdgeLanes.h"
#include "softbody/NodeWorld.h"

namespace NorvikEngine {
namespace {

constexpr float GRAVITY = 9.8f; // m/s², along -Y
// Shock travel per step: 0.025 of the rest length per simulated second.
constexpr float SHOCK_RATE = 0.025f;

// The hit buffer is game-side memory written through the public record type.
static_assert(sizeof(node_hit_record) == sizeof(norvik_node_hit_record));
static_assert(offsetof(node_hit_record, material_id) == offsetof(norvik_node_hit_record, material_id));

} // namespace

void SoftBodyComponent::Start() {
    edge_rows& rows = edgeRows;
    for (size_t i = 0; i < edges.size(); ++i) {
        edge_cl& edge = edges[i];
        const float3 d = nodes[static_cast<size_t>(rows.node1[i])].local_position -
                         nodes[static_cast<size_t>(rows.node2[i])].local_position;
        const float length = d.length();
        const float factor = edge.precompression > 0.0f ? edge.precompression : 1.0f;
        rows.rest_length[i] = length * factor;
        edge.base_rest_length = rows.rest_length[i];
        edge.initial_spring = rows.spring[i];
        edge.initial_damping = rows.damping[i];
        edge.initial_strength = edge.strength;
        edge.initial_elastic_limit = rows.elastic_limit[i];
    }
    for (node_cl& node : nodes) {
        node.inverse_mass = 1.0f / node.Mass;
    }
    positionSnapshot.assign(static_cast<size_t>(nodeCount), float3::ZERO);
    origin = *originIn;

    // One step with the skeleton still unrotated, then the body is turned into its initial
    // orientation. position is left to the next step.
    PhysicsUpdate();
    for (node_cl& node : nodes) {
        node.local_position = rotation * node.local_position;
        node.start_position = node.local_position;
    }
}

namespace {

// A bounded edge stretched (x > 0) or compressed beyond its bounds stiffens: linear in the excess
// length and unclamped, so an excess beyond 1 m drives k past the bound stiffness, which is what
// keeps a bounded edge from ever tearing through. Within its bounds k and c stay as they are.
inline void StiffenBeyondBounds(const edge_rows& rows, size_t i, float x, float rest, float& k, float& c) {
    float excess = 0.0f;
    if (x > rows.long_bound[i] * rest) {
        excess = x - rows.long_bound[i] * rest;
    } else if (x < -rows.short_bound[i] * rest) {
        excess = -rows.short_bound[i] * rest - x;
    }
    if (excess != 0.0f) {
        k = k + (BOUND_SPRING - k) * excess;
        c = c + (BOUND_DAMPING - c) * excess;
    }
}

// The common case of CalculateEdge, inlined into the step loop: an edge that stays elastic
// (|force| within its elastic limit) and does not give way. It repeats CalculateEdge's
// operations in the same order, so the bits are the same, and it changes nothing unless it
// handles the edge: any other edge returns false untouched and takes the full path.
inline bool ApplyElasticEdge(edge_rows& rows, size_t i, node_cl* nodes) {
    if (rows.broken[i] != 0) {
        return true;
    }
    node_cl& a = nodes[rows.node1[i]];
    node_cl& b = nodes[rows.node2[i]];
    const float rest = rows.rest_length[i];
    const float elasticLimit = rows.elastic_limit[i];
    const int32_t type = rows.type[i];
    const float3 d = a.local_position - b.local_position;
    const float length = d.length();
    const float u = 1.0f / length;
    const float v = (a.velocity - b.velocity).dot(d) * u;
    const float x = length - rest;
    float k = rows.spring[i];
    float c = rows.damping[i];
    if (type == EDGE_BOUNDED) {
        StiffenBeyondBounds(rows, i, x, rest, k, c);
    } else if (type == EDGE_SUPPORT && x > 0.0f) {
        const float bound = rows.long_bound[i] > 0.0f ? rows.long_bound[i] : 4.0f;
        if (x > bound * rest) {
            return false; // gives way: the full path marks it
        }
        k = 0.0f;
        c = 0.1f * c;
    }
    const float force = -k * x - c * v;
    if (!(std::fabs(force) <= elasticLimit)) {
        return false;
    }
    rows.stress[i] = force;
    const float3 push = d * (force * u);
    a.force += push;
    b.force -= push;
    return true;
}

// The scenery bound over the region the body's nodes lie in (x and z of their world positions),
// so that one lookup per cell of that region replaces one per node. A body with a coordinate that
// is not a number gets no bound: its nodes all take the full query.
float SceneryTop(const NodeWorld& world, const std::vector<node_cl>& nodes) {
    const float everywhere = world.SceneryTop();
    if (nodes.empty() || everywhere == Math::NEG_INFINITY) {
        return everywhere;
    }
#if defined(__x86_64__)
    // Lanes x, y, z of the position rows; the fourth (the flags) is never looked at.
    __m128 lo = _mm_loadu_ps(&nodes[0].position.x);
    __m128 hi = lo;
    __m128 unordered = _mm_setzero_ps();
    for (const node_cl& node : nodes) {
        const __m128 p = _mm_loadu_ps(&node.position.x);
        unordered = _mm_or_ps(unordered, _mm_cmpunord_ps(p, p));
        lo = _mm_min_ps(lo, p);
        hi = _mm_max_ps(hi, p);
    }
    alignas(16) float low[4];
    alignas(16) float high[4];
    _mm_store_ps(low, lo);
    _mm_store_ps(high, hi);
    const bool numbers = (_mm_movemask_ps(unordered) & 0b101) == 0;
    return numbers ? world.SceneryTopIn(low[0], low[2], high[0], high[2]) : Math::POS_INFINITY;
#else
    float x0 = nodes[0].position.x;
    float x1 = x0;
    float z0 = nodes[0].position.z;
    float z1 = z0;
    bool numbers = true;
    for (const node_cl& node : nodes) {
        const float x = node.position.x;
        const float z = node.position.z;
        numbers = numbers && !std::isnan(x) && !std::isnan(z);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        z0 = std::min(z0, z);
        z1 = std::max(z1, z);
    }
    return numbers ? world.SceneryTopIn(x0, z0, x1, z1) : Math::POS_INFINITY;
#endif
}

// The node's ground and scenery contact; the forces go into node.force. A node above groundTop or
// sceneryTop skips that query, which would report no contact and change nothing.
inline bool Collide(node_cl& node, const NodeWorld& world, float groundTop, float sceneryTop) {
    bool contact = false;
    if (!node.NoGround) {
        const float y = node.position.y;
        if (!(y > groundTop)) {
            contact = world.GroundCollision(node, PHYSICS_STEP);
        }
        // Scenery is tested only when the terrain reported no contact.
        if (!contact && !(y > sceneryTop)) {
            contact = world.NodeCollision(node, PHYSICS_STEP);
        }
    }
    return contact;
}

#if defined(__x86_64__)
// Semi-implicit Euler on the node's four rows, the scalar operations lane by lane; each row's
// fourth float (mass, friction, inverse mass, flags) is put back as it was.
inline void Integrate(node_cl& node, __m128 origin) {
    float* row = &node.local_position.x;
    // (value.x, value.y, value.z, old.w), by moving lanes only.
    const auto keepFourth = [](__m128 value, __m128 old) {
        return _mm_shuffle_ps(value, _mm_unpackhi_ps(value, old), _MM_SHUFFLE(3, 0, 1, 0));
    };
    const __m128 dt = _mm_set1_ps(PHYSICS_STEP);
    const float inv = node.inverse_mass;
    const __m128 p = _mm_loadu_ps(row);
    const __m128 v = _mm_loadu_ps(row + 4);
    const __m128 f = _mm_loadu_ps(row + 8);
    const __m128 w = _mm_loadu_ps(row + 12);
    const __m128 velocity = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(f, _mm_set1_ps(inv)), dt), v);
    const __m128 position = _mm_add_ps(p, _mm_mul_ps(velocity, dt));
    _mm_storeu_ps(row, keepFourth(position, p));
    _mm_storeu_ps(row + 4, keepFourth(velocity, v));
    _mm_storeu_ps(row + 8, keepFourth(_mm_setr_ps(0.0f, node.Mass * -GRAVITY, 0.0f, 0.0f), f));
    _mm_storeu_ps(row + 12, keepFourth(_mm_add_ps(position, origin), w));
}
#endif

} // namespace

void SoftBodyComponent::PhysicsUpdate() {
    stepsSinceWrite += 1;
    const NodeWorld* world = GetNodeWorld();
    const float groundTop = world->GroundTop();
    const float sceneryTop = SceneryTop(*world, nodes);
    // Every node is integrated before any edge force is computed, so this step's edge forces act
    // in the next integration, together with what later components (wheels, body contact) add.
#if defined(__x86_64__)
    const __m128 origin4 = _mm_setr_ps(origin.x, origin.y, origin.z, 0.0f);
    // As CalculateNode, with the origin row loaded once for the body. A node's contact reads and
    // writes only that node, so every node collides first and then every node is integrated: the
    // contacts' long chains of dependent arithmetic then follow one another and overlap.
    for (node_cl& node : nodes) {
        node.in_contact = Collide(node, *world, groundTop, sceneryTop);
    }
    for (node_cl& node : nodes) {
        Integrate(node, origin4);
    }
#else
    for (node_cl& node : nodes) {
        CalculateNode(node, world, groundTop, sceneryTop);
    }
#endif
    // Edges in index order: the order of the force sums on each node, and breaking, depend on it.
    for (int i = ApplyEdgeBlocks(edgeCount); i < edgeCount; ++i) {
        ApplyEdge(i);
    }
    CalcShocks();
}

#if defined(__x86_64__)
namespace EdgeLanes {
namespace {

struct Sse2 : ForceRows {
    using F = __m128;
    static constexpr int kWidth = 4;

    static __m128 Row(const char* base, size_t offset) {
        return _mm_loadu_ps(reinterpret_cast<const float*>(base + offset));
    }
    template <class Base> static void Rows(const Base* bases, size_t offset, F& a, F& b, F& c, F& d) {
        a = Row(bases[0], offset);
        b = Row(bases[1], offset);
        c = Row(bases[2], offset);
        d = Row(bases[3], offset);
        _MM_TRANSPOSE4_PS(a, b, c, d);
    }
    static void Differences(const char* const* a, const char* const* b, F& dx, F& dy, F& dz, F& dvx, F& dvy,
                            F& dvz) {
        constexpr size_t kPosition = offsetof(node_cl, local_position);
        constexpr size_t kVelocity = offsetof(node_cl, velocity);
        F ax, ay, az, bx, by, bz, avx, avy, avz, bvx, bvy, bvz, unused;
        Rows(a, kPosition, ax, ay, az, unused);
        Rows(b, kPosition, bx, by, bz, unused);
        Rows(a, kVelocity, avx, avy, avz, unused);
        Rows(b, kVelocity, bvx, bvy, bvz, unused);
        dx = Sub(ax, bx);
        dy = Sub(ay, by);
        dz = Sub(az, bz);
        dvx = Sub(avx, bvx);
        dvy = Sub(avy, bvy);
        dvz = Sub(avz, bvz);
    }
    static F Column(const float* p) { return _mm_loadu_ps(p); }
    static void StoreColumn(float* p, const float* column) { _mm_storeu_ps(p, _mm_load_ps(column)); }
    static __m128i Types(const int32_t* type) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(type));
    }
    // The lanes whose edge is neither support nor broken.
    static int Plain(const int32_t* type, const uint8_t* broken) {
        int32_t flags = 0;
        std::memcpy(&flags, broken, sizeof(flags));
        const __m128i zero = _mm_setzero_si128();
        const __m128i b = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(flags), zero), zero);
        const __m128i support = _mm_cmpeq_epi32(Types(type), _mm_set1_epi32(EDGE_SUPPORT));
        const __m128i whole = _mm_cmpeq_epi32(b, zero);
        return _mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(support, whole)));
    }
    static F Bounded(const int32_t* type) {
        return _mm_castsi128_ps(_mm_cmpeq_epi32(Types(type), _mm_set1_epi32(EDGE_BOUNDED)));
    }
    static int Bits(F mask) { return _mm_movemask_ps(mask); }
    static void Columns(F x, F y, F z, F w, float (*out)[4]) {
        _MM_TRANSPOSE4_PS(x, y, z, w);
        _mm_store_ps(out[0], x);
        _mm_store_ps(out[1], y);
        _mm_store_ps(out[2], z);
        _mm_store_ps(out[3], w);
    }
    static F Add(F a, F b) { return _mm_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
    static F Div(F a, F b) { return _mm_div_ps(a, b); }
    static F Sqrt(F a) { return _mm_sqrt_ps(a); }
    static F Splat(float v) { return _mm_set1_ps(v); }
    static F Neg(F a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }
    static F Abs(F a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
    static int LessEqualMask(F a, F b) { return _mm_movemask_ps(_mm_cmple_ps(a, b)); }
    static F Greater(F a, F b) { return _mm_cmpgt_ps(a, b); }
    static F Less(F a, F b) { return _mm_cmplt_ps(a, b); }
    static F NotZero(F a) { return _mm_cmpneq_ps(a, _mm_setzero_ps()); }
    static F And(F a, F b) { return _mm_and_ps(a, b); }
    static F AndNot(F mask, F a) { return _mm_andnot_ps(mask, a); }
    static F Select(F mask, F a, F b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
    static void Store(float* p, F a) { _mm_store_ps(p, a); }
};

} // namespace
} // namespace EdgeLanes

namespace {
const int kWidestLanes = ProcessorHasAvx2() ? 8 : 4;
} // namespace
#else
namespace {
const int kWidestLanes = 1;
} // namespace
#endif

namespace {
// Read by every step, written only by tests between steps.
int edgeLanes = kWidestLanes;
} // namespace

void SoftBodyComponent::LimitEdgeLanes(int lanes) {
    edgeLanes = std::min(lanes, kWidestLanes);
}

int SoftBodyComponent::MaxEdgeLanes() {
    return edgeLanes;
}

void SoftBodyComponent::ApplyEdge(int index) {
    const auto i = static_cast<size_t>(index);
    if (!ApplyElasticEdge(edgeRows, i, nodes.data())) {
        CalculateEdge(index);
    }
}

int SoftBodyComponent::ApplyEdgeBlocks(int count) {
    int i = 0;
#if defined(__x86_64__)
    if (edgeLanes >= 8) {
        i = EdgeLanes::RunAvx2(*this, count);
    }
    if (edgeLanes >= 4) {
        i = EdgeLanes::Run<EdgeLanes::Sse2>(*this, i, count);
    }
#endif
    return i;
}

void SoftBodyComponent::CalculateNode(node_cl& node) {
    CalculateNode(node, GetNodeWorld(), Math::POS_INFINITY, Math::POS_INFINITY);
}

void SoftBodyComponent::CalculateNode(node_cl& node, const NodeWorld* world, float groundTop,
                                      float sceneryTop) {
    const bool contact = Collide(node, *world, groundTop, sceneryTop);

    // Semi-implicit Euler: the position moves with the new velocity. No per-node damping and no
    // velocity limit; all damping comes from the edges.
#if defined(__x86_64__)
    Integrate(node, _mm_setr_ps(origin.x, origin.y, origin.z, 0.0f));
#else
    const float inv = node.inverse_mass;
    node.velocity.x = node.force.x * inv * PHYSICS_STEP + node.velocity.x;
    node.velocity.y = node.force.y * inv * PHYSICS_STEP + node.velocity.y;
    node.velocity.z = node.force.z * inv * PHYSICS_STEP + node.velocity.z;
    node.local_position += node.velocity * PHYSICS_STEP;
    node.force = float3(0.0f, node.Mass * -GRAVITY, 0.0f);
    node.position = node.local_position + origin;
#endif
    node.in_contact = contact;
}

void SoftBodyComponent::CalculateEdge(int index) {
    edge_rows& rows = edgeRows;
    const auto i = static_cast<size_t>(index);
    if (rows.broken[i] != 0) {
        return;
    }
    edge_cl& edge = edges[i];
    node_cl& a = nodes[static_cast<size_t>(rows.node1[i])];
    node_cl& b = nodes[static_cast<size_t>(rows.node2[i])];
    float& rest = rows.rest_length[i];
    float& elasticLimit = rows.elastic_limit[i];
    const int32_t type = rows.type[i];

    const float3 d = a.local_position - b.local_position;
    const float length = d.length();
    const float u = 1.0f / length;
    const float v = (a.velocity - b.velocity).dot(d) * u; // stretching speed, m/s
    const float x = length - rest;                        // > 0 when stretched, m
    float k = rows.spring[i];
    float c = rows.damping[i];

    if (type == EDGE_BOUNDED) {
        StiffenBeyondBounds(rows, i, x, rest, k, c);
    } else if (type == EDGE_SUPPORT && x > 0.0f) {
        // A support edge only pushes; stretched, it keeps a little damping and gives way for
        // good once stretched far beyond its length (without a broken-edge entry).
        const float bound = rows.long_bound[i] > 0.0f ? rows.long_bound[i] : 4.0f;
        k = 0.0f;
        c = 0.1f * c;
        if (x > bound * rest) {
            rows.broken[i] = 1;
        }
    }

    const float force = -k * x - c * v; // N, > 0 pushes apart
    rows.stress[i] = force;

    const auto apply = [&](float f) {
        const float3 push = d * (f * u);
        a.force += push;
        b.force -= push;
    };

    if (std::fabs(force) <= elasticLimit) {
        apply(force);
        return;
    }

    float applied = force;
    if (type == EDGE_PLASTIC && k != 0.0f) {
        const float r0 = rest;
        if (force > edge.compress_limit && x < 0.0f) {
            float r1 = r0 + x + (edge.compress_limit / k) * (1.0f - edge.plastic_coef);
            // The floor keeps a crushed edge from reaching zero length (and a division by it);
            // compared in double so that 0.1f itself, just above 0.1, survives unchanged.
            r1 = static_cast<float>(std::max(static_cast<double>(r1), 0.1));
            rest = r1;
            applied = force + (force - edge.compress_limit) * -0.5f;
            if (r1 > 0.0f && r0 > r1) {
                // The edge hardens by the deformation ratio.
                const float ratio = r0 / r1;
                edge.compress_limit *= ratio;
                elasticLimit = std::min({edge.strength, edge.compress_limit, -edge.stretch_limit});
            }
        } else if (force < edge.stretch_limit && x > 0.0f) {
            const float delta = x + (edge.stretch_limit / k) * (1.0f - edge.plastic_coef);
            const float r1 = r0 + delta;
            rest = r1;
            applied = force + (force - edge.stretch_limit) * -0.5f;
            if (r0 > 0.0f && r1 > r0) {
                const float ratio = r1 / r0;
                edge.stretch_limit *= ratio;
                elasticLimit = std::min({edge.strength, edge.compress_limit, -edge.stretch_limit});
            }
            // Every tensile set weakens the edge; compressive set does not.
            edge.strength -= delta * k;
        }
    }

    if (std::fabs(applied) <= edge.strength) {
        apply(applied);
        return;
    }

    // A surface node must keep enough edges to hold its collision triangles together; instead of
    // breaking, the edge is made stronger.
    for (const node_cl* end : {&a, &b}) {
        if (end->on_surface) {
            const auto& list = nodeEdges[static_cast<size_t>(end->index)];
            if (list.empty() || GetNumActiveConnectedEdges(end->index) < 3) {
                edge.strength = 2.0f * elasticLimit;
                apply(applied);
                return;
            }
        }
    }

    rows.broken[i] = 1;
    ProcessBrokenEdge(index);
    applied = 0.0f;
    if (edge.is_master) {
        // Members with a lower index already applied their force this step; the others are
        // skipped from now on.
        const int32_t group = edge.destroy_group;
        for (int j = 0; j < edgeCount; ++j) {
            if (edges[static_cast<size_t>(j)].destroy_group == group) {
                rows.broken[static_cast<size_t>(j)] = 1;
                ProcessBrokenEdge(j);
            }
        }
    }
    apply(applied);
}

void SoftBodyComponent::CalcShocks() {
    // Limits compared in double, increments in single: 1.25e-5 per step.
    if (shockDirection == -1) {
        if (static_cast<double>(shockOffset) > -0.1) {
            shockOffset += (-1.0f * PHYSICS_STEP) * SHOCK_RATE;
        }
    } else if (shockDirection == 1) {
        if (static_cast<double>(shockOffset) < 0.1) {
            shockOffset += (1.0f * PHYSICS_STEP) * SHOCK_RATE;
        }
    } else {
        return;
    }
    for (const shock_cl& shock : shocks) {
        const auto e = static_cast<size_t>(shock.edge_id);
        const double base = static_cast<double>(edges[e].base_rest_length);
        if (shock.side == 1) {
            edgeRows.rest_length[e] = static_cast<float>((1.0 + static_cast<double>(shockOffset)) * base);
        } else if (shock.side == -1) {
            edgeRows.rest_length[e] = static_cast<float>((1.0 - static_cast<double>(shockOffset)) * base);
        }
    }
}

void SoftBodyComponent::CalcShocksSync() {
    shockTimer -= App::GetApp()->frameTime;

    float3 w = nodes[static_cast<size_t>(axis.Center)].local_position -
               nodes[static_cast<size_t>(axis.Y)].local_position;
    const float len = w.length();
    if (len > 0.0f) {
        w = w / len;
    }
    const float alpha = std::asin(w.dot(float3::UNIT_Y)); // tilt, rad
    const double tilt = std::fabs(static_cast<double>(alpha));

    if (tilt > 0.2) {
        shockTimer = -1.0f; // a steep tilt cancels any pause
    }
    if (tilt <= 0.01 || shockTimer >= 0.0f) {
        shockDirection = 0;
        return;
    }
    if (alpha > 0.0f) {
        if (shockDirection == -1) {
            shockDirection = 0;
            shockTimer = 3.0f; // a reversal pauses for 3 s
        } else {
            shockDirection = 1;
        }
    } else if (alpha < 0.0f) {
        if (shockDirection == 1) {
            shockDirection = 0;
            shockTimer = 3.0f;
        } else {
            shockDirection = -1;
        }
    }
}

int SoftBodyComponent::GetNumActiveConnectedEdges(int node) const {
    int count = 0;
    for (int32_t e : nodeEdges[static_cast<size_t>(node)]) {
        if (edgeRows.broken[static_cast<size_t>(e)] == 0) {
            ++count;
        }
    }
    return count;
}

void SoftBodyComponent::ProcessBrokenEdge(int edge) {
    brokenEdges.push_back(edge);
}

void SoftBodyComponent::Sync() {
    std::lock_guard<std::mutex> lock(snapshotMutex);
    for (int i = 0; i < nodeCount; ++i) {
        positionSnapshot[static_cast<size_t>(i)] = nodes[static_cast<size_t>(i)].position;
    }
}

void SoftBodyComponent::BridgeWrite() {
    {
        std::lock_guard<std::mutex> lock(snapshotMutex);
        for (int i = 0; i < nodeCount; ++i) {
            positionsOut[i] = positionSnapshot[static_cast<size_t>(i)];
        }
    }
    *velocityOut = nodes[0].velocity;

    int32_t count = 0;
    if (nodeCount >= 1 && hitCapacity >= 1) {
        // With no step since the last write there is nothing to average: the record carries a
        // zero force and the accumulator is kept for the next frame.
        const bool stepped = stepsSinceWrite > 0;
        const float inv = stepped ? 1.0f / static_cast<float>(stepsSinceWrite) : 0.0f;
        for (int i = 0; i < nodeCount && count < hitCapacity; ++i) {
            node_cl& node = nodes[static_cast<size_t>(i)];
            if (node.NoGround || !(node.in_contact || node.body_contact)) {
                continue;
            }
            norvik_node_hit_record& hit = hitsOut[count];
            hit.position = node.position;
            hit.slip_velocity = node.slip_velocity;
            hit.force = stepped ? node.accumulated_contact_force * inv : float3::ZERO;
            hit.slip = node.slip;
            hit.node_index = node.index;
            hit.material_id = node.material_id;
            if (stepped) {
                node.accumulated_contact_force = float3::ZERO;
            }
            ++count;
        }
    }
    *hitCountOut = count;
    stepsSinceWrite = 0;

    // Broken-edge channel: every edge found broken and not yet published, in index order, up to
    // the capacity; the rest follow in later frames.
    if (brokenCountOut != nullptr) {
        int32_t written = 0;
        for (int e = 0; e < edgeCount && written < brokenCapacity && brokenOut != nullptr; ++e) {
            const auto i = static_cast<size_t>(e);
            if (edgeRows.broken[i] != 0 && brokenReported[i] == 0) {
                brokenReported[i] = 1;
                brokenOut[written] =
                    norvik_broken_edge_record{nodes[static_cast<size_t>(edgeRows.node1[i])].index,
                                              nodes[static_cast<size_t>(edgeRows.node2[i])].index};
                ++written;
            }
        }
        *brokenCountOut = written;
    }

    CalcShocksSync();
}

void SoftBodyComponent::SetPosition(float3 position, Quaternion /*rotation*/) {
    if (position == float3::ZERO) {
        return;
    }
    const float3 delta = position - nodes[0].position;
    for (node_cl& node : nodes) {
        node.position += delta;
        node.local_position = node.position - origin;
    }
}

void SoftBodyComponent::Reset() {
    for (node_cl& node : nodes) {
        node.local_position = node.start_position;
        node.position = origin + node.local_position;
        // Zero, not gravity: the object follows its resets with one step, which integrates from
        // rest and then loads gravity.
        node.velocity = float3::ZERO;
        node.force = float3::ZERO;
        node.contact_force = float3::ZERO;
        node.slip_velocity = float3::ZERO;
        node.accumulated_contact_force = float3::ZERO;
        node.in_contact = false;
        node.body_contact = false;
    }
    edge_rows& rows = edgeRows;
    for (size_t i = 0; i < edges.size(); ++i) {
        edge_cl& edge = edges[i];
        rows.stress[i] = 0.0f;
        rows.broken[i] = 0;
        rows.elastic_limit[i] = edge.initial_elastic_limit;
        edge.compress_limit = edge.initial_elastic_limit;
        // The tensile threshold comes back as -DeformLimit, whatever the skeleton's expansion limit.
        edge.stretch_limit = -edge.initial_elastic_limit;
        edge.strength = edge.initial_strength;
        rows.spring[i] = edge.initial_spring;
        rows.damping[i] = edge.initial_damping;
        rows.rest_length[i] = edge.base_rest_length;
    }
    std::fill(brokenReported.begin(), brokenReported.end(), uint8_t{0});
    brokenEdges.clear();
}

} // namespace NorvikEngine
