/*
 * Turns the loaded scenes into one frame of calls on renderer_, keeping GPU copies of meshes,
 * textures and terrains between frames. Draw drops cache entries whose asset has died, fills in
 * lighting and camera, then draws terrains, opaque meshes, transparent meshes, particles and debug
 * lines in that order. The caches are keyed by raw asset address; a weak_ptr in each entry tells
 * whether that address still belongs to the same asset, and a version number tells whether its
 * content has changed. Uploads happen on demand in the middle of drawing, so the GL context must
 * be current.
 */
#include "host/gl/SceneRenderer.h"

#include "host/gl/GlCompute.h"
#include "host/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace NorvikEngine::Host::Gl {

namespace {

Mat4 ModelOf(const Node& node) {
    return ComposeTrs(node.position(), node.rotation(), node.lossyScale());
}

bool UsesComputeBuffer(const Mesh& mesh) {
    return HasTarget(mesh.vertexBufferTarget, BufferTarget::Raw | BufferTarget::Structured);
}

// Bounds takes a centre and a full size, so x values from 1 to 5 give centre 3 and size 4. An
// empty list returns early because front() needs at least one element.
Bounds BoundsOfVertices(const std::vector<Vertex>& vertices) {
    if (vertices.empty()) {
        return {};
    }
    Vector3 lo = vertices.front().position;
    Vector3 hi = lo;
    for (const Vertex& v : vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    return Bounds((lo + hi) * 0.5f, hi - lo);
}

} // namespace

// Moving only min and max would not enclose a rotated box: a unit cube centred on the origin and
// turned 45 degrees about y grows from ±0.5 to about ±0.71 in x and z.
void TransformBounds(const Mat4& model, const Bounds& local, Vector3& outMin, Vector3& outMax) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starting inside out lets the first corner set both ends.
    outMin = {inf, inf, inf};
    outMax = {-inf, -inf, -inf};
    const Vector3 lo = local.min();
    const Vector3 hi = local.max();
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the high side of x, y and z; i = 5 gives (hi.x, lo.y, hi.z).
        Vector3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        Vector3 w = TransformPoint(model, corner);
        outMin = {std::min(outMin.x, w.x), std::min(outMin.y, w.y), std::min(outMin.z, w.z)};
        outMax = {std::max(outMax.x, w.x), std::max(outMax.y, w.y), std::max(outMax.z, w.z)};
    }
}

// The reference points into a std::map, whose nodes stay put on insertion, so callers can hold it
// while more textures are added during the frame. It ends when Prune erases the entry. A null or
// zero-sized texture gets the shared white one and no cache entry.
const Gl::Texture& SceneRenderer::TextureFor(const std::shared_ptr<Host::Texture>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) {
        return renderer_.White();
    }
    TextureEntry& e = textures_[texture.get()];
    // Comparing the locked pointer catches a new texture allocated at a dead one's address; the
    // version catches changed content.
    if (e.texture.lock() != texture || e.version != texture->version() || !e.gl) {
        const int w = texture->width();
        const int h = texture->height();
        const auto& src = texture->pixels();
        // Host textures store the top row first; GL's v = 0 is the first row uploaded.
        std::vector<std::uint8_t> flipped(src.size());
        // Four bytes per pixel, so pixels() must hold at least w * h * 4 bytes for the copies
        // below.
        const std::size_t row = static_cast<std::size_t>(w) * 4;
        // With h = 4, output row 0 takes source row 3 and output row 3 takes source row 0.
        for (int y = 0; y < h; ++y) {
            std::memcpy(flipped.data() + static_cast<std::size_t>(y) * row,
                        src.data() + static_cast<std::size_t>(h - 1 - y) * row, row);
        }
        e.gl = CreateTextureRgba(w, h, flipped.data());
        e.texture = texture;
        e.version = texture->version();
    }
    return e.gl;
}

SceneRenderer::MeshEntry& SceneRenderer::EntryFor(const std::shared_ptr<Mesh>& mesh) {
    MeshEntry& e = meshes_[mesh.get()];
    if (e.mesh.lock() != mesh) {
        // Resetting the whole entry keeps a dead mesh's bounds and version from passing to a new
        // mesh at the same address.
        e = MeshEntry{};
        e.mesh = mesh;
        e.gpu = std::make_unique<GpuMesh>();
    }
    if (e.version != mesh->version()) {
        std::vector<std::vector<std::uint32_t>> subMeshes;
        subMeshes.reserve(mesh->subMeshCount());
        for (const SubMesh& s : mesh->subMeshes()) {
            subMeshes.push_back(s.indices);
        }
        e.gpu->Upload(mesh->vertices().data(), mesh->vertexCount(), subMeshes);
        e.bounds = BoundsOfVertices(mesh->vertices());
        e.version = mesh->version();
    }
    // Outside the version check on purpose of order: it runs on every call and after any Upload,
    // so the external buffer is the last one selected.
    if (UsesComputeBuffer(*mesh)) {
        // Draw what the kernel wrote: the vertex buffer's GL storage replaces the mesh's own.
        GlBufferStorage& storage = SyncToDevice(mesh->GetVertexBuffer());
        e.gpu->UseExternalVertices(storage.Get(), mesh->vertexCount());
    }
    return e;
}

