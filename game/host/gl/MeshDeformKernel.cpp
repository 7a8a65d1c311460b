#include "host/gl/MeshDeformKernel.h"

#include "host/assets/Compute.h"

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

void Run(const KernelContext& ctx, std::uint32_t x, std::uint32_t, std::uint32_t) {
    const int count = ctx.Int("vertexCount");
    if (static_cast<std::int64_t>(x) >= count) {
        return;
    }
    auto vertices = ctx.Buffer<float>("verticesBuffer");
    auto bases = ctx.Buffer<const VertexBasis>("basisBuffer");
    auto nodes = ctx.Buffer<const F3>("nBuffer");
    auto normals = ctx.Buffer<const F3>("snBuffer");
    auto origin = ctx.Floats("currentPos");
    const VertexBasis& basis = bases[x];
    auto node = [&](std::int32_t k) { return nodes[static_cast<std::size_t>(k)]; };
    const F3 qa = node(basis.a);
    const F3 e1 = Sub(node(basis.b), qa);
    const F3 e2 = Sub(node(basis.c), qa);
    const F3 n = SafeNormalize(Cross(e1, e2));
    const F3 o{origin.size() > 0 ? origin[0] : 0.0f, origin.size() > 1 ? origin[1] : 0.0f,
               origin.size() > 2 ? origin[2] : 0.0f};
    float* v = vertices.data() + static_cast<std::size_t>(x) * 12;
    v[0] = qa.x + basis.x * e1.x + basis.y * e2.x + basis.z * n.x - o.x;
    v[1] = qa.y + basis.x * e1.y + basis.y * e2.y + basis.z * n.y - o.y;
    v[2] = qa.z + basis.x * e1.z + basis.y * e2.z + basis.z * n.z - o.z;
    const F3 sn = normals[x];
    const F3 nn =
        SafeNormalize({sn.x * e1.x + sn.y * e2.x + sn.z * n.x, sn.x * e1.y + sn.y * e2.y + sn.z * n.y,
                       sn.x * e1.z + sn.y * e2.z + sn.z * n.z});
    v[3] = nn.x;
    v[4] = nn.y;
    v[5] = nn.z;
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
    CpuKernelRegistry::Register(std::move(kernel));
}

} // namespace NorvikEngine::Host::Gl
