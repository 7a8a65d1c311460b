#include "TrackGenerator.h"

#include "ContentFiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace NorvikContent {
namespace {

using nlohmann::json;
constexpr double kPi = std::numbers::pi;

/// The player's car is whichever car the garage hands over to this slot.
constexpr const char* kPlayerSlot = "player_car";
/// Full scale of the rev counter, rpm (a little above the faster-revving car's limit).
constexpr float kGaugeMaxRpm = 8000.0f;

// --- Small helpers for scene files ---------------------------------------------------------------

json V3(float x, float y, float z) {
    return json::array({x, y, z});
}

json Comp(const std::string& type, json settings = json::object()) {
    json c = {{"type", type}};
    if (!settings.empty())
        c["settings"] = std::move(settings);
    return c;
}

json Node(const std::string& name, json position, json components = json::array()) {
    json n = {{"name", name}, {"position", std::move(position)}};
    if (!components.empty())
        n["components"] = std::move(components);
    return n;
}

/// A static box: collider and render cube share the node's scale (the collider's own size stays
/// 1, so the engine box is exactly the drawn cube). `euler` in degrees.
json Box(const std::string& name, json centre, json size, json euler, const std::string& material) {
    json n = Node(name, std::move(centre),
                  json::array({Comp("FStaticBoxCollider", {{"size", V3(1, 1, 1)}}),
                               Comp("MeshFilter", {{"mesh", "box"}}),
                               Comp("MeshRenderer", {{"materials", {material}}})}));
    n["rotation"] = {{"euler", std::move(euler)}};
    n["scale"] = std::move(size);
    return n;
}

/// A ramp: a box tilted about x so that its top face rises from the ground to `height` over
/// `length` along +z, starting at (x, z0).
json Ramp(const std::string& name, float x, float z0, float width, float length, float height, float yaw) {
    const float thickness = 0.6f;
    const double angle = std::atan2(height, length);
    const float slope = static_cast<float>(std::sqrt(length * length + height * height));
    // Centre of the box: the middle of the top face, moved down by half the thickness along the
    // face normal; the low edge sinks slightly below ground so wheels roll on without a step.
    const float cy = 0.5f * height - 0.5f * thickness * static_cast<float>(std::cos(angle));
    const float cz = z0 + 0.5f * length + 0.5f * thickness * static_cast<float>(std::sin(angle));
    const float dz = cz - z0, c = static_cast<float>(std::cos(yaw * kPi / 180)),
                s = static_cast<float>(std::sin(yaw * kPi / 180));
    return Box(name, V3(x + s * dz, cy, z0 + c * dz), V3(width, thickness, slope),
               V3(static_cast<float>(-angle * 180 / kPi), yaw, 0), "ramp");
}

json PhysicsMaterial(const std::string& name, float staticF, float dynamicF, float sVelocity, float adhesion,
                     float fluid) {
    return {{"name", name},           {"StaticFriction", staticF}, {"DynamicFriction", dynamicF},
            {"sVelocity", sVelocity}, {"Adhesion", adhesion},      {"FluidFriction", fluid}};
}

/// Surfaces, in the engine's friction law: asphalt grips hard and slides well; grass holds little
/// and is slippery once sliding; dirt sits between with more drag; concrete (walls, the bridge)
/// is close to asphalt.
json Asphalt() {
    return PhysicsMaterial("asphalt", 1.2f, 0.95f, 6.0f, 3.0f, 0.0f);
}
json Grass() {
    return PhysicsMaterial("grass", 0.75f, 0.5f, 4.0f, 2.0f, 0.03f);
}
json Dirt() {
    return PhysicsMaterial("dirt", 0.9f, 0.65f, 5.0f, 2.5f, 0.05f);
}
json Concrete() {
    return PhysicsMaterial("concrete", 1.1f, 0.85f, 6.0f, 3.0f, 0.01f);
}

json Rgba(float r, float g, float b, float a) {
    return json::array({r, g, b, a});
}

/// A UI element's layout: anchored at `anchor` of its parent with the pivot on that point unless
/// given, offset by `offset` (reference pixels, y down) and `size` large.
json Layout(float ax, float ay, float ox, float oy, float w, float h, float px, float py) {
    return {{"anchorMin", {ax, ay}},
            {"anchorMax", {ax, ay}},
            {"pivot", {px, py}},
            {"anchoredPosition", {ox, oy}},
            {"sizeDelta", {w, h}}};
}

json Element(json layout, std::initializer_list<std::pair<const std::string, json>> extra) {
    for (const auto& [k, v] : extra)
        layout[k] = v;
    return layout;
}

/// The driving HUD on its canvas: the HUD's own texts (it builds them), a rev counter at the right
/// edge above the touch pedals (which fill the bottom corners on touch devices; the car fills the
/// bottom centre) and the slow-motion button below the camera buttons.
json Hud() {
    json hud = Node("HUD", V3(0, 0, 0),
                    json::array({Comp("Canvas", {{"referenceResolution", {1280, 720}}}),
                                 Comp("DrivingHud", {{"buildMissingWidgets", true}})}));
    // Rev counter: a round dial (a full radial fill) with the needle pivoting at its centre. At
    // rest the needle points right, so the gauge's default angles sweep it clockwise from lower
    // left (0 rpm) over the top to lower right (maxValue).
    json needle =
        Node("Needle", V3(0, 0, 0),
             json::array({Comp("Image",
                               Element(Layout(0.5f, 0.5f, 0, 0, 80, 6, 0.0f, 0.5f),
                                       {{"color", Rgba(0.95f, 0.2f, 0.1f, 1)}, {"raycastTarget", false}}))}));
    json hub = Node("Hub", V3(0, 0, 0),
                    json::array({Comp("Image", Element(Layout(0.5f, 0.5f, 0, 0, 18, 18, 0.5f, 0.5f),
                                                       {{"color", Rgba(0.85f, 0.85f, 0.85f, 1)},
                                                        {"filled", true},
                                                        {"fillMethod", "radial360"},
                                                        {"fillAmount", 1.0f},
                                                        {"raycastTarget", false}}))}));
    json digits = Node("SpeedDigits", V3(0, 0, 0),
                       json::array({Comp("Text", Element(Layout(0.5f, 0.5f, 0, 50, 140, 40, 0.5f, 0.5f),
                                                         {{"text", "000"},
                                                          {"fontSize", 32.0f},
                                                          {"color", Rgba(1, 1, 1, 1)},
                                                          {"alignment", "center"},
                                                          {"raycastTarget", false}}))}));
    json gauge =
        Node("Speedometer", V3(0, 0, 0),
             json::array({Comp("Image", Element(Layout(1.0f, 1.0f, -24, -196, 190, 190, 1.0f, 1.0f),
                                                {{"color", Rgba(0.05f, 0.06f, 0.08f, 0.7f)},
                                                 {"filled", true},
                                                 {"fillMethod", "radial360"},
                                                 {"fillAmount", 1.0f},
                                                 {"raycastTarget", false}})),
                          Comp("AnalogGauge", {{"maxValue", kGaugeMaxRpm}, {"needleSmoothing", 0.5f}}),
                          Comp("SpeedometerController", {{"rpmGauge", "HUD/Speedometer"},
                                                         {"speedText", "HUD/Speedometer/SpeedDigits"}})}));
    gauge["children"] = json::array({needle, digits, hub});

    // Slow motion: the button's background takes the pointer, so TimeControl sits on its node.
    json icon = Node("Icon", V3(0, 0, 0),
                     json::array({Comp("Image", Element(Layout(0.0f, 0.5f, 14, 0, 22, 22, 0.0f, 0.5f),
                                                        {{"filled", true},
                                                         {"fillMethod", "radial360"},
                                                         {"fillAmount", 0.75f},
                                                         {"raycastTarget", false}}))}));
    json label = Node("Label", V3(0, 0, 0),
                      json::array({Comp("Text", Element(Layout(0.0f, 0.5f, 44, 0, 90, 40, 0.0f, 0.5f),
                                                        {{"text", "SLOW"},
                                                         {"fontSize", 22.0f},
                                                         {"alignment", "left"},
                                                         {"raycastTarget", false}}))}));
    json slow =
        Node("TimeControl", V3(0, 0, 0),
             json::array({Comp("Image", Element(Layout(1.0f, 0.0f, -20, 86, 130, 50, 1.0f, 0.0f), {})),
                          Comp("TimeControl", {{"backgroundImage", "HUD/TimeControl"},
                                               {"iconImage", "HUD/TimeControl/Icon"},
                                               {"text", "HUD/TimeControl/Label"},
                                               {"normalBackgroundColor", Rgba(0.1f, 0.1f, 0.12f, 0.6f)},
                                               {"normalIconColor", Rgba(0.85f, 0.85f, 0.85f, 1)},
                                               {"normalTextColor", Rgba(0.85f, 0.85f, 0.85f, 1)},
                                               {"activeBackgroundColor", Rgba(0.95f, 0.6f, 0.1f, 0.85f)},
                                               {"activeIconColor", Rgba(1, 1, 1, 1)},
                                               {"activeTextColor", Rgba(1, 1, 1, 1)}})}));
    slow["children"] = json::array({icon, label});
    hud["children"] = json::array({gauge, slow});
    return hud;
}

/// The nodes every track scene has: the world driver, the level manager with the spawn point,
/// the player's car, the chase camera, the sun, the loading overlay, crash sounds, skid marks, the
/// frame-rate meter and the driving HUD. (sx, sy, sz) is where the car stands: its tyres touch the
/// ground at sy.
json CommonNodes(const std::string& key, json materials, float sx, float sy, float sz, float yaw,
                 float pitch = 0.0f) {
    json nodes = json::array();
    nodes.push_back(
        Node("FWorld", V3(0, 0, 0), json::array({Comp("FWorld", {{"physicsMaterials", materials}})})));
    nodes.push_back(Node("SpawnPoint", V3(sx, sy, sz)));
    nodes.back()["rotation"] = {{"euler", V3(pitch, yaw, 0)}};
    json car = {{"slot", kPlayerSlot}, {"name", "Car"}, {"position", V3(sx, sy, sz)}};
    car["rotation"] = {{"euler", V3(pitch, yaw, 0)}};
    nodes.push_back(car);
    nodes.push_back(Node("LevelManager", V3(0, 0, 0),
                         json::array({Comp("LevelManager", {{"playerObject", "Car"},
                                                            {"SpawnPosition", V3(sx, sy, sz)},
                                                            {"levelKey", key}})})));
    // The camera starts where the chase camera will put it (its defaults: 6 m behind, 2 m up,
    // 0.2 m forward offset) and turned with the car, so the first frames do not swing round.
    const float back = 6.0f - 0.2f, height = 2.0f;
    const float yawRad = static_cast<float>(yaw * kPi / 180);
    json camera =
        Node("Main Camera", V3(sx - back * std::sin(yawRad), sy + height, sz - back * std::cos(yawRad)),
             json::array({Comp("Camera", {{"fieldOfView", 60.0f}, {"farClipPlane", 1500.0f}}),
                          Comp("AudioListener"), Comp("CameraController")}));
    camera["rotation"] = {{"euler", V3(0, yaw, 0)}};
    nodes.push_back(camera);
    json sun = Node("Sun", V3(0, 50, 0), json::array({Comp("Light", {{"intensity", 1.1f}})}));
    sun["rotation"] = {{"euler", V3(50, -30, 0)}};
    nodes.push_back(sun);
    nodes.push_back(Node("LoadingScreen", V3(0, 0, 0), json::array({Comp("LoadingScreen")})));
    // Crash sounds come from a small pool; skid marks lie on one mesh for every kind of ground.
    nodes.push_back(
        Node("AudioManager", V3(0, 0, 0),
             json::array({Comp("AudioManager", {{"audioSourcesCount", 4}, {"audioClip", "crash"}})})));
    nodes.push_back(Node("SkidmarksManager", V3(0, 0, 0),
                         json::array({Comp("SkidmarksManager", {{"skidmarkTemplates", {"skidmarks"}}})})));
    // The frame-rate meter the level manager reads when it reports a reset.
    nodes.push_back(Node("FpsCounter", V3(0, 0, 0), json::array({Comp("FpsCounter")})));
    // F3 draws the cars' lattices (stress, broken edges, contacts) through it.
    nodes.push_back(Node("LatticeDebugView", V3(0, 0, 0), json::array({Comp("LatticeDebugView")})));
    nodes.push_back(Hud());
    return nodes;
}

/// A car the game drives, or keeps parked (cruise speed 0), standing at (x, 0, z) turned by yaw
/// degrees: one of the garage's car prefabs with its own paint colour, its player input switched
/// off and a traffic driver on its root.
json DrivenCar(const std::string& name, const std::string& prefab, float x, float y, float z, float yaw,
               json colour, json driver) {
    json car = {{"prefab", prefab}, {"name", name}, {"position", V3(x, y, z)}};
    car["rotation"] = {{"euler", V3(0, yaw, 0)}};
    car["overrides"] =
        json::array({{{"path", ""}, {"components", {{"CarInputController", {{"enabled", false}}}}}}});
    car["components"] =
        json::array({Comp("TrafficDriver", std::move(driver)), Comp("CarPaint", {{"color", colour}})});
    return car;
}

json TerrainNode(const std::string& id, float x0, float z0, std::vector<int> layerMaterials, int resolution) {
    return Node("Terrain", V3(x0, 0, z0),
                json::array({Comp("FObject"),
                             Comp("TerrainComponent", {{"terrainLayerMap", layerMaterials},
                                                       {"resolution", resolution},
                                                       {"terrainId", id}}),
                             Comp("Terrain", {{"terrain", id}})}));
}

// --- Height fields, weight maps, textures ---------------------------------------------------------

float Smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

/// Quantised to 1/20 so the weight maps stay short as text; a cell's weights still sum to 1.
std::vector<float> QuantisedWeights(const std::vector<std::vector<float>>& layers, int w, int h) {
    const std::size_t count = layers.size();
    std::vector<float> out(static_cast<std::size_t>(w) * h * count);
    for (std::size_t cell = 0; cell < static_cast<std::size_t>(w) * h; ++cell) {
        float sum = 0;
        for (std::size_t l = 0; l < count; ++l)
            sum += layers[l][cell];
        int left = 20;
        for (std::size_t l = 0; l < count; ++l) {
            int q = l + 1 == count ? left : static_cast<int>(std::lround(20.0f * layers[l][cell] / sum));
            q = std::clamp(q, 0, left);
            left -= q;
            out[cell * count + l] = static_cast<float>(q) / 20.0f;
        }
    }
    return out;
}

json TerrainAsset(float sizeX, float heightScale, float sizeZ, int resolution, const std::string& rawName,
                  int w, int h, const std::vector<std::vector<float>>& layers, json layerInfo) {
    return {{"size", V3(sizeX, heightScale, sizeZ)},
            {"heightmapResolution", resolution},
            {"heights", "Terrains/" + rawName + ".raw"},
            {"alphamap",
             {{"width", w},
              {"height", h},
              {"layers", layers.size()},
              {"weights", QuantisedWeights(layers, w, h)}}},
            {"layers", std::move(layerInfo)}};
}

/// Deterministic hash noise in [0, 1).
float Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0f;
}

