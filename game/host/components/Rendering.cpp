// Rendering components: camera matrices, terrains, particles and debug lines.
#include "host/components/Rendering.h"

#include "host/core/Time.h"
#include "host/scene/Scene.h"

#include <cmath>
#include <stdexcept>

namespace NorvikEngine::Host {

// --- Camera ---

Camera* Camera::main() {
    Camera* best = nullptr;
    // The strict comparison keeps the first camera found when depths are equal.
    for (Camera* c : SceneManager::FindObjectsOfType<Camera>())
        if (c->isActiveAndEnabled() && (!best || c->depth < best->depth))
            best = c;
    return best;
}

Matrix4x4 Camera::projectionMatrix(float aspect) const {
    // Right-handed clip space as GL expects; the view matrix flips z so that +Z is forward.
    float f = 1.0f / std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    float n = nearClipPlane, fa = farClipPlane;
    Matrix4x4 m;
    m.m[0][0] = f / aspect;
    m.m[1][1] = f;
    // The first index is the column. A point at −near maps to depth −1 and one at −far to +1 after
    // the divide by w, which the −1 in m[2][3] sets to −z.
    m.m[2][2] = (fa + n) / (n - fa);
    m.m[2][3] = -1.0f;
    m.m[3][2] = 2.0f * fa * n / (n - fa);
    m.m[3][3] = 0.0f;
    return m;
}

// The node's scale is left out on purpose of the transform, so a scaled parent cannot stretch the
// view.
Matrix4x4 Camera::viewMatrix() const {
    // World to camera, then mirror z: the camera looks along its +Z, GL's eye looks along −Z.
    Matrix4x4 worldToCamera = Matrix4x4::TRS(node().position(), node().rotation(), Vector3::one()).inverse();
    Matrix4x4 flip;
    flip.m[2][2] = -1.0f;
    return flip * worldToCamera;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, int screenWidth, int screenHeight) const {
    Vector3 local = node().rotation().Inverse() * (world - node().position());
    float aspect = screenHeight > 0 ? static_cast<float>(screenWidth) / screenHeight : 1.0f;
    float f = 1.0f / std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    if (local.z == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    // With a 60° field of view on 1920×1080, f is about 1.732, so a point at local (1, 0, 10)
    // lands near pixel (1053.5, 540). Behind the camera the division by a negative z mirrors x and
    // y, so callers must check the sign of the returned z before using the pixel.
    float ndcX = local.x * f / aspect / local.z;
    float ndcY = local.y * f / local.z;
    return {(ndcX * 0.5f + 0.5f) * screenWidth, (0.5f - ndcY * 0.5f) * screenHeight, local.z};
}

Terrain* Terrain::activeTerrain() {
    for (Terrain* t : SceneManager::FindObjectsOfType<Terrain>())
        if (t->isActiveAndEnabled())
            return t;
    return nullptr;
}

// --- ParticleSystem ---

void ParticleSystem::Awake() {
    if (playOnAwake)
        Play();
}

void ParticleSystem::Play() {
    _playing = true;
}
void ParticleSystem::Stop() {
    _playing = false;
}
void ParticleSystem::Clear() {
    _particles.clear();
}

void ParticleSystem::Emit(int count) {
    // Particles beyond maxParticles are dropped, not queued. Emit does not look at _playing, so
    // bursts work on a stopped system.
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i) {
        // A small xorshift: deterministic across runs, so headless runs repeat exactly.
        auto rnd = [this] {
            // Xorshift never leaves a zero state, so the seed must not be zero. The low 24 bits
            // fit a float exactly and give a value in [0, 1].
            _rng ^= _rng << 13;
            _rng ^= _rng >> 17;
            _rng ^= _rng << 5;
            return (_rng & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
        };
        // y lies in [0.5, 1], so the vector can't have zero length when normalized and always
        // points into the upper half before the node's rotation is applied.
        Vector3 dir{rnd() * 2.0f - 1.0f, rnd() * 0.5f + 0.5f, rnd() * 2.0f - 1.0f};
        Particle p;
        p.position = node().position();
        p.velocity = node().rotation() * dir.normalized() * startSpeed;
        p.lifetime = startLifetime;
        p.size = startSize;
        p.color = startColor;
        _particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    for (auto& p : _particles) {
        p.age += dt;
        p.velocity.y -= 9.8f * gravityModifier * dt;
        p.position += p.velocity * dt;
    }
    // Expired particles go before new ones are emitted, which frees their places under
    // maxParticles in the same step. New particles start at age 0 and first move in the next step.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (_playing && emissionEnabled && rateOverTime > 0.0f) {
        // The fraction of a particle is carried over so that the rate holds at any frame length:
        // 20 per second over 0.08 s gives 1.6, so one is emitted and 0.6 waits for the next step.
        _emitDebt += rateOverTime * dt;
        int n = static_cast<int>(_emitDebt);
        _emitDebt -= static_cast<float>(n);
        Emit(n);
    }
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}

// --- DebugDraw ---

namespace {
struct DebugState {
    bool enabled = false;
    std::vector<DebugDraw::Line> lines;
};
DebugState& DD() {
    static DebugState d;
    return d;
}
} // namespace

bool DebugDraw::enabled() {
    return DD().enabled;
}
void DebugDraw::SetEnabled(bool value) {
    // Switching off only stops collecting; lines already stored stay until Clear.
    DD().enabled = value;
}
void DebugDraw::DrawLine(Vector3 from, Vector3 to, Color color) {
    if (DD().enabled)
        DD().lines.push_back({from, to, color});
}
const std::vector<DebugDraw::Line>& DebugDraw::lines() {
    return DD().lines;
}
void DebugDraw::Clear() {
    DD().lines.clear();
}

} // namespace NorvikEngine::Host
