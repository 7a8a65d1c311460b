#include "CarMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace NorvikContent {
namespace {

using nlohmann::json;

constexpr float kPi = std::numbers::pi_v<float>;

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
float Clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

/// Collects triangles into sub-meshes. A vertex is shared by every triangle of the same smoothing
/// group that touches its position, so normals are smooth inside a group and creased between
/// groups. Normals are left to the host (it recalculates them from shared vertices), so the
/// showroom model and the deformed car shade alike.
class MeshOut {
public:
    explicit MeshOut(int slots) : _sub(static_cast<std::size_t>(slots)) {}

    int NewGroup() { return _groups++; }

    std::uint32_t Vertex(Vec3 p, int group, std::array<float, 4> colour = {1, 1, 1, 1}) {
        const auto key = std::make_tuple(group, p.x, p.y, p.z);
        if (auto it = _index.find(key); it != _index.end())
            return it->second;
        const auto i = static_cast<std::uint32_t>(_pos.size());
        _pos.push_back(p);
        _colour.push_back(colour);
        // The group in the uv keeps creases should the meshes ever be merged by position and uv.
        _uv.push_back({static_cast<float>(group), 0.0f});
        _index.emplace(key, i);
        return i;
    }

    /// Drops triangles with two corners on one point (collapsed parts of a cross-section).
    void Tri(int slot, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto same = [&](std::uint32_t i, std::uint32_t j) {
            const Vec3 p = _pos[i], q = _pos[j];
            return std::fabs(p.x - q.x) < 1e-6f && std::fabs(p.y - q.y) < 1e-6f &&
                   std::fabs(p.z - q.z) < 1e-6f;
        };
        if (same(a, b) || same(b, c) || same(a, c))
            return;
        _sub[static_cast<std::size_t>(slot)].insert(_sub[static_cast<std::size_t>(slot)].end(), {a, b, c});
    }
    /// a, b, c, d counter-clockwise seen from outside.
    void Quad(int slot, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(slot, a, b, c);
        Tri(slot, a, c, d);
    }

    /// A box with flat faces.
    void Box(int slot, Vec3 centre, Vec3 half) {
        const float c[3] = {centre.x, centre.y, centre.z}, h[3] = {half.x, half.y, half.z};
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {1.0f, -1.0f}) {
                // (u, v) with u × v along the face's outward normal.
                const int u = sign > 0 ? (axis + 1) % 3 : (axis + 2) % 3;
                const int v = sign > 0 ? (axis + 2) % 3 : (axis + 1) % 3;
                const int group = NewGroup();
                std::uint32_t q[4];
                const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
                for (int k = 0; k < 4; ++k) {
                    float p[3];
                    p[axis] = c[axis] + sign * h[axis];
                    p[u] = c[u] + su[k] * h[u];
                    p[v] = c[v] + sv[k] * h[v];
                    q[k] = Vertex({p[0], p[1], p[2]}, group);
                }
                Quad(slot, q[0], q[1], q[2], q[3]);
            }
    }

    /// A round lamp facing +z: lens (slot `face`) in front, housing (slot `side`) around and behind.
    void Lamp(int face, int side, Vec3 centre, float radius, float depth, int segments = 14) {
        const int lens = NewGroup(), band = NewGroup(), back = NewGroup();
        const float zf = centre.z + 0.5f * depth, zb = centre.z - 0.5f * depth;
        const auto at = [&](int s, float z) {
            const float a = 2.0f * kPi * static_cast<float>(s % segments) / static_cast<float>(segments);
            return Vec3{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), z};
        };
        const std::uint32_t cf = Vertex({centre.x, centre.y, zf}, lens);
        const std::uint32_t cb = Vertex({centre.x, centre.y, zb}, back);
        for (int s = 0; s < segments; ++s) {
            Tri(face, cf, Vertex(at(s, zf), lens), Vertex(at(s + 1, zf), lens));
            Tri(side, cb, Vertex(at(s + 1, zb), back), Vertex(at(s, zb), back));
            Quad(side, Vertex(at(s, zb), band), Vertex(at(s + 1, zb), band), Vertex(at(s + 1, zf), band),
                 Vertex(at(s, zf), band));
        }
    }

    json ToJson(bool withColours) const {
        json vertices = json::array(), uv = json::array(), colours = json::array(), subs = json::array();
        // Hundredths of a millimetre are plenty, and the files stay a third of the size.
        const auto round = [](float v) { return std::round(static_cast<double>(v) * 1e5) / 1e5; };
        for (std::size_t i = 0; i < _pos.size(); ++i) {
            vertices.push_back({round(_pos[i].x), round(_pos[i].y), round(_pos[i].z)});
            uv.push_back({_uv[i][0], _uv[i][1]});
            colours.push_back(_colour[i]);
        }
        for (const auto& s : _sub)
            subs.push_back(s);
        json out = {{"vertices", vertices}, {"uv", uv}, {"submeshes", subs}};
        if (withColours)
            out["colors"] = colours;
        return out;
    }

