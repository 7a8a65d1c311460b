// Draws the loaded scenes with the GL renderer: the main camera's view of every terrain, mesh
// renderer (visibility-tested, transparent ones after the opaque pass by sorting order), particle
// system and, when debug drawing is on, DebugDraw's lines. GPU copies of meshes, textures and
// terrains are cached by asset and rebuilt when the asset's version changes; a mesh whose vertex
// buffer is a compute target is drawn from the buffer's GL storage (what the kernel wrote).
#pragma once

#include "host/components/Rendering.h"
#include "host/gl/Renderer.h"

#include <map>
#include <memory>
#include <vector>

namespace NorvikEngine::Host::Gl {

class SceneRenderer {
public:
    SceneRenderer() = default;

    // Renders into the current framebuffer of `width` × `height` pixels.
    void Draw(int width, int height);
    // GL texture of a host texture (cached; rows flipped so uv (0, 0) is the bottom-left).
    const Gl::Texture& TextureFor(const std::shared_ptr<Host::Texture>& texture);

    // Meshes drawn and culled in the last frame (for tests and the frame-rate overlay).
    int drawnMeshes() const { return drawn_; }
    int culledMeshes() const { return culled_; }

private:
    struct MeshEntry {
        std::weak_ptr<Mesh> mesh;
        std::unique_ptr<GpuMesh> gpu;
        std::uint64_t version = 0;
        Bounds bounds;
    };
    struct TextureEntry {
        std::weak_ptr<Host::Texture> texture;
        Gl::Texture gl;
        std::uint64_t version = 0;
    };
    struct TerrainEntry {
        std::weak_ptr<TerrainData> data;
        std::unique_ptr<GpuTerrain> gpu;
        std::uint64_t version = 0;
    };

    MeshEntry& EntryFor(const std::shared_ptr<Mesh>& mesh);
    void DrawTerrain(Terrain& terrain);
    void DrawRenderer(MeshRenderer& renderer, bool transparentPass);
    void Prune();

    Renderer renderer_;
    std::map<const Mesh*, MeshEntry> meshes_;
    std::map<const Host::Texture*, TextureEntry> textures_;
    std::map<const TerrainData*, TerrainEntry> terrains_;
    std::vector<LineVertex> lines_;
    std::vector<ParticleVertex> particles_;
    std::vector<MaterialParams> materials_;
    int drawn_ = 0;
    int culled_ = 0;
};

// World-space box around a local box under `model` (the eight corners transformed).
void TransformBounds(const Mat4& model, const Bounds& local, Vector3& outMin, Vector3& outMax);

} // namespace NorvikEngine::Host::Gl
