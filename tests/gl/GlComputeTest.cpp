// The GL compute back end against the CPU reference of the mesh-deformation kernel, and the GL
// kernel wrapper's binding by name.
#include "GlTestSupport.h"

#include "host/assets/Compute.h"
#include "host/core/Resources.h"
#include "host/gl/GlCompute.h"
#include "host/gl/GlKernel.h"
#include "host/gl/MeshDeformKernel.h"

#include <gmock/gmock.h>

#include <cstring>
#include <random>

namespace NorvikEngine::Host::Gl {
namespace {

using Testing::SharedWindow;

// One deformation set-up: a mesh, its bindings, rest normals and node positions, bound to a private
// copy of the program.
struct DeformRig {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<ComputeProgram> program;
    int kernel = -1;
    GraphicsBuffer nodes;
    GraphicsBuffer bases;
    GraphicsBuffer normals;

    DeformRig(std::size_t vertexCount, std::size_t nodeCount)
        : mesh(std::make_shared<Mesh>("rig")),
          program(ComputeProgram::Load(kMeshDeformProgram)->Instantiate()),
          kernel(program->FindKernel(kMeshDeformKernel)), nodes(BufferTarget::Structured, nodeCount, 12),
          bases(BufferTarget::Structured, vertexCount, sizeof(VertexBasis)),
          normals(BufferTarget::Structured, vertexCount, 12) {
        mesh->vertexBufferTarget = mesh->vertexBufferTarget | BufferTarget::Raw | BufferTarget::Structured;
    }
    void Bind() {
        program->SetBuffer(kernel, "verticesBuffer", &mesh->GetVertexBuffer());
        program->SetBuffer(kernel, "basisBuffer", &bases);
        program->SetBuffer(kernel, "nBuffer", &nodes);
        program->SetBuffer(kernel, "snBuffer", &normals);
        program->SetInt("vertexCount", static_cast<int>(mesh->vertexCount()));
    }
    void Dispatch(const float origin[3]) {
        program->SetFloats("currentPos", std::span<const float>(origin, 3));
        program->Dispatch(kernel, static_cast<std::uint32_t>((mesh->vertexCount() + 15) / 16), 1, 1);
    }
    std::vector<Vertex> Read() {
        std::vector<Vertex> out(mesh->vertexCount());
        mesh->GetVertexBuffer().GetData(out.data(), out.size() * sizeof(Vertex));
        return out;
    }
};

class GlComputeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SharedWindow();
        RegisterMeshDeformKernel();
    }
    void TearDown() override { ComputeSystem::SetBackend(std::make_unique<CpuComputeBackend>()); }
};

