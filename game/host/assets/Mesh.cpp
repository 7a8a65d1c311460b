// Mesh data: interleaved vertices, sub-meshes, normals and bounds.
#include "host/assets/Mesh.h"

#include "host/assets/Compute.h"
#include "host/core/ContentLimits.h"
#include "host/core/JsonConvert.h"
#include "host/core/Resources.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace NorvikEngine::Host {

// Holds a mesh's vertices and sub-mesh index lists, fills them from JSON, and derives normals and
// bounds from them. Setters check their input, copy it in and bump the version that tells a
// renderer to upload again. Positions come first: they fix the vertex count that the other
// attributes and the indices are checked against. Normals and bounds do not follow edits by
// themselves, so callers recalculate them after changing positions or triangles. A new mesh starts
// with one empty sub-mesh.
Mesh::Mesh(std::string name) : _name(std::move(name)), _subMeshes(1) {}
// Defined here because the header only forward-declares GraphicsBuffer, and the unique_ptr needs
// the complete type to delete it.
Mesh::~Mesh() = default;

std::shared_ptr<Mesh> Mesh::Load(const std::string& name) {
    return LoadFile(Assets::PathOf("meshes", name, ".json").string());
}

std::shared_ptr<Mesh> Mesh::LoadFile(const std::string& path) {
    nlohmann::json j = ContentLimits::ParseJsonFile(path, "'" + path + "'");
    auto mesh = std::make_shared<Mesh>(std::filesystem::path(path).stem().string());
    // Converts one optional field into out and returns whether it was present, so that the caller
    // runs the matching setter only for data in the file. A conversion error is rethrown with the
    // file and field name.
    auto field = [&](const char* name, auto& out) {
        if (!j.contains(name))
            return false;
        try {
            // decltype(out) is a reference type here; decay_t strips it to the plain value type
            // that FromJson is asked for.
            out = FromJson<std::decay_t<decltype(out)>>(j.at(name));
        } catch (const std::exception& e) {
            throw std::runtime_error("'" + path + "': " + name + ": " + e.what());
        }
        return true;
    };
    try {
        std::vector<Vector3> positions, normals;
        std::vector<Color> colors;
        std::vector<Vector2> uvs;
        std::vector<std::vector<std::uint32_t>> subs;
        if (!field("vertices", positions))
            throw std::runtime_error("'" + path + "': vertices: required field is missing");
        // Must precede the other setters, which compare their sizes and indices with this vertex
        // count.
        mesh->SetVertices(positions);
        if (field("normals", normals))
            mesh->SetNormals(normals);
        if (field("colors", colors))
            mesh->SetColors(colors);
        if (field("uv", uvs))
            mesh->SetUVs(uvs);
        if (field("submeshes", subs)) {
            // Replaces the single default sub-mesh, so an empty "submeshes" array leaves none at
            // all.
            mesh->SetSubMeshCount(subs.size());
            for (std::size_t s = 0; s < subs.size(); ++s)
                mesh->SetTriangles(subs[s], s);
        }
        // Runs after the triangles are in place, since the normals are built from them.
        if (!j.contains("normals"))
            mesh->RecalculateNormals();
    } catch (const std::invalid_argument& e) {
        // Setter errors know nothing of the file, so the path is added here. The runtime_errors
        // thrown above already carry it and pass by both handlers.
        throw std::runtime_error("'" + path + "': " + e.what());
    } catch (const std::out_of_range& e) {
        throw std::runtime_error("'" + path + "': " + e.what());
    }
    mesh->RecalculateBounds();
    return mesh;
}

std::vector<Vector3> Mesh::GetPositions() const {
    std::vector<Vector3> out;
    out.reserve(_vertices.size());
    for (auto& v : _vertices)
        out.push_back(v.position);
    return out;
}
std::vector<Vector3> Mesh::GetNormals() const {
    std::vector<Vector3> out;
    out.reserve(_vertices.size());
    for (auto& v : _vertices)
        out.push_back(v.normal);
    return out;
}
std::vector<Vector2> Mesh::GetUVs() const {
    std::vector<Vector2> out;
    out.reserve(_vertices.size());
    for (auto& v : _vertices)
        out.push_back(v.uv);
    return out;
}
std::vector<Color> Mesh::GetColors() const {
    std::vector<Color> out;
    out.reserve(_vertices.size());
    for (auto& v : _vertices)
        out.push_back(v.color);
    return out;
}

// Resizing keeps the normal, colour and uv of vertices that remain. Growing from 4 to 6 turns only
// vertices 4 and 5 white; when shrinking, the colour loop does not run.
void Mesh::SetVertices(const std::vector<Vector3>& positions) {
    std::size_t old = _vertices.size();
    _vertices.resize(positions.size());
    for (std::size_t i = old; i < _vertices.size(); ++i)
        _vertices[i].color = Color::white();
    for (std::size_t i = 0; i < positions.size(); ++i)
        _vertices[i].position = positions[i];
    // An empty tangent list means the mesh has none, so it is left empty; otherwise it keeps one
    // entry per vertex.
    if (!_tangents.empty())
        _tangents.resize(positions.size());
    MarkChanged();
}