/// Smooth value noise at (x, y) with unit cell size.
float ValueNoise(float x, float y, std::uint32_t seed) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

/// A tileable 64x64 texture: a base colour with two octaves of wrapped noise.
std::vector<std::uint8_t> NoiseTexture(int r, int g, int b, int amplitude, std::uint32_t seed, bool streaks) {
    const int n = 64;
    std::vector<std::uint8_t> png;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Noise on a wrapped lattice of 8 and 32 cells so the tile repeats seamlessly.
            const auto wrapped = [&](int cells, std::uint32_t s) {
                const float fx = static_cast<float>(x) * cells / n, fy = static_cast<float>(y) * cells / n;
                const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
                const float tx = fx - ix, ty = fy - iy;
                const auto at = [&](int i, int j) {
                    return Hash((i % cells + cells) % cells, (j % cells + cells) % cells, s);
                };
                const float a = at(ix, iy), bb = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
                return (a + (bb - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
            };
            float v = 0.6f * wrapped(8, seed) + 0.4f * wrapped(32, seed + 7) - 0.5f;
            if (streaks)
                v += 0.25f * (Hash(x, 0, seed + 3) - 0.5f);
            const auto ch = [&](int base) {
                return static_cast<std::uint8_t>(
                    std::clamp(base + static_cast<int>(v * 2 * amplitude), 0, 255));
            };
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * n + x) * 4];
            p[0] = ch(r);
            p[1] = ch(g);
            p[2] = ch(b);
            p[3] = 255;
        }
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, n, n, 4, rgba.data(), n * 4);
    return png;
}

