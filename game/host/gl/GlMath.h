// Small column-major 4×4 matrix maths for the renderer: scene axes (+X right, +Y up, +Z forward)
// into GL clip space (view looking down −Z, depth −1..1). Metres.
#pragma once

#include "host/core/Math.h"

#include <array>
#include <cstddef>

namespace NorvikEngine::Host::Gl {

struct Mat4 {
    std::array<float, 16> m{}; // column-major: m[column * 4 + row]

    static Mat4 Identity() {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    float& operator()(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }
    float operator()(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }
    const float* Data() const { return m.data(); }
};

Mat4 operator*(const Mat4& a, const Mat4& b);
Vector4 operator*(const Mat4& a, Vector4 v);
Vector3 TransformPoint(const Mat4& a, Vector3 p);

// World matrix of a node: translate · rotate · scale.
Mat4 ComposeTrs(Vector3 position, Quaternion rotation, Vector3 scale);
// View matrix of a camera at `position` with `rotation`; the camera looks along its local +Z
// (the scene's forward) with +Y up and +X to the right of the screen.
Mat4 ViewFromPose(Vector3 position, Quaternion rotation);
// Perspective projection; verticalFov in degrees, near/far in metres.
Mat4 Perspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane);
// Upper-left 3×3 of the inverse transpose (normals of non-uniformly scaled meshes), column-major.
std::array<float, 9> NormalMatrix(const Mat4& model);
Mat4 Inverse(const Mat4& a);

// The six clip planes of a view-projection matrix; a box is culled only when it lies wholly
// outside one plane (conservative: it never hides a visible object).
struct Frustum {
    std::array<Vector4, 6> planes;
    static Frustum FromViewProjection(const Mat4& viewProjection);
    bool IntersectsBox(Vector3 minimum, Vector3 maximum) const;
};

} // namespace NorvikEngine::Host::Gl