namespace {
// Called before a setter writes anything, so a size mismatch leaves the mesh and its version
// unchanged.
void CheckCount(const char* what, std::size_t got, std::size_t want) {
    if (got != want)
        throw std::invalid_argument(std::string(what) + ": " + std::to_string(got) + " values for " +
                                    std::to_string(want) + " vertices");
}
} // namespace

void Mesh::SetNormals(const std::vector<Vector3>& normals) {
    CheckCount("normals", normals.size(), _vertices.size());
    for (std::size_t i = 0; i < normals.size(); ++i)
        _vertices[i].normal = normals[i];
    MarkChanged();
}
void Mesh::SetColors(const std::vector<Color>& colors) {
    CheckCount("colors", colors.size(), _vertices.size());
    for (std::size_t i = 0; i < colors.size(); ++i)
        _vertices[i].color = colors[i];
    MarkChanged();
}
void Mesh::SetUVs(const std::vector<Vector2>& uvs) {
    CheckCount("uv", uvs.size(), _vertices.size());
    for (std::size_t i = 0; i < uvs.size(); ++i)
        _vertices[i].uv = uvs[i];
    MarkChanged();
}
void Mesh::SetTangents(const std::vector<Vector4>& tangents) {
    CheckCount("tangents", tangents.size(), _vertices.size());
    _tangents = tangents;
    MarkChanged();
}

// Shrinking drops the index lists at the end; growing appends empty ones.
void Mesh::SetSubMeshCount(std::size_t count) {
    _subMeshes.resize(count);
    MarkChanged();
}

// Both checks run before any change, so a rejected list leaves the mesh as it was. The new list
// replaces the old one of that sub-mesh.
void Mesh::SetTriangles(const std::vector<std::uint32_t>& indices, std::size_t subMesh) {
    if (indices.size() % 3 != 0)
        throw std::invalid_argument("triangles: " + std::to_string(indices.size()) +
                                    " indices is not a multiple of 3");
    for (std::uint32_t i : indices)
        if (i >= _vertices.size())
            throw std::out_of_range("triangles: index " + std::to_string(i) + " is out of range for " +
                                    std::to_string(_vertices.size()) + " vertices");
    // Setting sub-mesh 2 on a mesh with one grows the list to three and leaves sub-mesh 1 empty.
    if (subMesh >= _subMeshes.size())
        _subMeshes.resize(subMesh + 1);
    _subMeshes[subMesh].indices = indices;
    MarkChanged();
}

// Joins the lists into one copy; the boundaries between sub-meshes are not kept in the result.
std::vector<std::uint32_t> Mesh::triangles() const {
    std::vector<std::uint32_t> out;
    for (auto& s : _subMeshes)
        out.insert(out.end(), s.indices.begin(), s.indices.end());
    return out;
}

void Mesh::Clear() {
    _vertices.clear();
    _tangents.clear();
    for (auto& s : _subMeshes)
        s.indices.clear();
    _bounds = {};
    MarkChanged();
}

// Sums the face normals at each corner, then normalises the sums. Vertices at the same position
// but with different indices get separate sums, which keeps an edge between them hard.
void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(_vertices.size());
    for (auto& s : _subMeshes)
        for (std::size_t t = 0; t + 2 < s.indices.size(); t += 3) {
            auto a = s.indices[t], b = s.indices[t + 1], c = s.indices[t + 2];
            // The cross product's length is twice the triangle's area: larger faces weigh more.
            Vector3 f = Vector3::Cross(_vertices[b].position - _vertices[a].position,
                                       _vertices[c].position - _vertices[a].position);
            n[a] += f;
            n[b] += f;
            n[c] += f;
        }
    for (std::size_t i = 0; i < n.size(); ++i)
        _vertices[i].normal = n[i].normalized();
    MarkChanged();
}

// Grows a box from the first vertex and stores it as centre and size: x from -1 to 3 gives centre
// 1 and size 4. An empty mesh gets default bounds. The version is not bumped, as no vertex or
// index data changes.
void Mesh::RecalculateBounds() {
    if (_vertices.empty()) {
        _bounds = {};
        return;
    }
    Vector3 lo = _vertices[0].position, hi = lo;
    for (auto& v : _vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    _bounds = Bounds((lo + hi) * 0.5f, hi - lo);
}

// Created on first request and then reused. The buffer is built from this mesh and owned by it, so
// the returned reference must not outlive the mesh.
GraphicsBuffer& Mesh::GetVertexBuffer() {
    if (!_vertexBuffer)
        _vertexBuffer = std::make_unique<GraphicsBuffer>(*this);
    return *_vertexBuffer;
}

} // namespace NorvikEngine::Host