private:
    std::vector<Vec3> _pos;
    std::vector<std::array<float, 2>> _uv;
    std::vector<std::array<float, 4>> _colour;
    std::vector<std::vector<std::uint32_t>> _sub;
    std::map<std::tuple<int, float, float, float>, std::uint32_t> _index;
    int _groups = 0;
};

/// Where the tyres are, for the arches.
struct WheelSpots {
    std::vector<float> axleZ; ///< m
    float centreY = 0.32f;    ///< hub height at rest, m
    float innerX = 0.65f;     ///< inner face of the tyre, m
};

/// The body's cross-section at one station along the car: the right half, from the middle of the
/// underside round the side and over the top to the middle of the roof (counter-clockwise seen
/// from the nose). The left half is its mirror image.
class Section {
public:
    static constexpr int kPoints = 11;

    Section(const CarLook& look, const WheelSpots& wheels) : _l(look), _w(wheels) {}

    /// Height of the lower body's top (bonnet, belt, boot), m.
    float Deck(float z) const {
        if (z >= _l.windscreenBaseZ) {
            const float t = Clamp01((z - _l.windscreenBaseZ) / (_l.noseZ - _l.windscreenBaseZ));
            return Lerp(_l.beltY, _l.noseTopY, std::pow(t, 1.6f)); // a bonnet that curves down
        }
        if (z <= _l.rearWindowBaseZ) {
            const float t = Clamp01((_l.rearWindowBaseZ - z) / (_l.rearWindowBaseZ - _l.tailZ));
            return Lerp(_l.beltY, _l.tailTopY, t);
        }
        return _l.beltY;
    }
    /// Height of the cabin's top: the deck outside the cabin, rising along the windscreen and the
    /// rear window to a slightly bowed roof, m.
    float Cabin(float z) const {
        const float deck = Deck(z);
        if (z >= _l.windscreenBaseZ || z <= _l.rearWindowBaseZ)
            return deck;
        const float mid = 0.5f * (_l.roofFrontZ + _l.roofRearZ), half = 0.5f * (_l.roofFrontZ - _l.roofRearZ);
        const auto roof = [&](float zz) {
            const float u = (zz - mid) / half;
            return _l.roofY - 0.03f * u * u;
        };
        if (z > _l.roofFrontZ)
            return Lerp(roof(_l.roofFrontZ), deck,
                        (z - _l.roofFrontZ) / (_l.windscreenBaseZ - _l.roofFrontZ));
        if (z < _l.roofRearZ)
            return Lerp(roof(_l.roofRearZ), deck, (_l.roofRearZ - z) / (_l.roofRearZ - _l.rearWindowBaseZ));
        return roof(z);
    }
    /// How far the cabin stands above the deck, [0, 1] of the full roof.
    float CabinShare(float z) const { return Clamp01((Cabin(z) - Deck(z)) / (_l.roofY - _l.beltY)); }

