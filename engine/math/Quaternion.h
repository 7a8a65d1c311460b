// Quaternion: rotation stored x, y, z, w (w last), 16 bytes, the same order as norvik_quaternion so
// a rotation is copied from a bridge record byte for byte. Products are Hamilton products; a unit
// quaternion q rotates a vector v as q * v.
#pragma once

#include <type_traits>

#include "math/Radian.h"
#include "math/float3.h"

namespace NorvikEngine {

class Matrix3;

class Quaternion {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    /// Identity rotation.
    constexpr Quaternion() = default;
    /// Components in storage order x, y, z, w.
    constexpr Quaternion(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}
    constexpr Quaternion(const norvik_quaternion& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    constexpr operator norvik_quaternion() const { return norvik_quaternion{x, y, z, w}; }
    constexpr norvik_quaternion toRecord() const { return norvik_quaternion{x, y, z, w}; }
    /// Rotation of `angle` about the unit vector `axis`.
    Quaternion(Radian angle, const float3& axis) { FromAngleAxis(angle, axis); }
    /// Rotation whose matrix has the three axes as columns.
    Quaternion(const float3& xaxis, const float3& yaxis, const float3& zaxis) {
        FromAxes(xaxis, yaxis, zaxis);
    }
    explicit Quaternion(const Matrix3& rot) { FromRotationMatrix(rot); }

    constexpr Quaternion operator+(const Quaternion& r) const { return {x + r.x, y + r.y, z + r.z, w + r.w}; }
    constexpr Quaternion operator-(const Quaternion& r) const { return {x - r.x, y - r.y, z - r.z, w - r.w}; }
    constexpr Quaternion operator-() const { return {-x, -y, -z, -w}; }
    constexpr Quaternion operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    friend constexpr Quaternion operator*(float s, const Quaternion& q) { return q * s; }

    /// Hamilton product this·r (apply r first, then this).
    constexpr Quaternion operator*(const Quaternion& r) const {
        return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
                w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - x * r.x - y * r.y - z * r.z};
    }

    /// Rotates p by this (unit) quaternion: u = v × p, uu = v × u, p + 2w·u + 2·uu.
    constexpr float3 operator*(const float3& p) const {
        const float3 qv(x, y, z);
        float3 u = qv.cross(p);
        float3 uu = qv.cross(u);
        u *= 2.0f * w;
        uu *= 2.0f;
        return p + u + uu;
    }

    /// Exact comparison of the four components.
    constexpr bool operator==(const Quaternion& r) const {
        return x == r.x && y == r.y && z == r.z && w == r.w;
    }
    constexpr bool operator!=(const Quaternion& r) const { return !(*this == r); }

    /// 4-D dot product.
    constexpr float Dot(const Quaternion& r) const { return x * r.x + y * r.y + z * r.z + w * r.w; }
    /// Squared length x²+y²+z²+w².
    constexpr float Norm() const { return x * x + y * y + z * z + w * w; }
    /// Scales to unit length; returns the previous squared length. Zero stays zero.
    float normalise();

    /// Inverse of any non-zero quaternion; ZERO for ZERO (nothing to invert, and no NaN escapes).
    constexpr Quaternion Inverse() const {
        const float n = x * x + y * y + z * z + w * w;
        if (n > 0.0f) {
            return {-x / n, -y / n, -z / n, w / n};
        }
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    /// Conjugate; the inverse of a unit quaternion.
    constexpr Quaternion UnitInverse() const { return {-x, -y, -z, w}; }

    void FromRotationMatrix(const Matrix3& rot);
    void ToRotationMatrix(Matrix3& rot) const;
    void FromAngleAxis(Radian angle, const float3& axis);
    /// Angle 0 and axis UNIT_X for a rotation with no vector part.
    void ToAngleAxis(Radian& angle, float3& axis) const;
    void FromAxes(const float3* axes);
    void FromAxes(const float3& xaxis, const float3& yaxis, const float3& zaxis);
    void ToAxes(float3* axes) const;
    void ToAxes(float3& xaxis, float3& yaxis, float3& zaxis) const;
    float3 xAxis() const;
    float3 yAxis() const;
    float3 zAxis() const;

    Quaternion Exp() const;
    Quaternion Log() const;

    /// Roll about Z, rad.
    Radian getRoll(bool reprojectAxis = true) const;
    /// Pitch about X, rad.
    Radian getPitch(bool reprojectAxis = true) const;
    /// Yaw about Y, rad.
    Radian getYaw(bool reprojectAxis = true) const;

    static Quaternion Slerp(float t, const Quaternion& p, const Quaternion& q, bool shortestPath = false);
    static Quaternion SlerpExtraSpins(float t, const Quaternion& p, const Quaternion& q, int extraSpins);
    static void Intermediate(const Quaternion& q0, const Quaternion& q1, const Quaternion& q2, Quaternion& a,
                             Quaternion& b);
    static Quaternion Squad(float t, const Quaternion& p, const Quaternion& a, const Quaternion& b,
                            const Quaternion& q, bool shortestPath = false);
    static Quaternion nlerp(float t, const Quaternion& p, const Quaternion& q, bool shortestPath = false);

    static const Quaternion IDENTITY;
    static const Quaternion ZERO;
    /// Threshold below which angles and sines are treated as zero.
    static constexpr float msEpsilon = 0.001f;
};

inline constexpr Quaternion Quaternion::IDENTITY{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Quaternion Quaternion::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

static_assert(sizeof(Quaternion) == 16, "Quaternion must match norvik_quaternion");
static_assert(std::is_trivially_copyable_v<Quaternion>);
static_assert(std::is_standard_layout_v<Quaternion>);

} // namespace NorvikEngine
