// Meshes: the CPU copy of vertex and index data in the 48-byte interleaved layout the renderer and
// compute programs use (position, normal, colour, uv), sub-meshes (one index list and material
// slot each), optional tangents, bounds and normal recalculation. `version` changes whenever the
// data changes so that a renderer knows to re-upload. The vertex buffer can be handed to a compute
// program (host/assets/Compute.h); a program that writes it marks the GPU copy as newer.
#pragma once

#include "host/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Host {

class GraphicsBuffer;

/// One vertex of the interleaved stream; 48 bytes.
struct Vertex {
    Vector3 position; ///< offset 0, local frame, m
    Vector3 normal;   ///< offset 12, unit
    Color color;      ///< offset 24, RGBA
    Vector2 uv;       ///< offset 40, first texture coordinate
};
static_assert(sizeof(Vertex) == 48);
static_assert(offsetof(Vertex, position) == 0);
static_assert(offsetof(Vertex, normal) == 12);
static_assert(offsetof(Vertex, color) == 24);
static_assert(offsetof(Vertex, uv) == 40);

/// Usage flags of a graphics buffer (bit values as game code expects them).
enum class BufferTarget : std::uint32_t {
    Vertex = 0x1,
    Index = 0x2,
    CopySource = 0x4,
    CopyDestination = 0x8,
    Structured = 0x10, ///< readable/writable by compute as an array of elements
    Raw = 0x20,        ///< readable/writable by compute as bytes
};
constexpr BufferTarget operator|(BufferTarget a, BufferTarget b) {
    return static_cast<BufferTarget>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasTarget(BufferTarget set, BufferTarget flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

struct SubMesh {
    std::vector<std::uint32_t> indices; ///< triangles, three per triangle
};

class Mesh {
public:
    explicit Mesh(std::string name = "Mesh");
    ~Mesh();
    /// Reads a mesh asset (JSON: "vertices", "normals", "colors", "uv", "submeshes" of index
    /// arrays); throws std::runtime_error naming the file.
    static std::shared_ptr<Mesh> LoadFile(const std::string& path);
    /// Mesh `name` of assets/meshes (".json" when the name has no extension).
    static std::shared_ptr<Mesh> Load(const std::string& name);

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    std::size_t vertexCount() const { return _vertices.size(); }
    /// The interleaved vertices; MarkChanged() after writing through it.
    std::vector<Vertex>& vertices() { return _vertices; }
    const std::vector<Vertex>& vertices() const { return _vertices; }
    std::vector<Vector3> GetPositions() const;
    std::vector<Vector3> GetNormals() const;
    std::vector<Vector2> GetUVs() const;
    std::vector<Color> GetColors() const;

    /// Sets the positions; the vertex count follows (other attributes are kept or zero-filled,
    /// colours default to white).
    void SetVertices(const std::vector<Vector3>& positions);
    /// The other attributes must match the vertex count (std::invalid_argument otherwise).
    void SetNormals(const std::vector<Vector3>& normals);
    void SetColors(const std::vector<Color>& colors);
    void SetUVs(const std::vector<Vector2>& uvs);
    void SetTangents(const std::vector<Vector4>& tangents); ///< xyz direction, w handedness
    const std::vector<Vector4>& tangents() const { return _tangents; }

    std::size_t subMeshCount() const { return _subMeshes.size(); }
    void SetSubMeshCount(std::size_t count);
    /// Index list of sub-mesh `s` (indices must be < vertexCount, std::out_of_range otherwise).
    void SetTriangles(const std::vector<std::uint32_t>& indices, std::size_t subMesh = 0);
    const std::vector<std::uint32_t>& GetTriangles(std::size_t subMesh) const {
        return _subMeshes.at(subMesh).indices;
    }
    /// All sub-meshes' indices, in sub-mesh order.
    std::vector<std::uint32_t> triangles() const;
    const std::vector<SubMesh>& subMeshes() const { return _subMeshes; }

    /// Removes every vertex and index (sub-mesh count stays).
    void Clear();
    /// Area-weighted vertex normals from the triangles (vertices shared by index only).
    void RecalculateNormals();
    void RecalculateBounds();
    Bounds bounds() const { return _bounds; }

    /// Increments after every change of CPU data.
    std::uint64_t version() const { return _version; }
    void MarkChanged() { ++_version; }

    /// Usage the vertex buffer is created with; add Raw / Structured before first use to let a
    /// compute program write it.
    BufferTarget vertexBufferTarget = BufferTarget::Vertex;
    /// The vertex buffer as a graphics buffer (48-byte elements, one per vertex). The mesh owns it.
    GraphicsBuffer& GetVertexBuffer();

private:
    std::string _name;
    std::vector<Vertex> _vertices;
    std::vector<Vector4> _tangents;
    std::vector<SubMesh> _subMeshes;
    Bounds _bounds;
    std::uint64_t _version = 1;
    std::unique_ptr<GraphicsBuffer> _vertexBuffer;
};

} // namespace NorvikEngine::Host