// A terrain needs at least 2 x 2 samples to form a single cell. The mesh and weight texture are
// cached, while layer tints, tiling and the position are read afresh on each call.
void SceneRenderer::DrawTerrain(Terrain& terrain) {
    const std::shared_ptr<TerrainData>& data = terrain.terrainData;
    if (!data || data->heightmapResolution() < 2) {
        return;
    }
    TerrainEntry& e = terrains_[data.get()];
    if (e.data.lock() != data || e.version != data->version() || !e.gpu) {
        TerrainGrid grid;
        grid.resolution = data->heightmapResolution();
        grid.heights = data->heights();
        // Scales the grid's own copy, not the asset: a stored 0.25 with size.y = 40 becomes 10
        // metres.
        for (float& h : grid.heights) {
            h *= data->size.y;
        }
        grid.size = data->size;
        // Up to four layers: one per RGBA channel of the weight texture.
        const int w = data->alphamapWidth();
        const int h = data->alphamapHeight();
        const int layers = std::min(data->alphamapLayers(), 4);
        std::vector<std::uint8_t> weights;
        if (w > 0 && h > 0 && layers > 0) {
            // Zero fill leaves the channels of absent layers without weight.
            weights.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
            for (int row = 0; row < h; ++row) {
                for (int column = 0; column < w; ++column) {
                    for (int l = 0; l < layers; ++l) {
                        float a = std::clamp(data->GetAlpha(row, column, l), 0.0f, 1.0f);
                        // Four bytes per texel, row by row: with w = 64, row 2, column 3 and layer
                        // 1 land at (2 * 64 + 3) * 4 + 1 = 525. A weight of 0.5 is stored as 128.
                        weights[(static_cast<std::size_t>(row) * static_cast<std::size_t>(w) +
                                 static_cast<std::size_t>(column)) *
                                    4 +
                                static_cast<std::size_t>(l)] =
                            static_cast<std::uint8_t>(std::lround(a * 255.0f));
                    }
                }
            }
        }
        // Empty weights go with a 0 x 0 size, which GpuTerrain takes as the first layer
        // everywhere.
        e.gpu = std::make_unique<GpuTerrain>(grid, weights, weights.empty() ? 0 : w, weights.empty() ? 0 : h);
        e.data = data;
        e.version = data->version();
    }
    // The grid is built at the origin; the node places it (corner at the node, +x and +z).
    std::vector<Gl::TerrainLayer> layers;
    for (std::size_t i = 0; i < data->layers.size() && i < 4; ++i) {
        const Host::TerrainLayer& l = data->layers[i];
        Gl::TerrainLayer g;
        g.texture = &TextureFor(l.diffuseTexture);
        g.tint = l.tint;
        // Tile size in metres becomes a repeat count: a 200 m terrain with 10 m tiles repeats 20
        // times. The floor of 0.01 prevents division by zero.
        g.tiling = {data->size.x / std::max(l.tileSize.x, 0.01f),
                    data->size.z / std::max(l.tileSize.y, 0.01f)};
        layers.push_back(g);
    }
    // Only the node's position is passed on; its rotation and scale do not affect the terrain.
    renderer_.DrawTerrain(*e.gpu, layers, terrain.node().position());
}