// 37 vertices: three groups of 16 with 11 idle threads in the last one, so a missing bounds check
// writes past the buffer. Some bindings are degenerate (all three nodes equal) and must give a zero
// normal, not NaN, on both sides.
TEST_F(GlComputeTest, MeshDeformationMatchesCpuReference) {
    constexpr std::size_t kVertices = 37;
    constexpr std::size_t kNodes = 12;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-2.0f, 2.0f);
    std::uniform_int_distribution<std::int32_t> node(0, kNodes - 1);

    std::vector<Vector3> positions(kVertices);
    std::vector<Color> colors(kVertices);
    std::vector<Vector2> uvs(kVertices);
    std::vector<VertexBasis> bases(kVertices);
    std::vector<float> restNormals(kVertices * 3);
    for (std::size_t i = 0; i < kVertices; ++i) {
        positions[i] = {coord(rng), coord(rng), coord(rng)};
        colors[i] = {0.1f * static_cast<float>(i % 10), 0.5f, 0.25f, 1.0f};
        uvs[i] = {coord(rng), coord(rng)};
        std::int32_t a = node(rng);
        bases[i] = i % 9 == 4 ? VertexBasis{coord(rng), coord(rng), coord(rng), a, a, a}
                              : VertexBasis{coord(rng), coord(rng), coord(rng), a, node(rng), node(rng)};
        for (int k = 0; k < 3; ++k) {
            restNormals[i * 3 + static_cast<std::size_t>(k)] = coord(rng);
        }
    }
    auto makeRig = [&] {
        auto rig = std::make_unique<DeformRig>(kVertices, kNodes);
        rig->mesh->SetVertices(positions);
        rig->mesh->SetColors(colors);
        rig->mesh->SetUVs(uvs);
        rig->bases.SetData(bases);
        rig->normals.SetData(restNormals);
        rig->Bind();
        return rig;
    };
    auto cpu = makeRig();
    auto gpu = makeRig();

    // Two poses: the second catches a back end that does not re-upload changed node positions.
    for (int pose = 0; pose < 2; ++pose) {
        std::vector<float> nodes(kNodes * 3);
        for (float& v : nodes) {
            v = coord(rng);
        }
        const float origin[3] = {0.5f * static_cast<float>(pose), -1.0f, 2.0f};
        cpu->nodes.SetData(nodes);
        gpu->nodes.SetData(nodes);

        ComputeSystem::SetBackend(std::make_unique<CpuComputeBackend>());
        cpu->Dispatch(origin);
        ComputeSystem::SetBackend(std::make_unique<GlComputeBackend>());
        gpu->Dispatch(origin);

        const std::vector<Vertex> expected = cpu->Read();
        const std::vector<Vertex> actual = gpu->Read();
        ASSERT_EQ(actual.size(), kVertices);
        for (std::size_t i = 0; i < kVertices; ++i) {
            SCOPED_TRACE("pose " + std::to_string(pose) + ", vertex " + std::to_string(i));
            const float* e = &expected[i].position.x;
            const float* a = &actual[i].position.x;
            for (int k = 0; k < 6; ++k) {
                ASSERT_TRUE(std::isfinite(a[k]));
                EXPECT_NEAR(a[k], e[k], 1e-4f * (1.0f + std::fabs(e[k])));
            }
            // Colour and uv are the authored ones on both sides.
            EXPECT_EQ(actual[i].color, colors[i]);
            EXPECT_EQ(actual[i].uv, uvs[i]);
        }
        // The deformation really happened (not two untouched copies).
        EXPECT_NE(actual[0].position, positions[0]);
    }
}

// Every block and parameter is addressed by name; a name the kernel does not declare is an error
// that names the kernel, and vec3 and float[3] parameters take the same three floats.
TEST_F(GlComputeTest, KernelBindsBuffersAndParametersByName) {
    SharedWindow();
    const char* source = R"(#version 450
layout(local_size_x = 4) in;
layout(std430) buffer outBuffer { float values[]; };
layout(std430) readonly buffer inBuffer { float inputs[]; };
uniform int count;
uniform vec3 offsetVec;
uniform float offsetArray[3];
void main() {
    uint i = gl_GlobalInvocationID.x;
    if (int(i) >= count) return;
    values[i] = inputs[i] + offsetVec[i % 3u] + offsetArray[i % 3u];
})";
    GlKernel kernel("probe", source);
    EXPECT_EQ(kernel.GroupSize()[0], 4);
    const float inputs[6] = {1, 2, 3, 4, 5, 6};
    Buffer in = CreateBuffer(sizeof inputs, inputs, 0);
    std::vector<float> zeros(8, -1.0f);
    Buffer out = CreateBuffer(zeros.size() * sizeof(float), zeros.data(), GL_DYNAMIC_STORAGE_BIT);
    kernel.SetBuffer("outBuffer", out.Get());
    kernel.SetBuffer("inBuffer", in.Get());
    kernel.SetInt("count", 6);
    const float vec[3] = {10, 20, 30};
    const float arr[3] = {100, 200, 300};
    kernel.SetFloats("offsetVec", vec);
    kernel.SetFloats("offsetArray", arr);
    kernel.Dispatch(2, 1, 1);
    std::vector<float> result(8);
    glGetNamedBufferSubData(out.Get(), 0, static_cast<GLsizeiptr>(result.size() * sizeof(float)),
                            result.data());
    EXPECT_THAT(result, ::testing::ElementsAre(111, 222, 333, 114, 225, 336, -1, -1));

    EXPECT_THAT([&] { kernel.SetBuffer("missing", out.Get()); },
                ::testing::ThrowsMessage<std::runtime_error>(
                    ::testing::HasSubstr("kernel 'probe' has no buffer 'missing'")));
    EXPECT_THAT([&] { kernel.SetInt("nope", 1); },
                ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("no parameter 'nope'")));
    EXPECT_THROW(GlKernel("broken", "#version 450\nvoid main() { undefined(); }"), std::runtime_error);
}

} // namespace
} // namespace NorvikEngine::Host::Gl
