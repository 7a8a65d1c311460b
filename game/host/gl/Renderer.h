// The GL renderer's drawing core: GPU meshes (the 48-byte interleaved vertex, sub-meshes as index
// ranges), terrain grids with four weight-blended layers, debug lines and point-sprite particles,
// lit by one sun with ambient light and distance fog over a sky colour. It knows nothing about
// scenes; SceneRenderer walks the scene and feeds it.
#pragma once

#include "host/core/Math.h"
#include "host/gl/GlMath.h"
#include "host/gl/GlResources.h"

#include <cstdint>
#include <span>
#include <vector>

namespace NorvikEngine::Host::Gl {

// Sizes and offsets of the 48-byte vertex: position (0), normal (12), colour (24), uv (40).
inline constexpr std::size_t kVertexStride = 48;

// A mesh in GPU memory. The vertex buffer is also a shader-storage buffer, so compute kernels can
// rewrite positions and normals in place (mesh deformation).
class GpuMesh {
public:
    GpuMesh();
    // Uploads vertices (kVertexStride bytes each) and the sub-meshes' triangle indices. Storage is
    // reallocated only when it must grow, so a per-frame rebuild (skid marks) does not churn.
    void Upload(const void* vertices, std::size_t vertexCount,
                std::span<const std::vector<std::uint32_t>> subMeshes);
    // Rewrites the vertex data only (same count); used when the CPU changed positions.
    void UploadVertices(const void* vertices, std::size_t vertexCount);
    // Draws from another buffer of 48-byte vertices (a compute kernel's output) instead.
    void UseExternalVertices(GLuint buffer, std::size_t vertexCount);

    GLuint VertexBuffer() const { return vertices_.Get(); }
    std::size_t VertexCount() const { return vertexCount_; }
    std::size_t SubMeshCount() const { return ranges_.size(); }
    void DrawSubMesh(std::size_t index) const;

private:
    struct Range {
        std::size_t first; // first index in the index buffer
        std::size_t count;
    };
    VertexArray vao_;
    Buffer vertices_;
    Buffer indices_;
    std::size_t vertexCapacity_ = 0; // bytes
    std::size_t indexCapacity_ = 0;  // bytes
    std::size_t vertexCount_ = 0;
    GLuint boundVertices_ = 0; // buffer the vertex array reads
    std::vector<Range> ranges_;
};

// A terrain grid: heights sampled on resolution × resolution points spanning `size` metres.
struct TerrainGrid {
    int resolution = 0;         // samples per side (≥ 2)
    std::vector<float> heights; // row-major, z rows then x, world metres above `origin.y`
    Vector3 origin;             // world position of sample (0, 0), metres
    Vector3 size{1, 1, 1};      // x and z extent, metres (y unused)
};

struct TerrainLayer {
    const Texture* texture = nullptr; // null: white
    Color tint = Color::white();
    Vector2 tiling{1, 1}; // repeats across the terrain
};

class GpuTerrain {
public:
    // Builds the grid mesh with smooth normals. weights: RGBA8, weightWidth × weightHeight (one
    // layer per channel); empty means "first layer everywhere".
    GpuTerrain(const TerrainGrid& grid, std::span<const std::uint8_t> weights, int weightWidth,
               int weightHeight);
    void Draw() const;
    GLuint WeightTexture() const { return weights_.Get(); }

private:
    VertexArray vao_;
    Buffer vertices_;
    Buffer indices_;
    GLsizei indexCount_ = 0;
    Texture weights_;
};

struct LineVertex {
    Vector3 position; // world, metres
    Color color;
};
struct ParticleVertex {
    Vector3 position; // world, metres
    float size;       // diameter, metres
    Color color;
};

struct CameraView {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.1f;     // metres
    float farClip = 2000.0f;   // metres
};

struct Lighting {
    Color sky{0.53f, 0.72f, 0.92f, 1.0f};
    Vector3 sunDirection = Vector3(0.4f, 0.8f, 0.3f).normalized(); // towards the sun
    Color sunColor{1.0f, 0.96f, 0.88f, 1.0f};
    Color ambient{0.35f, 0.38f, 0.45f, 1.0f};
    Color fog{0.62f, 0.70f, 0.80f, 1.0f};
    float fogDensity = 0.002f; // 1/m; 0 turns fog off
};

struct MaterialParams {
    Color color = Color::white();
    const Texture* texture = nullptr; // null: white
    Vector2 uvScale{1, 1};            // texture tiling
    bool unlit = false;
    bool transparent = false; // alpha blended, drawn after opaque geometry
};

class Renderer {
public:
    Renderer();

    // Starts a frame: viewport, sky clear, camera matrices and the view frustum.
    void BeginFrame(int width, int height, const CameraView& camera, const Lighting& lighting);
    // False (nothing drawn) when the world-space box is outside the view frustum.
    bool IsVisible(Vector3 boundsMin, Vector3 boundsMax) const;
    void DrawMesh(const GpuMesh& mesh, const Mat4& model, std::span<const MaterialParams> materials);
    void DrawTerrain(const GpuTerrain& terrain, std::span<const TerrainLayer> layers, Vector3 offset);
    void DrawLines(std::span<const LineVertex> vertices, bool onTop);
    void DrawParticles(std::span<const ParticleVertex> particles);

    const Mat4& ViewProjection() const { return viewProjection_; }
    const Texture& White() const { return white_; }

private:
    void SetLighting(GLuint program) const;

    Program lit_;
    Program terrain_;
    Program lines_;
    Program particles_;
    Texture white_;
    VertexArray streamVao_;
    Buffer stream_;
    std::size_t streamCapacity_ = 0;
    Mat4 viewProjection_ = Mat4::Identity();
    Frustum frustum_{};
    CameraView camera_;
    Lighting lighting_;
    int height_ = 1;
};

} // namespace NorvikEngine::Host::Gl