// Called twice per frame for an enabled renderer, and goes past the pass check in just one of the
// calls. A single transparent material moves the whole renderer, with its opaque sub-meshes, to
// the transparent pass.
void SceneRenderer::DrawRenderer(MeshRenderer& renderer, bool transparentPass) {
    auto* filter = renderer.node().GetComponent<MeshFilter>();
    if (filter == nullptr || !filter->sharedMesh) {
        return;
    }
    materials_.clear();
    bool transparent = false;
    for (const auto& m : renderer.sharedMaterials) {
        // A null material still adds a default entry, so later materials keep their index.
        MaterialParams p;
        if (m) {
            p.color = m->color;
            p.texture = m->texture ? &TextureFor(m->texture) : nullptr;
            p.unlit = m->shading == Material::Shading::Unlit;
            p.transparent = m->shading == Material::Shading::Transparent;
            p.uvScale = m->textureScale;
            transparent = transparent || p.transparent;
        }
        materials_.push_back(p);
    }
    if (transparent != transparentPass) {
        return;
    }
    // The entry is needed before the visibility test because its bounds feed that test, so a
    // culled mesh is uploaded too.
    MeshEntry& e = EntryFor(filter->sharedMesh);
    const Mat4 model = ModelOf(renderer.node());
    Vector3 lo;
    Vector3 hi;
    // Bounds set on the renderer win over the box computed from the mesh's CPU vertices.
    TransformBounds(model, renderer.hasLocalBounds ? renderer.localBounds : e.bounds, lo, hi);
    renderer.isVisible = renderer_.IsVisible(lo, hi);
    if (!renderer.isVisible) {
        ++culled_;
        return;
    }
    ++drawn_;
    renderer_.DrawMesh(*e.gpu, model, materials_);
}

// Erasing an entry also destroys its GL objects, so this belongs at the start of a frame, before
// references into the caches are handed out.
void SceneRenderer::Prune() {
    std::erase_if(meshes_, [](const auto& kv) { return kv.second.mesh.expired(); });
    std::erase_if(textures_, [](const auto& kv) { return kv.second.texture.expired(); });
    std::erase_if(terrains_, [](const auto& kv) { return kv.second.data.expired(); });
}

void SceneRenderer::Draw(int width, int height) {
    Prune();
    drawn_ = 0;
    culled_ = 0;
    Camera* camera = Camera::main();
    Lighting lighting;
    lighting.sky = camera != nullptr ? camera->backgroundColor : RenderSettings::skyColor;
    lighting.ambient = RenderSettings::ambientLight;
    lighting.fog = RenderSettings::fogColor;
    // Zero density is how the renderer is told that fog is off.
    lighting.fogDensity = RenderSettings::fog ? RenderSettings::fogDensity : 0.0f;
    if (Light* sun = SceneManager::FindObjectOfType<Light>(); sun != nullptr && sun->enabled()) {
        // The light shines along its forward axis; shading wants the direction towards it.
        lighting.sunDirection = -sun->node().forward();
        lighting.sunColor = Color(sun->color.r * sun->intensity, sun->color.g * sun->intensity,
                                  sun->color.b * sun->intensity, 1.0f);
    } else {
        // Lighting defaults to a bright sun, so it has to be blacked out explicitly; ambient light
        // remains.
        lighting.sunColor = Color(0, 0, 0, 1);
    }
    CameraView view;
    if (camera != nullptr) {
        view.position = camera->node().position();
        view.rotation = camera->node().rotation();
        view.fieldOfView = camera->fieldOfView;
        view.nearClip = camera->nearClipPlane;
        view.farClip = camera->farClipPlane;
    }
    // Comes before the camera check so that a scene without a camera still gets its sky clear.
    renderer_.BeginFrame(width, height, view, lighting);
    if (camera == nullptr) {
        return;
    }
    for (Terrain* t : SceneManager::FindObjectsOfType<Terrain>()) {
        if (t->enabled()) {
            DrawTerrain(*t);
        }
    }
    auto renderers = SceneManager::FindObjectsOfType<MeshRenderer>();
    for (MeshRenderer* r : renderers) {
        if (r->enabled()) {
            DrawRenderer(*r, false);
        }
    }
    // Blending depends on draw order, so lower sortingOrder goes first and higher values land on
    // top. The stable sort keeps equal values in the order they were found.
    std::stable_sort(renderers.begin(), renderers.end(), [](const MeshRenderer* a, const MeshRenderer* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    for (MeshRenderer* r : renderers) {
        if (r->enabled()) {
            DrawRenderer(*r, true);
        }
    }
    particles_.clear();
    for (ParticleSystem* ps : SceneManager::FindObjectsOfType<ParticleSystem>()) {
        if (!ps->enabled()) {
            continue;
        }
        for (const auto& p : ps->particles()) {
            // Fade out over the particle's life so bursts do not pop.
            float life = p.lifetime > 0 ? std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
            particles_.push_back(
                {p.position, p.size, Color(p.color.r, p.color.g, p.color.b, p.color.a * life)});
        }
    }
    renderer_.DrawParticles(particles_);
    if (DebugDraw::enabled()) {
        // clear() keeps the capacity, so the member vector is reused from frame to frame. Each
        // line adds two vertices.
        lines_.clear();
        for (const auto& l : DebugDraw::lines()) {
            lines_.push_back({l.from, l.color});
            lines_.push_back({l.to, l.color});
        }
        renderer_.DrawLines(lines_, true);
    }
}

} // namespace NorvikEngine::Host::Gl