    std::array<Vec3, kPoints> Points(float z) const {
        // Plan view: corners rounded off at both ends, flares over the wheels.
        float w = _l.halfWidth;
        const float round = 0.4f;
        w -= 0.12f * std::pow(Clamp01(1.0f - (_l.noseZ - z) / round), 2.0f);
        w -= 0.1f * std::pow(Clamp01(1.0f - (z - _l.tailZ) / round), 2.0f);
        float arch = 0.0f;
        for (float az : _w.axleZ) {
            const float t = std::fabs(z - az) / (_l.archRadius + 0.18f);
            if (t < 1.0f)
                w += _l.archFlare * (1 - t * t) * (1 - t * t);
            const float dz = z - az;
            if (std::fabs(dz) < _l.archRadius)
                arch = std::max(arch, _w.centreY + std::sqrt(_l.archRadius * _l.archRadius - dz * dz));
        }
        // The underside lifts towards the ends, under the bumpers.
        const float endLift =
            std::max(Clamp01(1.0f - (_l.noseZ - z) / 0.35f), Clamp01(1.0f - (z - _l.tailZ) / 0.3f));
        const float bottom = _l.sillY + 0.08f * endLift;
        const float deck = Deck(z), cabin = Cabin(z), share = CabinShare(z);
        const float shoulderDrop = 0.07f, sillRound = 0.06f;
        const float archTop = std::clamp(arch, bottom, deck - shoulderDrop - sillRound - 0.03f);
        const float wellX = _w.innerX - 0.04f;
        const float glassX = _l.halfWidth - 0.14f;
        const float roofX = Lerp(glassX, _l.roofHalfWidth, share);
        const float crown = 0.04f * share;
        const float stripeX = 0.2f;
        const float stripeY = cabin + crown * (1.0f - (stripeX / roofX) * (stripeX / roofX));
        return {Vec3{0, bottom, z},          {wellX, bottom, z},          {wellX, archTop, z},
                {w - sillRound, archTop, z}, {w, archTop + sillRound, z}, {w, deck - shoulderDrop, z},
                {w - 0.05f, deck, z},        {glassX, deck, z},           {roofX, cabin, z},
                {stripeX, stripeY, z},       {0, cabin + crown, z}};
    }

    /// Half-width of the body's side at z, m (for the parts on the ends).
    float EndWidth(float z) const { return Points(z)[5].x; }

private:
    const CarLook& _l;
    const WheelSpots& _w;
};

/// Stations along the car where cross-sections are taken: dense round the arches and where the
/// profile bends. Each comes with whether normals crease across it.
std::vector<std::pair<float, bool>> Stations(const CarLook& l, const WheelSpots& w) {
    std::vector<std::pair<float, bool>> s;
    const auto add = [&](float z, bool crease) { s.push_back({z, crease}); };
    add(l.tailZ, true);
    add(l.tailZ + 0.08f, false);
    add(l.tailZ + 0.22f, false);
    add(l.noseZ, true);
    add(l.noseZ - 0.08f, false);
    add(l.noseZ - 0.22f, false);
    for (float z : {l.windscreenBaseZ, l.roofFrontZ, l.roofRearZ, l.rearWindowBaseZ})
        add(z, true);
    const auto fill = [&](float a, float b, int n) {
        for (int i = 1; i < n; ++i)
            add(Lerp(a, b, static_cast<float>(i) / static_cast<float>(n)), false);
    };
    fill(l.roofRearZ, l.roofFrontZ, 6);
    fill(l.roofFrontZ, l.windscreenBaseZ, 2);
    fill(l.rearWindowBaseZ, l.roofRearZ, 2);
    fill(l.windscreenBaseZ, l.noseZ - 0.22f, 4);
    fill(l.tailZ + 0.22f, l.rearWindowBaseZ, 2);
    for (float az : w.axleZ) {
        for (int i = 0; i <= 12; ++i)
            add(az + l.archRadius * std::cos(kPi * static_cast<float>(i) / 12.0f), false);
        add(az + l.archRadius + 0.18f, false);
        add(az - l.archRadius - 0.18f, false);
    }
    std::sort(s.begin(), s.end());
    // Stations closer than 2 cm become one (a crease wins).
    std::vector<std::pair<float, bool>> out;
    for (const auto& st : s) {
        if (st.first < l.tailZ || st.first > l.noseZ)
            continue;
        if (!out.empty() && st.first - out.back().first < 0.02f) {
            if (st.second)
                out.back() = st;
            continue;
        }
        out.push_back(st);
    }
    return out;
}

} // namespace

