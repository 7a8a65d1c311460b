// What a renderer draws, as scene components and assets: textures, materials, mesh filters and
// renderers, the camera, the sun light and sky/fog settings, terrains (height map plus texture
// layers blended by a weight map), particles and debug lines. The data lives here so that the
// headless loop runs the same game code; a renderer draws a frame by walking the loaded scenes:
// every active Camera (the main one fills the screen), Light, MeshRenderer with the MeshFilter
// of its node, Terrain, ParticleSystem, then DebugDraw's lines, then the UI (host/components/UI.h).
#pragma once

#include "host/assets/Mesh.h"
#include "host/core/Math.h"
#include "host/scene/Node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Host {

/// RGBA8 texture; row 0 is the top of the image.
class Texture {
public:
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba);
    /// Reads a PNG or JPEG (std::runtime_error naming the file).
    static std::shared_ptr<Texture> Load(const std::string& path);

    const std::string& name() const { return _name; }
    int width() const { return _width; }
    int height() const { return _height; }
    const std::vector<std::uint8_t>& pixels() const { return _pixels; }
    std::uint64_t version() const { return _version; }

private:
    std::string _name;
    int _width, _height;
    std::vector<std::uint8_t> _pixels;
    std::uint64_t _version = 1;
};

class Material {
public:
    enum class Shading { Lit, Unlit, Transparent, VertexColor };

    explicit Material(std::string name = "Material") : _name(std::move(name)) {}
    /// Reads assets/materials/<name>.json: {"color": [r,g,b,a], "texture": "<name>", "shading": "lit"}.
    static std::shared_ptr<Material> Load(const std::string& name);

    const std::string& name() const { return _name; }
    Color color = Color::white();          ///< multiplies the texture and vertex colour
    std::shared_ptr<Texture> texture;      ///< may be null: plain colour
    Vector2 textureScale = Vector2::one(); ///< uv tiling
    Shading shading = Shading::Lit;

private:
    std::string _name;
};

/// Holds the mesh of its node.
class MeshFilter : public Behaviour {
public:
    std::shared_ptr<Mesh> sharedMesh;
};

/// Draws its node's MeshFilter mesh: sub-mesh i with material i (the last one when fewer).
class MeshRenderer : public Behaviour {
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    /// Local bounds used for the visibility test; the mesh's own bounds unless set.
    bool hasLocalBounds = false;
    Bounds localBounds;
    /// Whether any camera saw it in the last drawn frame. The renderer sets it; headless it
    /// stays true, so visibility-gated game work runs the same.
    bool isVisible = true;
    /// Drawn after the opaque pass (transparent materials, skid marks).
    int sortingOrder = 0;
};

class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;    ///< vertical, degrees
    float nearClipPlane = 0.1f;   ///< m
    float farClipPlane = 2000.0f; ///< m
    Color backgroundColor{0.45f, 0.62f, 0.85f, 1.0f};
    /// Depth order; the highest draws last. The main camera is the enabled one with the lowest.
    int depth = 0;

    /// The camera that fills the screen: enabled, active, lowest depth (first found on a tie).
    static Camera* main();
    /// Perspective projection for a screen of this aspect ratio (width / height).
    Matrix4x4 projectionMatrix(float aspect) const;
    Matrix4x4 viewMatrix() const;
    /// Screen pixel (origin top-left) of a world point; z is the distance in front, m (< 0 behind).
    Vector3 WorldToScreenPoint(Vector3 world, int screenWidth, int screenHeight) const;
};

/// The sun: a directional light shining along its node's forward axis.
class Light : public Behaviour {
public:
    Color color = Color::white();
    float intensity = 1.0f; ///< [0, 8]
};

/// Scene-wide look: ambient light, fog and sky.
struct RenderSettings {
    static inline Color ambientLight{0.35f, 0.38f, 0.42f, 1.0f};
    static inline Color skyColor{0.45f, 0.62f, 0.85f, 1.0f};
    static inline bool fog = true;
    static inline Color fogColor{0.62f, 0.70f, 0.80f, 1.0f};
    static inline float fogDensity = 0.0025f; ///< exponential fog, 1/m
};

/// A terrain texture layer.
struct TerrainLayer {
    std::shared_ptr<Texture> diffuseTexture;
    Vector2 tileSize{10.0f, 10.0f}; ///< m covered by one repeat of the texture
    Color tint = Color::white();
};

