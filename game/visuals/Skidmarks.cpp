/*
 * Keeps tyre marks in a fixed ring and turns them into one mesh of quads. Callers add a mark with
 * the number of the one before it and get back the number to pass next time, which chains marks
 * into strips; -1 starts a new strip. Numbers keep growing while slots are reused, so old marks
 * vanish as new ones arrive. Adding a mark only raises a flag, and LateUpdate rebuilds the mesh at
 * most once per frame however many wheels added marks.
 */
#include "visuals/Skidmarks.h"

#include <algorithm>

namespace NorvikEngine::Visuals {

using Host::Vector3;

namespace {
constexpr float kZeroSqr = 1e-10f; ///< squared length below which a vector counts as unset
bool IsZero(Vector3 v) {
    return v.sqrMagnitude() < kZeroSqr;
}
} // namespace

void Skidmarks::Awake() {
    meshFilter = node().GetComponent<Host::MeshFilter>();
    if (!meshFilter)
        meshFilter = node().AddComponent<Host::MeshFilter>();
    mesh = std::make_shared<Host::Mesh>("Skidmarks");
    // The filter shares this mesh object, so later rebuilds reach it without assigning it again.
    meshFilter->sharedMesh = mesh;
    EnsureRing();
}

void Skidmarks::EnsureRing() {
    if (maxMarks < 1)
        maxMarks = 1;
    // Changing maxMarks at run time discards the stored marks, while the numbering carries on.
    if (static_cast<int>(skidmarks.size()) != maxMarks)
        skidmarks.assign(static_cast<std::size_t>(maxMarks), MarkSection{});
}

int Skidmarks::AddSkidMark(Vector3 pos, Vector3 normal, float intensity, float width, int lastIndex) {
    EnsureRing();
    intensity = std::min(intensity, 1.0f);
    // Zero intensity is accepted; only a negative one is refused. The returned -1 ends the strip
    // if the caller passes it back as lastIndex.
    if (intensity < 0.0f)
        return -1;
    // A position at the world origin counts as unset, and the mesh build applies the same test.
    if (IsZero(pos) || IsZero(normal))
        return -1;
    auto slotOf = [this](int mark) -> MarkSection& {
        return skidmarks[static_cast<std::size_t>(mark % maxMarks)];
    };
    // A wheel that has hardly moved extends its last mark instead of stacking new quads on it.
    if (lastIndex >= 1 && (pos - slotOf(lastIndex).pos).sqrMagnitude() < minDistance)
        return lastIndex;

    const int number = numMarks;
    // With maxMarks 4, mark 9 goes into slot 1 and replaces mark 5.
    MarkSection& mark = slotOf(number);
    mark.pos = pos + normal * groundOffset;
    mark.normal = normal;
    mark.intensity = intensity;
    mark.lastIndex = lastIndex;

    if (lastIndex != -1) {
        MarkSection& prev = slotOf(lastIndex);
        const Vector3 d = mark.pos - prev.pos;
        // Perpendicular to both the travel direction and the ground normal, so the strip lies flat
        // on a slope. A width of 0.2 puts the edges 0.1 to either side of the centre.
        const Vector3 x = Vector3::Cross(d, normal).normalized(); // across the strip
        mark.tangent = Host::Vector4(x, 1.0f);
        mark.posl = mark.pos + x * (width * 0.5f);
        mark.posr = mark.pos - x * (width * 0.5f);
        // The strip's first mark had no direction yet: it takes this one's.
        if (prev.lastIndex == -1) {
            prev.tangent = mark.tangent;
            prev.posl = prev.pos + x * (width * 0.5f);
            prev.posr = prev.pos - x * (width * 0.5f);
        }
    }
    ++numMarks;
    updated = true;
    return number;
}

void Skidmarks::LateUpdate() {
    if (updated)
        UpdateSkidmarksMesh();
}

// A negative count shows all stored marks; a count of 5 shows only marks numbered 0 to 4. The mesh
// is rebuilt only when the count changes.
void Skidmarks::SetVisibleMarks(int count) {
    if (count != visibleMarks) {
        visibleMarks = count;
        updated = true;
    }
}

void Skidmarks::UpdateSkidmarksMesh() {
    updated = false;
    if (!mesh)
        return;
    mesh->Clear();
    EnsureRing();
    const int stored = std::min(numMarks, maxMarks);
    const int oldestKept = numMarks - maxMarks; // marks numbered at or below this may be overwritten

    // Returns the mark that slot i joins up with, or null when no quad should be drawn. For the
    // number formula, with maxMarks 4 and numMarks 10, slot 1 holds 1 + 4 · 2 = 9 and slot 2 holds
    // 2 + 4 · 1 = 6.
    auto segmentPrev = [&](int i) -> const MarkSection* {
        // Slot i holds the newest mark whose number is i modulo the ring size.
        const int number = i + maxMarks * ((numMarks - 1 - i) / maxMarks);
        if (visibleMarks >= 0 && number >= visibleMarks)
            return nullptr;
        const MarkSection& m = skidmarks[static_cast<std::size_t>(i)];
        // In that example oldestKept is 6, so a mark linked to 6 or lower gets no quad, as the
        // slot could belong to another strip. Until the ring fills, oldestKept is negative and
        // drops no real link.
        if (m.lastIndex == -1 || m.lastIndex <= oldestKept)
            return nullptr;
        const MarkSection& prev = skidmarks[static_cast<std::size_t>(m.lastIndex % maxMarks)];
        if (IsZero(prev.pos) || IsZero(prev.normal))
            return nullptr;
        // A jump or a teleport leaves a gap instead of a long streak.
        if ((m.pos - prev.pos).magnitude() >= 1.0f)
            return nullptr;
        return &prev;
    };

    // Counts first, so the arrays get their exact size; the second pass uses the same test and
    // therefore fills each entry.
    std::size_t segments = 0;
    for (int i = 0; i < stored; ++i)
        if (segmentPrev(i))
            ++segments;

    _vertices.resize(segments * 4);
    _normals.resize(segments * 4);
    _tangents.resize(segments * 4);
    _colors.resize(segments * 4);
    _uvs.resize(segments * 4);
    _triangles.resize(segments * 6);

    std::size_t s = 0;
    for (int i = 0; i < stored; ++i) {
        const MarkSection* prev = segmentPrev(i);
        if (!prev)
            continue;
        const MarkSection& cur = skidmarks[static_cast<std::size_t>(i)];
        const std::size_t v = s * 4;
        _vertices[v + 0] = prev->posl;
        _vertices[v + 1] = prev->posr;
        _vertices[v + 2] = cur.posl;
        _vertices[v + 3] = cur.posr;
        _normals[v + 0] = _normals[v + 1] = prev->normal;
        _normals[v + 2] = _normals[v + 3] = cur.normal;
        _tangents[v + 0] = _tangents[v + 1] = prev->tangent;
        _tangents[v + 2] = _tangents[v + 3] = cur.tangent;
        // The colour is black and the intensity travels in alpha, so a strip fades between marks
        // of different strength.
        _colors[v + 0] = _colors[v + 1] = Host::Color(0.0f, 0.0f, 0.0f, prev->intensity);
        _colors[v + 2] = _colors[v + 3] = Host::Color(0.0f, 0.0f, 0.0f, cur.intensity);
        _uvs[v + 0] = {0.0f, 0.0f};
        _uvs[v + 1] = {1.0f, 0.0f};
        _uvs[v + 2] = {0.0f, 1.0f};
        _uvs[v + 3] = {1.0f, 1.0f};
        const auto b = static_cast<std::uint32_t>(v);
        const std::size_t t = s * 6;
        // Two triangles, 0-2-1 and 2-3-1, share the diagonal from 1 to 2 and wind the same way, so
        // both face the same side.
        _triangles[t + 0] = b + 0;
        _triangles[t + 1] = b + 2;
        _triangles[t + 2] = b + 1;
        _triangles[t + 3] = b + 2;
        _triangles[t + 4] = b + 3;
        _triangles[t + 5] = b + 1;
        ++s;
    }

    // Vertices go in before the triangles, whose indices refer to them.
    mesh->SetVertices(_vertices);
    mesh->SetNormals(_normals);
    mesh->SetTangents(_tangents);
    mesh->SetTriangles(_triangles, 0);
    mesh->SetColors(_colors);
    mesh->SetUVs(_uvs);
    mesh->RecalculateBounds();
}

} // namespace NorvikEngine::Visuals