CarLook ReadCarLook(const json& j) {
    CarLook l;
    const auto num = [&](const char* key, float& out) {
        if (j.contains(key))
            out = j.at(key).get<float>();
    };
    num("noseZ", l.noseZ);
    num("tailZ", l.tailZ);
    num("halfWidth", l.halfWidth);
    num("sillY", l.sillY);
    num("beltY", l.beltY);
    num("noseTopY", l.noseTopY);
    num("tailTopY", l.tailTopY);
    num("windscreenBaseZ", l.windscreenBaseZ);
    num("roofFrontZ", l.roofFrontZ);
    num("roofRearZ", l.roofRearZ);
    num("rearWindowBaseZ", l.rearWindowBaseZ);
    num("roofY", l.roofY);
    num("roofHalfWidth", l.roofHalfWidth);
    num("archRadius", l.archRadius);
    num("archFlare", l.archFlare);
    num("spoiler", l.spoiler);
    l.spotLights = j.value("spotLights", l.spotLights);
    l.stripes = j.value("stripes", l.stripes);
    l.mudFlaps = j.value("mudFlaps", l.mudFlaps);
    l.spokes = j.value("spokes", l.spokes);
    l.accent = j.value("accent", l.accent);
    l.rim = j.value("rim", l.rim);
    if (!(l.tailZ < l.rearWindowBaseZ && l.rearWindowBaseZ < l.roofRearZ && l.roofRearZ < l.roofFrontZ &&
          l.roofFrontZ < l.windscreenBaseZ && l.windscreenBaseZ < l.noseZ))
        throw std::runtime_error("car look: expected tailZ < rearWindowBaseZ < roofRearZ < roofFrontZ < "
                                 "windscreenBaseZ < noseZ");
    if (l.spokes < 3)
        throw std::runtime_error("car look: a rim needs at least 3 spokes");
    return l;
}

