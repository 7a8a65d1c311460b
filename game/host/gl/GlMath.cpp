/*
 * Builds the matrices that take a mesh from its own space to GL clip space, and tests boxes
 * against the visible volume. ComposeTrs places a node, ViewFromPose moves the world in front of
 * the camera and Perspective projects it; vectors are columns, so the chain is written projection
 * * view * model and works from right to left. The product of projection and view feeds
 * Frustum::FromViewProjection, whose planes are then in world space. NormalMatrix relies on
 * Inverse, which answers a singular matrix with all zeros instead of failing. The functions keep
 * no state.
 */
#include "host/gl/GlMath.h"

#include <numbers>

namespace NorvikEngine::Host::Gl {

// In a * b the right-hand matrix acts on a vector first. The result is built in its own matrix, so
// an operand may safely be the variable that is assigned to.
Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) {
                s += a(row, k) * b(k, c);
            }
            r(row, c) = s;
        }
    }
    return r;
}

Vector4 operator*(const Mat4& a, Vector4 v) {
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
            a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

// With w = 1 the translation column takes effect. The resulting w is dropped without a division,
// so this suits model and view matrices but not a projection.
Vector3 TransformPoint(const Mat4& a, Vector3 p) {
    Vector4 r = a * Vector4{p.x, p.y, p.z, 1};
    return {r.x, r.y, r.z};
}

// The first three columns are the images of the scaled unit axes and the fourth is the position.
// With scale.x 2, no rotation and position (5, 0, 0), the point (1, 0, 0) goes to 2 + 5 = 7 on x.
Mat4 ComposeTrs(Vector3 position, Quaternion rotation, Vector3 scale) {
    Vector3 x = rotation * Vector3{scale.x, 0, 0};
    Vector3 y = rotation * Vector3{0, scale.y, 0};
    Vector3 z = rotation * Vector3{0, 0, scale.z};
    Mat4 r = Mat4::Identity();
    r(0, 0) = x.x, r(1, 0) = x.y, r(2, 0) = x.z;
    r(0, 1) = y.x, r(1, 1) = y.y, r(2, 1) = y.z;
    r(0, 2) = z.x, r(1, 2) = z.y, r(2, 2) = z.z;
    r(0, 3) = position.x, r(1, 3) = position.y, r(2, 3) = position.z;
    return r;
}

Mat4 ViewFromPose(Vector3 position, Quaternion rotation) {
    // Scene axes are +X right, +Y up, +Z forward (left-handed); GL's view space is right-handed
    // and looks down −Z. Rows (right, up, −forward) map one onto the other, so +X stays on the
    // right of the screen.
    Vector3 right = rotation * Vector3{1, 0, 0};
    Vector3 up = rotation * Vector3{0, 1, 0};
    Vector3 back = rotation * Vector3{0, 0, -1};
    Mat4 v = Mat4::Identity();
    // The view is the inverse of the camera pose, written directly: the axes become rows, and each
    // last entry moves the camera to the origin. This holds only for a unit rotation. For an
    // unrotated camera at (0, 0, -5), back is (0, 0, -1) and its dot product with the position is
    // 5, so the scene origin lands at z = -5, in front of the camera.
    v(0, 0) = right.x, v(0, 1) = right.y, v(0, 2) = right.z, v(0, 3) = -Vector3::Dot(right, position);
    v(1, 0) = up.x, v(1, 1) = up.y, v(1, 2) = up.z, v(1, 3) = -Vector3::Dot(up, position);
    v(2, 0) = back.x, v(2, 1) = back.y, v(2, 2) = back.z, v(2, 3) = -Vector3::Dot(back, position);
    return v;
}

Mat4 Perspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane) {
    // Dividing by 360 halves the angle and turns it into radians in one step: 90 degrees gives
    // tan(45°) = 1, so f = 1. The aspect must not be zero, and the two planes must differ.
    float f = 1.0f / std::tan(verticalFovDegrees * std::numbers::pi_v<float> / 360.0f);
    Mat4 p;
    p(0, 0) = f / aspect;
    p(1, 1) = f;
    // These two entries send the near plane to depth -1 and the far plane to 1 after the division
    // by w. With near 1 and far 3 they are -2 and -3: z = -1 gives (2 - 3) / 1 = -1, and z = -3
    // gives (6 - 3) / 3 = 1.
    p(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    p(2, 3) = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
    // Copies -z into w, which is the distance in front of the camera, so distant points shrink
    // when GL divides by w.
    p(3, 2) = -1.0f;
    return p;
}

Mat4 Inverse(const Mat4& a) {
    // Cofactor expansion; matrices here are well conditioned (TRS with non-zero scale).
    const auto& m = a.m;
    Mat4 r;
    auto& inv = r.m;
    // Up to the division below, inv holds the adjugate, the transposed matrix of cofactors. All
    // sixteen terms read only the input, so their order does not matter.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first column of the input times the first row of the adjugate gives the determinant, so
    // no new cofactors are needed. For a scale of 2 on x alone it is 2, and inv[0] goes from 1 to
    // 0.5.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0f) {
        return Mat4{};
    }
    for (float& v : inv) {
        v /= det;
    }
    return r;
}

std::array<float, 9> NormalMatrix(const Mat4& model) {
    Mat4 inv = Inverse(model);
    // Transpose of the inverse's upper 3×3, stored column-major.
    std::array<float, 9> n{};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            // Reading inv(c, r) while writing column c, row r does the transpose. A scale of 2 on
            // x gives 0.5 in n[0], so transformed normals are generally not of unit length.
            n[static_cast<std::size_t>(c) * 3 + static_cast<std::size_t>(r)] = inv(c, r);
        }
    }
    return n;
}

Frustum Frustum::FromViewProjection(const Mat4& vp) {
    auto row = [&](int r) { return Vector4{vp(r, 0), vp(r, 1), vp(r, 2), vp(r, 3)}; };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](Vector4 a, Vector4 b) { return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; };
    auto sub = [](Vector4 a, Vector4 b) { return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; };
    Frustum f;
    // GL keeps points with -w <= x <= w, and likewise for y and z. Each inequality becomes a plane
    // whose value is zero or more inside: x >= -w is row 3 plus row 0, x <= w is row 3 minus row
    // 0. The planes are not normalised, so only the sign of the value has meaning, not its size as
    // a distance.
    f.planes = {add(r3, r0), sub(r3, r0), add(r3, r1), sub(r3, r1), add(r3, r2), sub(r3, r2)};
    return f;
}

bool Frustum::IntersectsBox(Vector3 minimum, Vector3 maximum) const {
    for (const Vector4& p : planes) {
        // The box corner furthest along the plane normal; if even it is behind, the box is out.
        Vector3 corner{p.x >= 0 ? maximum.x : minimum.x, p.y >= 0 ? maximum.y : minimum.y,
                       p.z >= 0 ? maximum.z : minimum.z};
        // For the plane (1, 0, 0, 1) and a box from -3 to -2 on x, the chosen corner is -2 and the
        // value -1, so the box is out. A value of exactly 0 counts as touching and stays in.
        if (p.x * corner.x + p.y * corner.y + p.z * corner.z + p.w < 0) {
            return false;
        }
    }
    return true;
}

} // namespace NorvikEngine::Host::Gl
