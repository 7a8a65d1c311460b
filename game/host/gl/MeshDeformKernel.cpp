/*
 * Rebuilds vertex positions and normals on the CPU from the three nodes each vertex is bound to.
 * Run serves a single thread index and RunAll a whole range; both collect the dispatch's buffers
 * in a Bindings and leave the arithmetic to Deform. The kernel registers itself during static
 * initialisation, and later calls to RegisterMeshDeformKernel find it by name and return.
 */
#include "host/gl/MeshDeformKernel.h"

#include "host/assets/Compute.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace NorvikEngine::Host::Gl {

namespace {

struct F3 {
    float x, y, z;
};
F3 Sub(F3 a, F3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
F3 Cross(F3 a, F3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Zero for a degenerate frame (collapsed nodes) instead of NaN; the GLSL kernel does the same.
F3 SafeNormalize(F3 v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0.0f ? F3{v.x / len, v.y / len, v.z / len} : F3{0, 0, 0};
}

/// The dispatch's buffers and parameters, found by name once.
struct Bindings {
    std::int64_t count;
    std::span<float> vertices;
    std::span<const VertexBasis> bases;
    std::span<const F3> nodes;
    std::span<const F3> normals;
    F3 origin;

    explicit Bindings(const KernelContext& ctx)
        : count(ctx.Int("vertexCount")), vertices(ctx.Buffer<float>("verticesBuffer")),
          bases(ctx.Buffer<const VertexBasis>("basisBuffer")), nodes(ctx.Buffer<const F3>("nBuffer")),
          normals(ctx.Buffer<const F3>("snBuffer")) {
        auto o = ctx.Floats("currentPos");
        // Components missing from currentPos count as zero, so an unset origin leaves positions
        // unshifted.
        origin = {o.size() > 0 ? o[0] : 0.0f, o.size() > 1 ? o[1] : 0.0f, o.size() > 2 ? o[2] : 0.0f};
    }
};

void Deform(const Bindings& b, std::uint32_t x) {
    const VertexBasis& basis = b.bases[x];
    auto node = [&](std::int32_t k) { return b.nodes[static_cast<std::size_t>(k)]; };
    const F3 qa = node(basis.a);
    const F3 e1 = Sub(node(basis.b), qa);
    const F3 e2 = Sub(node(basis.c), qa);
    // Only n has unit length. The x and y coordinates therefore stretch with the triangle's edges,
    // while z stays a plain distance along the normal.
    const F3 n = SafeNormalize(Cross(e1, e2));
    const F3 o = b.origin;
    // A vertex is 12 floats (48 bytes), so vertex 2 starts at float 24. Only floats 0 to 5 are
    // written.
    float* v = b.vertices.data() + static_cast<std::size_t>(x) * 12;
    v[0] = qa.x + basis.x * e1.x + basis.y * e2.x + basis.z * n.x - o.x;
    v[1] = qa.y + basis.x * e1.y + basis.y * e2.y + basis.z * n.y - o.y;
    v[2] = qa.z + basis.x * e1.z + basis.y * e2.z + basis.z * n.z - o.z;
    const F3 sn = b.normals[x];
    const F3 nn =
        SafeNormalize({sn.x * e1.x + sn.y * e2.x + sn.z * n.x, sn.x * e1.y + sn.y * e2.y + sn.z * n.y,
                       sn.x * e1.z + sn.y * e2.z + sn.z * n.z});
    v[3] = nn.x;
    v[4] = nn.y;
    v[5] = nn.z;
}

void Run(const KernelContext& ctx, std::uint32_t x, std::uint32_t, std::uint32_t) {
    // Groups are 16 wide, so a dispatch can overshoot: 20 vertices need two groups, and indices 20
    // to 31 must not touch the buffers.
    if (static_cast<std::int64_t>(x) >= ctx.Int("vertexCount"))
        return;
    Deform(Bindings(ctx), x);
}

void RunAll(const KernelContext& ctx, std::uint32_t nx, std::uint32_t, std::uint32_t) {
    const std::int64_t n = std::min<std::int64_t>(nx, ctx.Int("vertexCount"));
    if (n <= 0)
        return;
    // Built once for the whole range, which saves the lookups by name that Run repeats for each
    // vertex.
    const Bindings b(ctx);
    for (std::int64_t x = 0; x < n; ++x)
        Deform(b, static_cast<std::uint32_t>(x));
}

const bool kRegistered = (RegisterMeshDeformKernel(), true);

} // namespace

void RegisterMeshDeformKernel() {
    if (CpuKernelRegistry::Find(kMeshDeformKernel) != nullptr) {
        return;
    }
    CpuKernel kernel;
    kernel.name = kMeshDeformKernel;
    kernel.threadGroupSize[0] = 16;
    kernel.run = Run;
    kernel.runAll = RunAll;
    CpuKernelRegistry::Register(std::move(kernel));
}

} // namespace NorvikEngine::Host::Gl