json BodyMesh(const CarLook& look, const CarSkeleton& car) {
    WheelSpots spots;
    for (const WheelLayout& w : car.wheels) {
        if (w.left)
            continue;
        spots.axleZ.push_back(w.centre.z);
        spots.centreY = w.centre.y;
        spots.innerX = std::min(car.Position(w.hubA).x, car.Position(w.hubB).x) - 0.03f;
    }
    const Section section(look, spots);
    const auto stations = Stations(look, spots);
    MeshOut out(kBodySlots);

    // Smoothing group of each segment of the half section (segment i joins points i and i + 1):
    // underside, arch wall, arch top, sill and side, shoulder and deck edge, cabin side, roof.
    constexpr int kSegments = Section::kPoints - 1;
    constexpr int segGroup[kSegments] = {0, 1, 2, 3, 3, 4, 4, 5, 6, 6};
    const float bPillarZ = Lerp(look.roofFrontZ, look.roofRearZ, 0.45f);
    const auto slotOf = [&](int seg, float z) {
        const float share = section.CabinShare(z);
        const bool windscreen = z > look.roofFrontZ && z < look.windscreenBaseZ;
        const bool rearWindow = z < look.roofRearZ && z > look.rearWindowBaseZ;
        switch (seg) {
        case 0:
        case 1:
        case 2:
            return int{kTrim};
        case 7: // cabin side: side windows with a B-pillar; A- and C-pillars in the ramps
            if (share > 0.05f && !windscreen && !rearWindow && std::fabs(z - bPillarZ) > 0.05f)
                return int{kGlass};
            return int{kPaint};
        case 8:
        case 9:
            if (windscreen || rearWindow)
                return int{kGlass};
            return seg == 9 && look.stripes ? int{kAccent} : int{kPaint};
        default:
            return int{kPaint};
        }
    };

    // Ring positions: right half 0..10, then the left half's mirror back from 9 to 1.
    constexpr int kRing = 2 * kSegments;
    const auto ringPoint = [&](const std::array<Vec3, Section::kPoints>& p, int r) {
        if (r <= kSegments)
            return p[static_cast<std::size_t>(r)];
        const Vec3 q = p[static_cast<std::size_t>(kRing - r)];
        return Vec3{-q.x, q.y, q.z};
    };
    const auto segOf = [&](int r) { return r < kSegments ? r : kRing - 1 - r; }; // ring edge r → r+1

    int zGroup = 0;
    for (std::size_t k = 0; k + 1 < stations.size(); ++k) {
        if (k > 0 && stations[k].second)
            ++zGroup;
        const float z0 = stations[k].first, z1 = stations[k + 1].first, zm = 0.5f * (z0 + z1);
        const auto p0 = section.Points(z0), p1 = section.Points(z1);
        for (int r = 0; r < kRing; ++r) {
            const int seg = segOf(r);
            const int group = 1000 + zGroup * 16 + segGroup[seg];
            const std::uint32_t a = out.Vertex(ringPoint(p0, r), group);
            const std::uint32_t b = out.Vertex(ringPoint(p0, (r + 1) % kRing), group);
            const std::uint32_t c = out.Vertex(ringPoint(p1, (r + 1) % kRing), group);
            const std::uint32_t d = out.Vertex(ringPoint(p1, r), group);
            out.Quad(slotOf(seg, zm), a, b, c, d);
        }
    }
    // Flat end faces, fanned from their middle.
    for (const bool nose : {true, false}) {
        const float z = nose ? look.noseZ : look.tailZ;
        const auto p = section.Points(z);
        const int group = out.NewGroup();
        const std::uint32_t centre = out.Vertex({0, 0.5f * (p[0].y + p[6].y), z}, group);
        for (int r = 0; r < kRing; ++r) {
            const std::uint32_t a = out.Vertex(ringPoint(p, r), group);
            const std::uint32_t b = out.Vertex(ringPoint(p, (r + 1) % kRing), group);
            if (nose)
                out.Tri(kPaint, centre, a, b);
            else
                out.Tri(kPaint, centre, b, a);
        }
    }

    // Bumpers, lights, grille and plates on the end faces.
    const float noseW = section.EndWidth(look.noseZ), tailW = section.EndWidth(look.tailZ);
    const float bumperY = look.sillY + 0.16f;
    out.Box(kTrim, {0, bumperY, look.noseZ + 0.02f}, {noseW + 0.02f, 0.09f, 0.09f});
    out.Box(kTrim, {0, bumperY, look.tailZ - 0.02f}, {tailW + 0.02f, 0.09f, 0.09f});
    out.Box(kPlate, {0, bumperY, look.noseZ + 0.115f}, {0.22f, 0.05f, 0.01f});
    out.Box(kPlate, {0, bumperY, look.tailZ - 0.115f}, {0.22f, 0.05f, 0.01f});
    const float lightY = 0.5f * (bumperY + 0.09f + look.noseTopY) + 0.02f;
    for (float side : {-1.0f, 1.0f}) {
        out.Box(kHeadlight, {side * (noseW - 0.2f), lightY, look.noseZ + 0.012f}, {0.14f, 0.055f, 0.02f});
        out.Box(kTaillight, {side * (tailW - 0.19f), look.tailTopY - 0.14f, look.tailZ - 0.012f},
                {0.15f, 0.08f, 0.02f});
        // Door mirrors just behind the windscreen's base.
        out.Box(kPaint, {side * (look.halfWidth + 0.05f), look.beltY + 0.08f, look.windscreenBaseZ - 0.2f},
                {0.07f, 0.05f, 0.04f});
    }
    out.Box(kTrim, {0, lightY - 0.02f, look.noseZ + 0.01f}, {noseW - 0.4f, 0.05f, 0.015f}); // grille

    if (look.spoiler > 0) {
        const float z = look.tailZ + 0.16f, top = section.Deck(z) + look.spoiler;
        out.Box(kTrim, {0, top, z}, {tailW - 0.02f, 0.018f, 0.13f});
        for (float side : {-1.0f, 1.0f})
            out.Box(kTrim, {side * 0.45f, top - 0.5f * look.spoiler, z}, {0.02f, 0.5f * look.spoiler, 0.05f});
    }
    if (look.mudFlaps)
        for (float az : spots.axleZ)
            for (float side : {-1.0f, 1.0f})
                out.Box(kTrim, {side * (look.halfWidth - 0.06f), 0.27f, az - look.archRadius - 0.02f},
                        {0.12f, 0.14f, 0.008f});
    for (int i = 0; i < look.spotLights; ++i) {
        // Across the grille, between the headlamps.
        const float span = 0.2f * static_cast<float>(look.spotLights - 1);
        const float x = -0.5f * span + 0.2f * static_cast<float>(i);
        out.Lamp(kHeadlight, kTrim, {x, lightY - 0.02f, look.noseZ + 0.1f}, 0.075f, 0.08f);
    }
    return out.ToJson(false);
}