/// Height map and weight map of a terrain.
class TerrainData {
public:
    /// Reads assets/terrains/<name>.json: {"size": [x, height, z], "heightmapResolution": n,
    /// "heights": "<raw 16-bit file under streaming/Terrains>" or [n*n values 0..1],
    /// "alphamap": {"width": w, "height": h, "layers": L, "weights": [h*w*L values]},
    /// "layers": [{"texture": "<name>", "tileSize": [x, z]}]} (std::runtime_error naming the file).
    static std::shared_ptr<TerrainData> Load(const std::string& name);

    /// World size: x width, y the height of a sample of 1, z depth; m.
    Vector3 size{1000.0f, 600.0f, 1000.0f};
    int heightmapResolution() const { return _resolution; }
    /// Heights normalised [0, 1], row-major: index row × resolution + column; rows run along z,
    /// columns along x.
    const std::vector<float>& heights() const { return _heights; }
    float GetHeight(int row, int column) const {
        return _heights.at(static_cast<std::size_t>(row) * _resolution + column);
    }
    void SetHeights(int resolution, std::vector<float> heights);
    /// Height in metres at world-local (x, z) by bilinear interpolation.
    float SampleHeight(float x, float z) const;

    std::vector<TerrainLayer> layers;
    int alphamapWidth() const { return _alphaW; }
    int alphamapHeight() const { return _alphaH; }
    int alphamapLayers() const { return _alphaLayers; }
    /// Weight of `layer` at map cell (row, column); rows along z, columns along x.
    float GetAlpha(int row, int column, int layer) const;
    /// Weights [h][w][layers] flattened row-major.
    void SetAlphamaps(int width, int height, int layerCount, std::vector<float> weights);
    const std::vector<float>& alphamaps() const { return _alpha; }

    std::uint64_t version() const { return _version; }

private:
    int _resolution = 0;
    std::vector<float> _heights;
    int _alphaW = 0, _alphaH = 0, _alphaLayers = 0;
    std::vector<float> _alpha;
    std::uint64_t _version = 1;
};

/// Places TerrainData at its node's world position (its corner; the terrain extends along +x, +z).
class Terrain : public Behaviour {
public:
    std::shared_ptr<TerrainData> terrainData;
    /// The first active terrain of the loaded scenes.
    static Terrain* activeTerrain();
};

/// Simple billboard particles, simulated here so that headless runs see the same counts.
class ParticleSystem : public Behaviour {
public:
    struct Particle {
        Vector3 position;      ///< world, m
        Vector3 velocity;      ///< m/s
        float age = 0.0f;      ///< s
        float lifetime = 1.0f; ///< s
        float size = 0.2f;     ///< m
        Color color = Color::white();
    };

    bool emissionEnabled = true;
    float rateOverTime = 20.0f; ///< particles per second while emitting
    float startLifetime = 1.0f; ///< s
    float startSpeed = 1.0f;    ///< m/s along a random direction in the node's up hemisphere
    float startSize = 0.2f;     ///< m
    Color startColor = Color::white();
    float gravityModifier = 0.0f; ///< × 9.8 m/s² downwards
    int maxParticles = 200;
    bool playOnAwake = true;

    void Play();
    void Stop(); ///< stops emitting; live particles finish
    void Clear();
    bool isPlaying() const { return _playing; }
    void Emit(int count);
    const std::vector<Particle>& particles() const { return _particles; }
    /// Advances by `dt` seconds (its Update does this with the scaled frame time).
    void Simulate(float dt);

protected:
    void Awake() override;
    void Update() override;

private:
    std::vector<Particle> _particles;
    bool _playing = false;
    float _emitDebt = 0.0f;
    std::uint32_t _rng = 0x9E3779B9u;
};

/// Debug lines for one frame (soft-body edges, contact points). Collected while `enabled`,
/// drawn by the renderer and cleared at the end of each frame.
class DebugDraw {
public:
    struct Line {
        Vector3 from, to; ///< world, m
        Color color;
    };
    static bool enabled();
    static void SetEnabled(bool value);
    static void DrawLine(Vector3 from, Vector3 to, Color color);
    static const std::vector<Line>& lines();
    static void Clear();
};

} // namespace NorvikEngine::Host