json BoxMesh() {
    json v = json::array(), nrm = json::array(), uv = json::array(), idx = json::array();
    // Per face: normal n and two axes with u x v = n, so counter-clockwise corners face outwards.
    const float faces[6][3][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                  {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& f : faces) {
        const int base = static_cast<int>(v.size());
        for (const auto& c : corners) {
            json p = json::array();
            for (int k = 0; k < 3; ++k)
                p.push_back(0.5f * (f[0][k] + c[0] * f[1][k] + c[1] * f[2][k]));
            v.push_back(p);
            nrm.push_back({f[0][0], f[0][1], f[0][2]});
            uv.push_back({0.5f * (c[0] + 1), 0.5f * (c[1] + 1)});
        }
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return {{"vertices", v}, {"normals", nrm}, {"uv", uv}, {"submeshes", {idx}}};
}

/// A bridge along +z in its local frame: ramp up, a level deck 3.5 m high, ramp down; the deck and
/// ramps are one surface with side faces down to the ground, wound outwards.
json BridgeMesh() {
    const float halfWidth = 4.0f, rise = 3.5f, rampLength = 28.0f, deckLength = 24.0f;
    const float total = 2 * rampLength + deckLength;
    const int segments = 32;
    std::vector<std::array<float, 2>> profile; // (z, height)
    for (int i = 0; i <= segments; ++i) {
        const float z = total * i / segments;
        float h;
        if (z < rampLength)
            h = rise * Smoothstep(0, rampLength, z);
        else if (z <= rampLength + deckLength)
            h = rise;
        else
            h = rise * Smoothstep(0, rampLength, total - z);
        profile.push_back({z - 0.5f * total, h});
    }
    json v = json::array(), uv = json::array(), idx = json::array();
    const auto quad = [&](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c,
                          std::array<float, 3> d) {
        const int base = static_cast<int>(v.size());
        for (const auto& p : {a, b, c, d}) {
            v.push_back({p[0], p[1], p[2]});
            uv.push_back({0.25f * p[0], 0.25f * p[2]});
        }
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    for (int i = 0; i < segments; ++i) {
        const auto [z0, h0] = profile[i];
        const auto [z1, h1] = profile[i + 1];
        // Top: winding (a, b, c) with b along +x... normal up: (-x, z0), (-x, z1), (x, z1), (x, z0).
        quad({-halfWidth, h0, z0}, {-halfWidth, h1, z1}, {halfWidth, h1, z1}, {halfWidth, h0, z0});
        if (h0 > 0.01f || h1 > 0.01f) {
            quad({halfWidth, h0, z0}, {halfWidth, h1, z1}, {halfWidth, 0, z1}, {halfWidth, 0, z0});
            quad({-halfWidth, 0, z0}, {-halfWidth, 0, z1}, {-halfWidth, h1, z1}, {-halfWidth, h0, z0});
        }
    }
    return {{"vertices", v}, {"uv", uv}, {"submeshes", {idx}}};
}

json RenderMaterial(float r, float g, float b, const std::string& texture = "") {
    json m = {{"color", {r, g, b, 1.0f}}, {"shading", "lit"}};
    if (!texture.empty())
        m["texture"] = texture;
    return m;
}

// --- The three tracks ----------------------------------------------------------------------------

json ProvingGround(ContentWriter& out) {
    // 600 m square, flat at y = 0: an asphalt pad of 400 m with a grass border.
    const int res = 65, mapSize = 64;
    HeightField flat{res, std::vector<float>(static_cast<std::size_t>(res) * res, 0.0f)};
    const std::vector<std::uint8_t> raw = EncodeRaw16(flat);
    out.WriteBytes("streaming/Terrains/proving_ground.raw", raw.data(), raw.size());
    std::vector<std::vector<float>> layers(2, std::vector<float>(mapSize * mapSize));
    for (int r = 0; r < mapSize; ++r)
        for (int c = 0; c < mapSize; ++c) {
            const float x = -300 + 600.0f * (c + 0.5f) / mapSize, z = -300 + 600.0f * (r + 0.5f) / mapSize;
            const float pad = std::max(std::fabs(x), std::fabs(z)) < 215 ? 1.0f : 0.0f;
            layers[0][r * mapSize + c] = pad;
            layers[1][r * mapSize + c] = 1 - pad;
        }
    out.WriteJson("terrains/proving_ground.json",
                  TerrainAsset(600, 10, 600, res, "proving_ground", mapSize, mapSize, layers,
                               json::array({{{"texture", "asphalt"}, {"tileSize", {8, 8}}},
                                            {{"texture", "grass"}, {"tileSize", {6, 6}}}})),
                  true);

    json materials = json::array({Asphalt(), Grass(), Concrete()});
    // Start at the south end of the long lane x in [-15, 15], facing north (+z).
    json nodes = CommonNodes("proving_ground", materials, 0.0f, 0.0f, -170.0f, 0.0f);
    nodes.push_back(TerrainNode("proving_ground", -300, -300, {0, 1}, res));
    // Perimeter walls.
    nodes.push_back(Box("WallNorth", V3(0, 1, 200), V3(400, 2, 1), V3(0, 0, 0), "concrete"));
    nodes.push_back(Box("WallSouth", V3(0, 1, -200), V3(400, 2, 1), V3(0, 0, 0), "concrete"));
    nodes.push_back(Box("WallEast", V3(200, 1, 0), V3(1, 2, 400), V3(0, 0, 0), "concrete"));
    nodes.push_back(Box("WallWest", V3(-200, 1, 0), V3(1, 2, 400), V3(0, 0, 0), "concrete"));
    // A crash wall facing south at the end of its own run-up lane (x = 80).
    nodes.push_back(Box("CrashWall", V3(80, 1, 40), V3(16, 2, 1), V3(0, 0, 0), "barrier"));
    // Ramps east of the lane: a small kicker, a long jump ramp and a side-on ramp.
    nodes.push_back(Ramp("RampSmall", 40, -60, 6, 6, 0.8f, 0));
    nodes.push_back(Ramp("RampJump", 40, 20, 7, 14, 2.2f, 0));
    nodes.push_back(Ramp("RampSide", 120, -120, 8, 10, 1.4f, 90));
    // The bridge: a triangle-mesh collider west of the lane.
    out.WriteJson("meshes/bridge.json", BridgeMesh(), true);
    json bridge =
        Node("Bridge", V3(-60, 0, 0),
             json::array({Comp("FStaticMeshCollider", {{"mesh", "bridge"}, {"material", "concrete"}}),
                          Comp("MeshFilter", {{"mesh", "bridge"}}),
                          Comp("MeshRenderer", {{"materials", {"concrete"}}})}));
    nodes.push_back(bridge);
    return {{"nodes", nodes}};
}

} // namespace

float HeightField::Sample(float u, float v) const {
    const float x = std::clamp(u, 0.0f, 1.0f) * (resolution - 1),
                y = std::clamp(v, 0.0f, 1.0f) * (resolution - 1);
    const int i = std::min(static_cast<int>(x), resolution - 2),
              j = std::min(static_cast<int>(y), resolution - 2);
    const float fx = x - i, fy = y - j;
    const auto at = [&](int c, int r) { return heights[static_cast<std::size_t>(r) * resolution + c]; };
    return (at(i, j) * (1 - fx) + at(i + 1, j) * fx) * (1 - fy) +
           (at(i, j + 1) * (1 - fx) + at(i + 1, j + 1) * fx) * fy;
}

namespace {

// Hill track geometry, terrain-local metres (corner at 0, 0).
constexpr float kHillSize = 800.0f, kHillHeight = 50.0f, kRoadHalf = 5.0f;

/// Road centre line: a wobbly loop around the terrain centre, n points.
std::vector<std::array<float, 2>> RoadLine(int n) {
    std::vector<std::array<float, 2>> line;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        const double r = 255 + 40 * std::sin(3 * t) + 18 * std::cos(5 * t + 0.4);
        line.push_back(
            {static_cast<float>(400 + r * std::cos(t)), static_cast<float>(400 + r * std::sin(t))});
    }
    return line;
}

float RawHill(float x, float z) {
    // Long rolling swells plus a few broad hills; the field stays in about [0.1, 0.8].
    float h = 0.4f;
    h += 0.10f * static_cast<float>(std::sin(x / 95.0 + 0.3) * std::cos(z / 120.0 - 0.5));
    h += 0.06f * static_cast<float>(std::sin((x + 0.6 * z) / 70.0));
    const float hills[4][4] = {
        {200, 220, 90, 0.18f}, {590, 260, 110, -0.12f}, {420, 620, 80, 0.2f}, {650, 650, 70, 0.1f}};
    for (const auto& hl : hills) {
        const float dx = x - hl[0], dz = z - hl[1];
        h += hl[3] * std::exp(-(dx * dx + dz * dz) / (2 * hl[2] * hl[2]));
    }
    h += 0.02f * (ValueNoise(x / 25.0f, z / 25.0f, 17u) - 0.5f);
    return h;
}

struct RoadQuery {
    float distance; ///< to the centre line, m
    int nearest;    ///< index of the nearest centre-line point
};

RoadQuery NearestRoad(const std::vector<std::array<float, 2>>& line, float x, float z) {
    RoadQuery q{1e9f, 0};
    for (std::size_t i = 0; i < line.size(); ++i) {
        const float dx = x - line[i][0], dz = z - line[i][1];
        const float d = dx * dx + dz * dz;
        if (d < q.distance) {
            q.distance = d;
            q.nearest = static_cast<int>(i);
        }
    }
    q.distance = std::sqrt(q.distance);
    return q;
}

/// The road's height along its centre line: the raw terrain smoothed over about 120 m, so its
/// grade stays gentle.
std::vector<float> RoadHeights(const std::vector<std::array<float, 2>>& line) {
    const int n = static_cast<int>(line.size());
    std::vector<float> raw(n), smooth(n);
    for (int i = 0; i < n; ++i)
        raw[i] = RawHill(line[i][0], line[i][1]);
    const int window = 40;
    for (int i = 0; i < n; ++i) {
        float s = 0;
        for (int k = -window; k <= window; ++k)
            s += raw[((i + k) % n + n) % n];
        smooth[i] = s / (2 * window + 1);
    }
    return smooth;
}

} // namespace

HeightField HillHeights(int resolution) {
    const std::vector<std::array<float, 2>> line = RoadLine(720);
    const std::vector<float> road = RoadHeights(line);
    HeightField f{resolution, std::vector<float>(static_cast<std::size_t>(resolution) * resolution)};
    for (int r = 0; r < resolution; ++r)
        for (int c = 0; c < resolution; ++c) {
            const float x = kHillSize * c / (resolution - 1), z = kHillSize * r / (resolution - 1);
            const RoadQuery q = NearestRoad(line, x, z);
            // Level road bed, blended into the hills over a 14 m shoulder.
            const float w = 1 - Smoothstep(kRoadHalf + 2, kRoadHalf + 16, q.distance);
            float h = RawHill(x, z) * (1 - w) + road[q.nearest] * w;
            // The edges rise a little so nothing drives off the map by accident.
            const float edge = std::min(std::min(x, kHillSize - x), std::min(z, kHillSize - z));
            h += 0.25f * (1 - Smoothstep(0, 40, edge));
            f.heights[static_cast<std::size_t>(r) * resolution + c] = std::clamp(h, 0.0f, 1.0f);
        }
    return f;
}

std::vector<std::uint8_t> EncodeRaw16(const HeightField& field) {
    std::vector<std::uint8_t> out;
    out.reserve(field.heights.size() * 2);
    for (float h : field.heights) {
        const auto q = static_cast<std::uint16_t>(std::lround(std::clamp(h, 0.0f, 1.0f) * 65535.0f));
        out.push_back(static_cast<std::uint8_t>(q & 0xFF));
        out.push_back(static_cast<std::uint8_t>(q >> 8));
    }
    return out;
}

namespace {

json Hills(ContentWriter& out) {
    const int res = 257, mapSize = 256;
    const HeightField field = HillHeights(res);
    const std::vector<std::uint8_t> raw = EncodeRaw16(field);
    out.WriteBytes("streaming/Terrains/hills.raw", raw.data(), raw.size());

    // Layers: 0 asphalt on the road, 1 grass, 2 dirt on the verges, on steep ground and in patches.
    const std::vector<std::array<float, 2>> line = RoadLine(720);
    std::vector<std::vector<float>> layers(3, std::vector<float>(mapSize * mapSize));
    for (int r = 0; r < mapSize; ++r)
        for (int c = 0; c < mapSize; ++c) {
            const float u = (c + 0.5f) / mapSize, v = (r + 0.5f) / mapSize;
            const float x = u * kHillSize, z = v * kHillSize;
            const float d = NearestRoad(line, x, z).distance;
            const float asphalt = 1 - Smoothstep(kRoadHalf - 0.5f, kRoadHalf + 0.5f, d);
            const float step = 1.0f / (res - 1);
            const float gx = (field.Sample(u + step, v) - field.Sample(u - step, v)) * kHillHeight /
                             (2 * step * kHillSize);
            const float gz = (field.Sample(u, v + step) - field.Sample(u, v - step)) * kHillHeight /
                             (2 * step * kHillSize);
            const float slope = std::sqrt(gx * gx + gz * gz);
            float dirt = std::max({1 - Smoothstep(kRoadHalf + 1.5f, kRoadHalf + 3.5f, d),
                                   Smoothstep(0.25f, 0.4f, slope),
                                   Smoothstep(0.62f, 0.72f, ValueNoise(x / 40.0f, z / 40.0f, 99u))});
            dirt *= 1 - asphalt;
            layers[0][r * mapSize + c] = asphalt;
            layers[1][r * mapSize + c] = (1 - asphalt) * (1 - dirt);
            layers[2][r * mapSize + c] = dirt;
        }
    out.WriteJson("terrains/hills.json",
                  TerrainAsset(kHillSize, kHillHeight, kHillSize, res, "hills", mapSize, mapSize, layers,
                               json::array({{{"texture", "asphalt"}, {"tileSize", {8, 8}}},
                                            {{"texture", "grass"}, {"tileSize", {6, 6}}},
                                            {{"texture", "dirt"}, {"tileSize", {7, 7}}}})),
                  true);

    // Spawn on the road at its first centre-line point, facing along it.
    const auto& p0 = line[0];
    const auto& p1 = line[3];
    const float yaw = static_cast<float>(std::atan2(p1[0] - p0[0], p1[1] - p0[1]) * 180 / kPi);
    // The road climbs here, so the car is pitched with it and lowered until its highest tyre
    // touches: all four stand on the road (the shipped cars' track and wheelbase).
    const float halfTrack = 0.79f, halfBase = 1.333f;
    const double yawRad = yaw * kPi / 180;
    const auto groundAt = [&](float across, float along) {
        const double x = p0[0] + across * std::cos(yawRad) + along * std::sin(yawRad);
        const double z = p0[1] - across * std::sin(yawRad) + along * std::cos(yawRad);
        return field.Sample(static_cast<float>(x / kHillSize), static_cast<float>(z / kHillSize)) *
               kHillHeight;
    };
    const float front = 0.5f * (groundAt(-halfTrack, halfBase) + groundAt(halfTrack, halfBase));
    const float rear = 0.5f * (groundAt(-halfTrack, -halfBase) + groundAt(halfTrack, -halfBase));
    const float rise = (front - rear) / (2 * halfBase); // along the nose, per metre
    float sy = -1e9f;
    for (float across : {-halfTrack, halfTrack})
        for (float along : {-halfBase, halfBase})
            sy = std::max(sy, groundAt(across, along) - along * rise);
    const float pitch = static_cast<float>(-std::atan(rise) * 180 / kPi); // positive pitches the nose down
    json materials = json::array({Asphalt(), Grass(), Dirt()});
    json nodes = CommonNodes("hills", materials, p0[0] - 400, sy, p0[1] - 400, yaw, pitch);
    nodes.push_back(TerrainNode("hills", -400, -400, {0, 1, 2}, res));
    // Traffic: the road's centre line in world coordinates, and cars spread round the loop ahead
    // of the player, each at its own cruise speed, all driving the player's way. They are
    // authored inactive; the route wakes as many as the traffic setting asks for.
    json route = json::array();
    for (std::size_t i = 0; i < line.size(); i += 3)
        route.push_back({line[i][0] - 400, line[i][1] - 400});
    const struct {
        const char* prefab;
        float kmh;
        float r, g, b;
    } traffic[] = {{"car_hatch", 45, 0.95f, 0.75f, 0.1f}, {"car_rally", 55, 0.1f, 0.35f, 0.85f},
                   {"car_hatch", 50, 0.9f, 0.9f, 0.92f},  {"car_rally", 40, 0.15f, 0.55f, 0.25f},
                   {"car_hatch", 60, 0.2f, 0.2f, 0.22f},  {"car_rally", 48, 0.85f, 0.12f, 0.1f},
                   {"car_hatch", 42, 0.35f, 0.6f, 0.9f},  {"car_rally", 52, 0.95f, 0.5f, 0.15f}};
    json trafficCars = json::array();
    const std::size_t spacing = line.size() / (std::size(traffic) + 1);
    for (std::size_t i = 0; i < std::size(traffic); ++i) {
        const auto& a = line[(i + 1) * spacing];
        const auto& b = line[(i + 1) * spacing + 3];
        const float carYaw = static_cast<float>(std::atan2(b[0] - a[0], b[1] - a[1]) * 180 / kPi);
        const float y = field.Sample(a[0] / kHillSize, a[1] / kHillSize) * kHillHeight + 0.1f;
        const std::string name = "TrafficCar" + std::to_string(i);
        const auto& t = traffic[i];
        json car = DrivenCar(name, t.prefab, a[0] - 400, y, a[1] - 400, carYaw, Rgba(t.r, t.g, t.b, 1),
                             {{"cruiseSpeed", t.kmh}});
        car["active"] = false;
        nodes.push_back(car);
        trafficCars.push_back(name);
    }
    nodes.push_back(Node("TrafficRoute", V3(0, 0, 0),
                         json::array({Comp("TrafficRoute", {{"points", route}, {"cars", trafficCars}})})));
    // Walls along the terrain's border, taller than any hill: beyond it the ground is the plane at
    // y = 0, so a car that crossed the rim would fall down a cliff and then meet the terrain's
    // side as a wall of ground that throws it into the sky.
    const float half = 0.5f * kHillSize - 0.5f, wallHeight = kHillHeight + 15.0f;
    const float wallY = 0.5f * wallHeight - 5.0f;
    nodes.push_back(
        Box("WallNorth", V3(0, wallY, half), V3(kHillSize, wallHeight, 1), V3(0, 0, 0), "concrete"));
    nodes.push_back(
        Box("WallSouth", V3(0, wallY, -half), V3(kHillSize, wallHeight, 1), V3(0, 0, 0), "concrete"));
    nodes.push_back(
        Box("WallEast", V3(half, wallY, 0), V3(1, wallHeight, kHillSize), V3(0, 0, 0), "concrete"));
    nodes.push_back(
        Box("WallWest", V3(-half, wallY, 0), V3(1, wallHeight, kHillSize), V3(0, 0, 0), "concrete"));
    return {{"nodes", nodes}};
}

json CrashYard(ContentWriter& out) {
    const int res = 65, mapSize = 64;
    HeightField flat{res, std::vector<float>(static_cast<std::size_t>(res) * res, 0.0f)};
    const std::vector<std::uint8_t> raw = EncodeRaw16(flat);
    out.WriteBytes("streaming/Terrains/crash_yard.raw", raw.data(), raw.size());
    std::vector<std::vector<float>> layers(2, std::vector<float>(mapSize * mapSize));
    for (int r = 0; r < mapSize; ++r)
        for (int c = 0; c < mapSize; ++c) {
            const float x = -150 + 300.0f * (c + 0.5f) / mapSize, z = -150 + 300.0f * (r + 0.5f) / mapSize;
            const float dirt = Smoothstep(0.55f, 0.7f, ValueNoise(x / 20.0f, z / 20.0f, 5u));
            layers[0][r * mapSize + c] = 1 - dirt;
            layers[1][r * mapSize + c] = dirt;
        }
    out.WriteJson("terrains/crash_yard.json",
                  TerrainAsset(300, 10, 300, res, "crash_yard", mapSize, mapSize, layers,
                               json::array({{{"texture", "concrete"}, {"tileSize", {6, 6}}},
                                            {{"texture", "dirt"}, {"tileSize", {7, 7}}}})),
                  true);

    json materials = json::array({Concrete(), Dirt()});
    json nodes = CommonNodes("crash_yard", materials, 0.0f, 0.0f, -55.0f, 0.0f);
    nodes.push_back(TerrainNode("crash_yard", -150, -150, {0, 1}, res));
    const float half = 70;
    nodes.push_back(Box("WallNorth", V3(0, 1.5f, half), V3(2 * half, 3, 1), V3(0, 0, 0), "concrete"));
    nodes.push_back(Box("WallSouth", V3(0, 1.5f, -half), V3(2 * half, 3, 1), V3(0, 0, 0), "concrete"));
    nodes.push_back(Box("WallEast", V3(half, 1.5f, 0), V3(1, 3, 2 * half), V3(0, 0, 0), "concrete"));
    nodes.push_back(Box("WallWest", V3(-half, 1.5f, 0), V3(1, 3, 2 * half), V3(0, 0, 0), "concrete"));
    // The crash wall at the end of the start straight.
    nodes.push_back(Box("CrashWall", V3(0, 1.25f, 30), V3(14, 2.5f, 1.2f), V3(0, 0, 0), "barrier"));
    // Concrete blocks on a jittered grid, clear of the start straight (|x| < 8).
    int block = 0;
    for (int gz = -2; gz <= 2; ++gz)
        for (int gx = -3; gx <= 3; ++gx) {
            float x = gx * 18.0f + 6 * (Hash(gx, gz, 11u) - 0.5f),
                  z = gz * 18.0f + 6 * (Hash(gx, gz, 12u) - 0.5f);
            if (std::fabs(x) < 10 && z < 34)
                continue;
            const float yaw = 90 * Hash(gx, gz, 13u);
            nodes.push_back(Box("Block" + std::to_string(block++), V3(x, 0.5f, z), V3(2, 1, 1), V3(0, yaw, 0),
                                "concrete"));
        }
    // Parked cars to drive into: one across the start straight, a row beside it, and one by the
    // pillars; both car models in a few colours.
    const struct {
        const char* prefab;
        float x, z, yaw;
        float r, g, b;
    } parked[] = {{"car_hatch", 0, -20, 90, 0.95f, 0.75f, 0.1f},
                  {"car_rally", 10.5f, -40, 0, 0.1f, 0.35f, 0.85f},
                  {"car_hatch", 10.5f, -31, 0, 0.9f, 0.9f, 0.92f},
                  {"car_rally", 10.5f, -22, 0, 0.15f, 0.55f, 0.25f},
                  {"car_hatch", -27, 44, 0, 0.85f, 0.12f, 0.1f}};
    int parkedIndex = 0;
    for (const auto& p : parked)
        nodes.push_back(DrivenCar("ParkedCar" + std::to_string(parkedIndex++), p.prefab, p.x, 0.0f, p.z,
                                  p.yaw, Rgba(p.r, p.g, p.b, 1), {{"cruiseSpeed", 0.0f}}));
    // Pillars to wrap the car around, and a kicker ramp into the blocks.
    for (int i = 0; i < 4; ++i)
        nodes.push_back(Box("Pillar" + std::to_string(i), V3(-40.0f + 26.0f * i, 2, 50), V3(0.8f, 4, 0.8f),
                            V3(0, 0, 0), "barrier"));
    nodes.push_back(Ramp("Kicker", 30, -40, 6, 8, 1.2f, 0));
    return {{"nodes", nodes}};
}

} // namespace

std::vector<std::string> GenerateTracks(const std::filesystem::path& assetsRoot) {
    ContentWriter out(assetsRoot);
    const struct {
        const char* name;
        int r, g, b, amp;
        std::uint32_t seed;
        bool streaks;
    } textures[] = {{"asphalt", 72, 72, 76, 18, 1u, false},
                    {"grass", 70, 120, 50, 22, 2u, false},
                    {"dirt", 120, 92, 62, 24, 3u, false},
                    {"concrete", 150, 150, 145, 14, 4u, true}};
    for (const auto& t : textures) {
        const std::vector<std::uint8_t> png = NoiseTexture(t.r, t.g, t.b, t.amp, t.seed, t.streaks);
        out.WriteBytes(std::string("textures/") + t.name + ".png", png.data(), png.size());
    }
    out.WriteJson("meshes/box.json", BoxMesh(), true);
    out.WriteJson("materials/concrete.json", RenderMaterial(0.75f, 0.75f, 0.72f, "concrete"));
    out.WriteJson("materials/ramp.json", RenderMaterial(0.9f, 0.75f, 0.2f));
    out.WriteJson("materials/barrier.json", RenderMaterial(0.85f, 0.2f, 0.15f));

    out.WriteJson("scenes/proving_ground.json", ProvingGround(out));
    out.WriteJson("scenes/hills.json", Hills(out));
    out.WriteJson("scenes/crash_yard.json", CrashYard(out));
    out.WriteJson(
        "tracks.json",
        {{"tracks", json::array({{{"mapId", 1}, {"scene", "proving_ground"}, {"name", "Proving Ground"}},
                                 {{"mapId", 2}, {"scene", "hills"}, {"name", "Hills"}},
                                 {{"mapId", 3}, {"scene", "crash_yard"}, {"name", "Crash Yard"}}})}});
    return out.written();
}

} // namespace NorvikContent
