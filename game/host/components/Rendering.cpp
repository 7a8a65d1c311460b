// Rendering data: textures, materials, camera matrices, terrain data, particles and debug lines.
#include "host/components/Rendering.h"

#include "host/core/ContentLimits.h"
#include "host/core/Resources.h"
#include "host/core/Time.h"
#include "host/scene/ComponentRegistry.h"
#include "host/scene/Scene.h"

#include <nlohmann/json.hpp>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

#include <cmath>
#include <stdexcept>

namespace NorvikEngine::Host {

// --- Texture ---

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : _name(std::move(name)), _width(width), _height(height), _pixels(std::move(rgba)) {
    if (width < 0 || height < 0 || _pixels.size() != static_cast<std::size_t>(width) * height * 4)
        throw std::invalid_argument("texture '" + _name + "': pixel data does not match " +
                                    std::to_string(width) + "x" + std::to_string(height) + " RGBA");
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
    auto bytes = ReadFileBytes(path);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!px)
        throw std::runtime_error("'" + path + "': not a readable PNG or JPEG image (" +
                                 stbi_failure_reason() + ")");
    std::vector<std::uint8_t> rgba(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return std::make_shared<Texture>(std::filesystem::path(path).stem().string(), w, h, std::move(rgba));
}

// --- Material ---

std::shared_ptr<Material> Material::Load(const std::string& name) {
    std::string rel = name + ".json";
    auto path = SafePath(Assets::root() / "materials", rel);
    auto bytes = ReadFileBytes(path);
    nlohmann::json j;
    try {
        j = ContentLimits::ParseJson(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error("materials/" + rel + ": not valid JSON: " + e.what());
    }
    auto m = std::make_shared<Material>(name);
    try {
        if (!j.is_object())
            throw std::runtime_error("expected an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "color")
                m->color = SettingsReader::Convert<Color>(it.value());
            else if (k == "texture")
                m->texture = Assets::Load<Texture>(SettingsReader::Convert<std::string>(it.value()));
            else if (k == "textureScale")
                m->textureScale = SettingsReader::Convert<Vector2>(it.value());
            else if (k == "shading") {
                std::string s = SettingsReader::Convert<std::string>(it.value());
                if (s == "lit")
                    m->shading = Shading::Lit;
                else if (s == "unlit")
                    m->shading = Shading::Unlit;
                else if (s == "transparent")
                    m->shading = Shading::Transparent;
                else if (s == "vertexColor")
                    m->shading = Shading::VertexColor;
                else
                    throw std::runtime_error("shading: expected lit, unlit, transparent or vertexColor");
            } else
                throw std::runtime_error("unknown field '" + k + "'");
        }
    } catch (const std::exception& e) {
        throw std::runtime_error("materials/" + rel + ": " + e.what());
    }
    return m;
}

// --- Camera ---

Camera* Camera::main() {
    Camera* best = nullptr;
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
    m.m[2][2] = (fa + n) / (n - fa);
    m.m[2][3] = -1.0f;
    m.m[3][2] = 2.0f * fa * n / (n - fa);
    m.m[3][3] = 0.0f;
    return m;
}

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
    float ndcX = local.x * f / aspect / local.z;
    float ndcY = local.y * f / local.z;
    return {(ndcX * 0.5f + 0.5f) * screenWidth, (0.5f - ndcY * 0.5f) * screenHeight, local.z};
}

// --- TerrainData ---

void TerrainData::SetHeights(int resolution, std::vector<float> heights) {
    if (resolution < 0 || heights.size() != static_cast<std::size_t>(resolution) * resolution)
        throw std::invalid_argument("terrain heights: " + std::to_string(heights.size()) +
                                    " values for resolution " + std::to_string(resolution));
    _resolution = resolution;
    _heights = std::move(heights);
    ++_version;
}

float TerrainData::SampleHeight(float x, float z) const {
    if (_resolution < 2)
        return _resolution == 1 ? _heights[0] * size.y : 0.0f;
    float gx = std::clamp(x / size.x, 0.0f, 1.0f) * (_resolution - 1);
    float gz = std::clamp(z / size.z, 0.0f, 1.0f) * (_resolution - 1);
    int c0 = std::min(static_cast<int>(gx), _resolution - 2),
        r0 = std::min(static_cast<int>(gz), _resolution - 2);
    float fx = gx - c0, fz = gz - r0;
    float h00 = GetHeight(r0, c0), h01 = GetHeight(r0, c0 + 1);
    float h10 = GetHeight(r0 + 1, c0), h11 = GetHeight(r0 + 1, c0 + 1);
    float h = (h00 * (1 - fx) + h01 * fx) * (1 - fz) + (h10 * (1 - fx) + h11 * fx) * fz;
    return h * size.y;
}

float TerrainData::GetAlpha(int row, int column, int layer) const {
    if (row < 0 || row >= _alphaH || column < 0 || column >= _alphaW || layer < 0 || layer >= _alphaLayers)
        throw std::out_of_range("terrain weight map: cell (" + std::to_string(row) + ", " +
                                std::to_string(column) + ") layer " + std::to_string(layer) +
                                " is outside the map");
    return _alpha[(static_cast<std::size_t>(row) * _alphaW + column) * _alphaLayers + layer];
}

void TerrainData::SetAlphamaps(int width, int height, int layerCount, std::vector<float> weights) {
    if (width < 0 || height < 0 || layerCount < 0 ||
        weights.size() != static_cast<std::size_t>(width) * height * layerCount)
        throw std::invalid_argument("terrain weight map: " + std::to_string(weights.size()) + " values for " +
                                    std::to_string(width) + "x" + std::to_string(height) + "x" +
                                    std::to_string(layerCount));
    _alphaW = width;
    _alphaH = height;
    _alphaLayers = layerCount;
    _alpha = std::move(weights);
    ++_version;
}

std::shared_ptr<TerrainData> TerrainData::Load(const std::string& name) {
    std::string rel = name + ".json";
    auto path = SafePath(Assets::root() / "terrains", rel);
    auto bytes = ReadFileBytes(path);
    auto fail = [&](const std::string& why) { return std::runtime_error("terrains/" + rel + ": " + why); };
    nlohmann::json j;
    try {
        j = ContentLimits::ParseJson(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::parse_error& e) {
        throw fail(std::string("not valid JSON: ") + e.what());
    }
    auto t = std::make_shared<TerrainData>();
    try {
        if (j.contains("size"))
            t->size = SettingsReader::Convert<Vector3>(j["size"]);
        int res = SettingsReader::Convert<int>(j.at("heightmapResolution"));
        if (res < 0 || res > ContentLimits::kMaxTerrainResolution)
            throw std::runtime_error("heightmapResolution: " + std::to_string(res) + " is outside 0.." +
                                     std::to_string(ContentLimits::kMaxTerrainResolution));
        const auto& h = j.at("heights");
        if (h.is_string()) {
            // Raw unsigned 16-bit little-endian samples, row after row.
            auto raw = StreamingAssets::ReadAllBytes(h.get<std::string>());
            std::size_t n = static_cast<std::size_t>(res) * res;
            if (raw.size() < n * 2)
                throw std::runtime_error("heights: '" + h.get<std::string>() + "' holds fewer than " +
                                         std::to_string(n) + " samples");
            std::vector<float> v(n);
            for (std::size_t i = 0; i < n; ++i)
                v[i] = static_cast<float>(raw[2 * i] | (raw[2 * i + 1] << 8)) / 65535.0f;
            t->SetHeights(res, std::move(v));
        } else {
            t->SetHeights(res, SettingsReader::Convert<std::vector<float>>(h));
        }
        if (j.contains("alphamap")) {
            const auto& a = j["alphamap"];
            t->SetAlphamaps(SettingsReader::Convert<int>(a.at("width")),
                            SettingsReader::Convert<int>(a.at("height")),
                            SettingsReader::Convert<int>(a.at("layers")),
                            SettingsReader::Convert<std::vector<float>>(a.at("weights")));
        }
        if (j.contains("layers"))
            for (const auto& l : j["layers"]) {
                TerrainLayer layer;
                if (l.contains("texture"))
                    layer.diffuseTexture =
                        Assets::Load<Texture>(SettingsReader::Convert<std::string>(l["texture"]));
                if (l.contains("tileSize"))
                    layer.tileSize = SettingsReader::Convert<Vector2>(l["tileSize"]);
                if (l.contains("tint"))
                    layer.tint = SettingsReader::Convert<Color>(l["tint"]);
                t->layers.push_back(layer);
            }
    } catch (const std::exception& e) {
        throw fail(e.what());
    }
    return t;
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
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i) {
        // A small xorshift: deterministic across runs, so headless runs repeat exactly.
        auto rnd = [this] {
            _rng ^= _rng << 13;
            _rng ^= _rng >> 17;
            _rng ^= _rng << 5;
            return (_rng & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
        };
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
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (_playing && emissionEnabled && rateOverTime > 0.0f) {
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