json TyreMesh(float radius, float width, int spokes) {
    constexpr int kTyre = 0, kRim = 1, kGap = 2;
    const float hx = 0.5f * width, R = radius;
    // Profile (x, r) from the outer face's centre round the tread to the inner face's centre;
    // each span gets the slot it is drawn with.
    struct P {
        float x, r;
    };
    const std::vector<P> half = {{hx - 0.05f, 0.0f},       {hx - 0.05f, 0.14f * R}, {hx - 0.035f, 0.6f * R},
                                 {hx - 0.015f, 0.66f * R}, {hx, 0.72f * R},         {hx, 0.9f * R},
                                 {hx - 0.03f, R}};
    std::vector<P> profile = half;
    for (auto it = half.rbegin(); it != half.rend(); ++it)
        profile.push_back({-it->x, it->r});
    // Span slots: hub cap, spokes/gaps, rim lip, side wall to the shoulder, shoulder, tread, and back.
    const auto spanSlot = [&](std::size_t i, int sector) {
        const std::size_t n = half.size() - 1, j = i < n ? i : 2 * n - i; // mirror index
        if (j == n)                                                       // the tread itself
            return kTyre;
        if (j == 0 || j == 2)
            return kRim;
        if (j == 1)
            return sector % 7 < 2 ? kRim : kGap;
        return kTyre;
    };
    const int segments = spokes * 7;
    MeshOut out(3);
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const int group = out.NewGroup();
        const auto at = [&](std::size_t j, int s) {
            const float a = 2.0f * kPi * static_cast<float>(s % segments) / static_cast<float>(segments);
            return Vec3{profile[j].x, profile[j].r * std::sin(a), profile[j].r * std::cos(a)};
        };
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = out.Vertex(at(i, s), group), b = out.Vertex(at(i + 1, s), group);
            const std::uint32_t c = out.Vertex(at(i + 1, s + 1), group), d = out.Vertex(at(i, s + 1), group);
            // The profile runs from +x to -x, so this order faces outwards.
            out.Quad(spanSlot(i, s), a, d, c, b);
        }
    }
    return out.ToJson(false);
}

json ShadowMesh(float halfWidth, float halfLength) {
    MeshOut out(1);
    const int group = out.NewGroup();
    constexpr int kSegments = 32;
    // Dark core, a soft band, a fully transparent rim.
    const float rings[3] = {0.0f, 0.75f, 1.15f}, alpha[3] = {0.75f, 0.55f, 0.0f};
    const auto at = [&](int ring, int s) {
        const float a = 2.0f * kPi * static_cast<float>(s % kSegments) / static_cast<float>(kSegments);
        const Vec3 p{rings[ring] * halfWidth * std::sin(a), 0.0f, rings[ring] * halfLength * std::cos(a)};
        return out.Vertex(p, group, {0, 0, 0, alpha[ring]});
    };
    for (int s = 0; s < kSegments; ++s) {
        // Wound to face up.
        out.Tri(0, at(0, 0), at(1, s), at(1, s + 1));
        out.Quad(0, at(1, s), at(2, s), at(2, s + 1), at(1, s + 1));
    }
    return out.ToJson(true);
}

} // namespace NorvikContent
