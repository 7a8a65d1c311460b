// Skidmarks: one mesh of tyre marks on one kind of ground. Marks live in a ring of `maxMarks`
// sections (mark number k in slot k mod maxMarks, so the oldest are overwritten); consecutive
// marks of a strip are joined into quads, and the mesh is rebuilt late in a frame in which marks
// were added.
#pragma once

#include "host/assets/Mesh.h"
#include "host/components/Rendering.h"
#include "host/core/Math.h"
#include "host/scene/Node.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace NorvikEngine::Visuals {

struct MarkSection {
    Host::Vector3 pos;     ///< world, m (lifted off the ground by groundOffset)
    Host::Vector3 normal;  ///< ground normal, unit
    Host::Vector4 tangent; ///< across the strip, w = 1
    Host::Vector3 posl;    ///< left edge, world, m
    Host::Vector3 posr;    ///< right edge, world, m
    float intensity = 0;   ///< darkness, [0, 1]
    int lastIndex = -1;    ///< number of the previous mark of the strip; -1 starts a strip
};

class Skidmarks : public Host::Behaviour {
public:
    Host::MeshFilter* meshFilter = nullptr;
    std::shared_ptr<Host::Mesh> mesh;
    int maxMarks = 1024;        ///< ring size
    float groundOffset = 0.02f; ///< lift along the normal against z-fighting, m
    float minDistance = 0.1f;   ///< squared distance below which a mark merges into the last, m²
    int numMarks = 0;           ///< marks added so far; never wraps
    std::vector<MarkSection> skidmarks;
    bool updated = false; ///< the mesh needs rebuilding
    /// Marks numbered from this on are left out of the mesh (the instant replay shows the marks
    /// of an earlier frame); -1 shows every mark.
    int visibleMarks = -1;

    /// Adds a mark of `width` (m) at `pos`; returns its number, `lastIndex` when merged into the
    /// previous mark, or -1 when refused.
    int AddSkidMark(Host::Vector3 pos, Host::Vector3 normal, float intensity, float width, int lastIndex);
    /// Rebuilds the mesh from the ring (LateUpdate does it when updated).
    void UpdateSkidmarksMesh();
    /// Shows only the first `count` marks (-1: all), rebuilding the mesh late in the frame.
    void SetVisibleMarks(int count);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void EnsureRing();

    // Rebuild buffers, kept between rebuilds so a steady slide does not reallocate every frame.
    std::vector<Host::Vector3> _vertices, _normals;
    std::vector<Host::Vector4> _tangents;
    std::vector<Host::Color> _colors;
    std::vector<Host::Vector2> _uvs;
    std::vector<std::uint32_t> _triangles;
};

} // namespace NorvikEngine::Visuals
