// CPU implementation of the mesh-deformation kernel "URPCRPMU" (GLSL: assets/shaders/URPCRPMU.comp,
// program assets/shaders/MeshDeform.compute.json). Every vertex is rebuilt from the three nodes it
// is bound to: with (a, b, c) and (x, y, z) from its binding, e1 = Q[b] − Q[a], e2 = Q[c] − Q[a],
// n = unit(e1 × e2), the position is Q[a] + x·e1 + y·e2 + z·n − currentPos and the normal is
// unit(x'·e1 + y'·e2 + z'·n) for the binding-frame rest normal (x', y', z'). Colour and uv stay.
#pragma once

#include <cstdint>

namespace NorvikEngine::Host::Gl {

// One vertex binding ("basisBuffer" element), 24 bytes.
struct VertexBasis {
    float x, y, z;        // coordinates in the binding frame
    std::int32_t a, b, c; // anchor node, second node, third node
};
static_assert(sizeof(VertexBasis) == 24);

inline constexpr const char* kMeshDeformKernel = "URPCRPMU";
inline constexpr const char* kMeshDeformProgram = "MeshDeform";

// Registers the CPU kernel with the host's registry (idempotent; also done at start-up).
void RegisterMeshDeformKernel();

} // namespace NorvikEngine::Host::Gl
