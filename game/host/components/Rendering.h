// What a renderer draws, as scene components and assets: textures, materials, mesh filters and
// renderers, the camera, the sun light and sky/fog settings, terrains (height map plus texture
// layers blended by a weight map), particles and debug lines. The data lives here so that the
// headless loop runs the same game code; a renderer draws a frame by walking the loaded scenes:
// every active Camera (the main one fills the screen), Light, MeshRenderer with the MeshFilter
// of its node, Terrain, ParticleSystem, then DebugDraw's lines, then the UI (host/components/UI.h).
#pragma once

#include "host/assets/Material.h"
#include "host/assets/Mesh.h"
#include "host/assets/TerrainData.h"
#include "host/assets/Texture.h"
#include "host/core/Math.h"
#include "host/scene/Node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Host {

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
