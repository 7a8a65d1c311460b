// Quaternion conversions and interpolation. The vector operations used by the physics step are
// inline in the header; what lives here is for setup, tools and the game side.
#include "math/Quaternion.h"

#include <cmath>

#include "math/Math.h"
#include "math/Matrix3.h"

namespace NorvikEngine {

// Despite its name, len holds the squared length, hence the square root in factor: (0, 0, 0, 2)
// returns 4 and is scaled by 0.5.
float Quaternion::normalise() {
    const float len = Norm();
    if (len > 0.0f) {
        const float factor = 1.0f / std::sqrt(len);
        x *= factor;
        y *= factor;
        z *= factor;
        w *= factor;
    }
    return len;
}

// Expects a pure rotation with orthonormal, right-handed columns. It takes one component from the
// diagonal and divides the off-diagonal sums and differences by it, so the branches exist to
// choose a divisor well away from zero.
void Quaternion::FromRotationMatrix(const Matrix3& rot) {
    const float trace = rot[0][0] + rot[1][1] + rot[2][2];
    // For a rotation the trace is 4w² − 1, so root is 2w. A positive trace means w is above 0.5,
    // which makes the division below well conditioned.
    if (trace > 0.0f) {
        float root = std::sqrt(trace + 1.0f);
        w = 0.5f * root;
        root = 0.5f / root;
        x = (rot[2][1] - rot[1][2]) * root;
        y = (rot[0][2] - rot[2][0]) * root;
        z = (rot[1][0] - rot[0][1]) * root;
        return;
    }
    // Cyclic successors keep (i, j, k) an even permutation of (0, 1, 2), so the sign of rot[k][j]
    // − rot[j][k] is right for w whichever axis is chosen.
    static constexpr int next[3] = {1, 2, 0};
    int i = 0;
    if (rot[1][1] > rot[0][0]) {
        i = 1;
    }
    if (rot[2][2] > rot[i][i]) {
        i = 2;
    }
    const int j = next[i];
    const int k = next[j];
    // Here root is twice the largest vector component. A half turn about X has diagonal (1, −1,
    // −1): the trace is −1, i stays 0, root is 2, and the result is x = 1 with y, z and w zero.
    float root = std::sqrt(rot[i][i] - rot[j][j] - rot[k][k] + 1.0f);
    float* q[3] = {&x, &y, &z};
    *q[i] = 0.5f * root;
    root = 0.5f / root;
    w = (rot[k][j] - rot[j][k]) * root;
    *q[j] = (rot[j][i] + rot[i][j]) * root;
    *q[k] = (rot[k][i] + rot[i][k]) * root;
}

// Expects a unit quaternion, since the diagonal uses 1 − 2(y² + z²) and its like. Every term is a
// product of two components, so q and −q give the same matrix.
void Quaternion::ToRotationMatrix(Matrix3& rot) const {
    const float tx = x + x, ty = y + y, tz = z + z;
    const float twx = tx * w, twy = ty * w, twz = tz * w;
    const float txx = tx * x, txy = ty * x, txz = tz * x;
    const float tyy = ty * y, tyz = tz * y, tzz = tz * z;
    rot[0][0] = 1.0f - (tyy + tzz);
    rot[0][1] = txy - twz;
    rot[0][2] = txz + twy;
    rot[1][0] = txy + twz;
    rot[1][1] = 1.0f - (txx + tzz);
    rot[1][2] = tyz - twx;
    rot[2][0] = txz - twy;
    rot[2][1] = tyz + twx;
    rot[2][2] = 1.0f - (txx + tyy);
}

// The axis must already be unit length, because it is not normalised here. Half the angle is used
// since a rotation applies q twice: a half turn about Z gives sin 90° = 1, so (0, 0, 1, 0).
void Quaternion::FromAngleAxis(Radian angle, const float3& axis) {
    const float half = 0.5f * angle.valueRadians();
    const float s = std::sin(half);
    w = std::cos(half);
    x = s * axis.x;
    y = s * axis.y;
    z = s * axis.z;
}

// Expects a unit quaternion. A negative w yields an angle above half a turn: w = −0.5 gives 2 ·
// 120° = 240° about the stored direction, not 120° about its opposite.
void Quaternion::ToAngleAxis(Radian& angle, float3& axis) const {
    const float sqrLength = x * x + y * y + z * z;
    if (sqrLength > 0.0f) {
        angle = Radian(2.0f * Math::ACos(w));
        const float invLength = 1.0f / std::sqrt(sqrLength);
        axis = float3(x * invLength, y * invLength, z * invLength);
    } else {
        angle = Radian(0.0f);
        axis = float3::UNIT_X;
    }
}

void Quaternion::FromAxes(const float3* axes) {
    FromAxes(axes[0], axes[1], axes[2]);
}

// The axes become matrix columns, so they must be orthonormal and right-handed for the conversion
// to hold.
void Quaternion::FromAxes(const float3& xaxis, const float3& yaxis, const float3& zaxis) {
    Matrix3 rot;
    rot.FromAxes(xaxis, yaxis, zaxis);
    FromRotationMatrix(rot);
}

void Quaternion::ToAxes(float3* axes) const {
    ToAxes(axes[0], axes[1], axes[2]);
}

void Quaternion::ToAxes(float3& xaxis, float3& yaxis, float3& zaxis) const {
    Matrix3 rot;
    ToRotationMatrix(rot);
    xaxis = rot.GetColumn(0);
    yaxis = rot.GetColumn(1);
    zaxis = rot.GetColumn(2);
}

// Same as column 0 of ToRotationMatrix, computed without building the matrix; yAxis and zAxis do
// likewise for columns 1 and 2. Keep the formulas in step.
float3 Quaternion::xAxis() const {
    const float ty = 2.0f * y, tz = 2.0f * z;
    const float twy = ty * w, twz = tz * w;
    const float txy = ty * x, txz = tz * x;
    const float tyy = ty * y, tzz = tz * z;
    return {1.0f - (tyy + tzz), txy + twz, txz - twy};
}

float3 Quaternion::yAxis() const {
    const float tx = 2.0f * x, ty = 2.0f * y, tz = 2.0f * z;
    const float twx = tx * w, twz = tz * w;
    const float txx = tx * x, txy = ty * x;
    const float tyz = tz * y, tzz = tz * z;
    return {txy - twz, 1.0f - (txx + tzz), tyz + twx};
}

float3 Quaternion::zAxis() const {
    const float tx = 2.0f * x, ty = 2.0f * y, tz = 2.0f * z;
    const float twx = tx * w, twy = ty * w;
    const float txx = tx * x, txz = tz * x;
    const float tyy = ty * y, tyz = tz * y;
    return {txz + twy, tyz - twx, 1.0f - (txx + tyy)};
}

Quaternion Quaternion::Exp() const {
    // exp(w + v) = e^w (cos|v| + v̂ sin|v|); the sin a / a factor tends to 1 for small a.
    const float angle = std::sqrt(x * x + y * y + z * z);
    const float expW = std::exp(w);
    const float s = std::sin(angle);
    Quaternion r;
    r.w = expW * std::cos(angle);
    // Guards the division by angle. With w = 0, as Log returns, expW is 1 and the result has unit
    // length.
    if (std::fabs(angle) >= msEpsilon) {
        const float coeff = expW * (s / angle);
        r.x = coeff * x;
        r.y = coeff * y;
        r.z = coeff * z;
    } else {
        r.x = expW * x;
        r.y = expW * y;
        r.z = expW * z;
    }
    return r;
}

// Meant for unit quaternions: w is set to 0, so any length is dropped. A quarter turn about Z, (0,
// 0, 0.7071, 0.7071), has angle 0.7854 and becomes z = 0.7854, the half angle along the axis.
Quaternion Quaternion::Log() const {
    Quaternion r;
    r.w = 0.0f;
    if (std::fabs(w) < 1.0f) {
        const float angle = std::atan2(std::sqrt(x * x + y * y + z * z), w);
        const float s = std::sin(angle);
        if (std::fabs(s) >= msEpsilon) {
            const float coeff = angle / s;
            r.x = coeff * x;
            r.y = coeff * y;
            r.z = coeff * z;
            return r;
        }
    }
    r.x = x;
    r.y = y;
    r.z = z;
    return r;
}

// Both forms measure the rotated X axis in the XY plane and agree for unit quaternions. The second
// also tolerates other lengths, since both atan2 arguments scale alike.
Radian Quaternion::getRoll(bool reprojectAxis) const {
    if (reprojectAxis) {
        const float ty = 2.0f * y, tz = 2.0f * z;
        const float twz = tz * w, txy = ty * x;
        const float tyy = ty * y, tzz = tz * z;
        return Radian(std::atan2(txy + twz, 1.0f - (tyy + tzz)));
    }
    return Radian(std::atan2(2.0f * (x * y + w * z), w * w + x * x - y * y - z * z));
}

// The first form uses the rotated Y axis projected on the YZ plane; the second takes matrix
// elements [2][1] and [2][2], so the two can differ once rotations are combined.
Radian Quaternion::getPitch(bool reprojectAxis) const {
    if (reprojectAxis) {
        const float tx = 2.0f * x, tz = 2.0f * z;
        const float twx = tx * w, txx = tx * x;
        const float tyz = tz * y, tzz = tz * z;
        return Radian(std::atan2(tyz + twx, 1.0f - (txx + tzz)));
    }
    return Radian(std::atan2(2.0f * (y * z + w * x), w * w - x * x - y * y + z * z));
}

// The first form covers the full circle from the rotated Z axis; the arcsine is limited to ±90°. A
// pure yaw of 120° gives 120° from the first and 60° from the second.
Radian Quaternion::getYaw(bool reprojectAxis) const {
    if (reprojectAxis) {
        const float tx = 2.0f * x, ty = 2.0f * y, tz = 2.0f * z;
        const float twy = ty * w, txx = tx * x;
        const float txz = tz * x, tyy = ty * y;
        return Radian(std::atan2(txz + twy, 1.0f - (txx + tyy)));
    }
    return Radian(Math::ASin(-2.0f * (x * z - w * y)));
}

Quaternion Quaternion::Slerp(float t, const Quaternion& p, const Quaternion& q, bool shortestPath) {
    float c = p.Dot(q);
    Quaternion qq = q;
    // q and −q are the same rotation, so negating one end takes the shorter arc.
    if (c < 0.0f && shortestPath) {
        c = -c;
        qq = -q;
    }
    // Also keeps out |c| slightly above 1 from rounding, where 1 − c² would go negative.
    if (std::fabs(c) < 1.0f - msEpsilon) {
        const float s = std::sqrt(1.0f - c * c);
        const float angle = std::atan2(s, c);
        const float invSin = 1.0f / s;
        const float coeff0 = std::sin((1.0f - t) * angle) * invSin;
        const float coeff1 = std::sin(t * angle) * invSin;
        return coeff0 * p + coeff1 * qq;
    }
    // Nearly parallel (or antiparallel without the flag): sin a is too small to divide by, so blend
    // linearly and renormalise.
    Quaternion r = (1.0f - t) * p + t * qq;
    r.normalise();
    return r;
}

// At t = 0 this gives p. At t = 1 the phase is a whole number of half turns, giving q, or −q for
// odd extraSpins, which is the same rotation. Nearly equal inputs return p without spinning.
Quaternion Quaternion::SlerpExtraSpins(float t, const Quaternion& p, const Quaternion& q, int extraSpins) {
    const float angle = Math::ACos(p.Dot(q));
    if (std::fabs(angle) < msEpsilon) {
        return p;
    }
    const float s = std::sin(angle);
    const float phase = Math::PI * static_cast<float>(extraSpins) * t;
    const float invSin = 1.0f / s;
    const float coeff0 = std::sin((1.0f - t) * angle - phase) * invSin;
    const float coeff1 = std::sin(t * angle + phase) * invSin;
    return coeff0 * p + coeff1 * q;
}

// Builds inner control points around q1 from its neighbours, for use with Squad. Inputs must be
// unit length because conjugates stand in for inverses. Evenly spaced keys make both logs equal,
// so arg is zero and a and b equal q1.
void Quaternion::Intermediate(const Quaternion& q0, const Quaternion& q1, const Quaternion& q2, Quaternion& a,
                              Quaternion& b) {
    const Quaternion q0inv = q0.UnitInverse();
    const Quaternion q1inv = q1.UnitInverse();
    const Quaternion p0 = q0inv * q1;
    const Quaternion p1 = q1inv * q2;
    const Quaternion arg = 0.25f * (p0.Log() - p1.Log());
    const Quaternion minusArg = -arg;
    a = q1 * arg.Exp();
    b = q1 * minusArg.Exp();
}

Quaternion Quaternion::Squad(float t, const Quaternion& p, const Quaternion& a, const Quaternion& b,
                             const Quaternion& q, bool shortestPath) {
    // Zero at both ends and 0.5 at the middle, so the curve meets p and q while a and b merely
    // bend it in between.
    const float slerpT = 2.0f * t * (1.0f - t);
    const Quaternion slerpP = Slerp(t, p, q, shortestPath);
    const Quaternion slerpQ = Slerp(t, a, b, false);
    return Slerp(slerpT, slerpP, slerpQ, false);
}

// Cheaper than Slerp, with no trigonometry, but the angular speed varies along the arc.
Quaternion Quaternion::nlerp(float t, const Quaternion& p, const Quaternion& q, bool shortestPath) {
    Quaternion r;
    const float c = p.Dot(q);
    if (c < 0.0f && shortestPath) {
        r = p + t * ((-q) - p);
    } else {
        r = p + t * (q - p);
    }
    r.normalise();
    return r;
}

} // namespace NorvikEngine
