// Matrix3: element-wise algebra, inverse, axis-angle and Euler conversions. The decompositions
// (SVD, symmetric eigen-solver) are in Matrix3Decompose.cpp.
#include "math/Matrix3.h"

#include <cmath>

#include "math/Math.h"

namespace NorvikEngine {

Matrix3::Matrix3(const float arr[3][3]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[r][c] = arr[r][c];
        }
    }
}

// Exact comparison without a tolerance: two matrices that differ only by rounding are unequal, and
// a NaN element makes a matrix unequal even to itself.
bool Matrix3::operator==(const Matrix3& r) const {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (m[i][j] != r.m[i][j]) {
                return false;
            }
        }
    }
    return true;
}

Matrix3 Matrix3::operator+(const Matrix3& r) const {
    Matrix3 out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out.m[i][j] = m[i][j] + r.m[i][j];
        }
    }
    return out;
}

Matrix3 Matrix3::operator-(const Matrix3& r) const {
    Matrix3 out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out.m[i][j] = m[i][j] - r.m[i][j];
        }
    }
    return out;
}

Matrix3 Matrix3::operator-() const {
    Matrix3 out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out.m[i][j] = -m[i][j];
        }
    }
    return out;
}

Matrix3 Matrix3::operator*(float s) const {
    Matrix3 out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out.m[i][j] = s * m[i][j];
        }
    }
    return out;
}

// The product is built in a separate matrix, so either operand may also be the target of the
// assignment, as in a = a * b.
Matrix3 Matrix3::operator*(const Matrix3& r) const {
    Matrix3 out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out.m[i][j] = m[i][0] * r.m[0][j] + m[i][1] * r.m[1][j] + m[i][2] * r.m[2][j];
        }
    }
    return out;
}

// Treats v as a column vector, so in a product A * B applied to v, B acts first.
float3 Matrix3::operator*(const float3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// Treats v as a row vector, which equals Transpose() * v. For a pure rotation this applies the
// inverse rotation without building the transpose.
float3 operator*(const float3& v, const Matrix3& a) {
    return {v.x * a.m[0][0] + v.y * a.m[1][0] + v.z * a.m[2][0],
            v.x * a.m[0][1] + v.y * a.m[1][1] + v.z * a.m[2][1],
            v.x * a.m[0][2] + v.y * a.m[1][2] + v.z * a.m[2][2]};
}

Matrix3 Matrix3::Transpose() const {
    Matrix3 out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out.m[i][j] = m[j][i];
        }
    }
    return out;
}

// inv must be a different matrix from this one, because its elements are written while m is still
// being read. It is overwritten before the determinant test, so use it only when the result is
// true.
bool Matrix3::Inverse(Matrix3& inv, float tolerance) const {
    // Adjugate (transposed cofactors); det by expansion along row 0.
    inv[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    inv[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    inv[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    inv[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    inv[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    inv[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    inv[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    inv[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    inv[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];

    // The first column of the adjugate already holds the cofactors of row 0, so the determinant
    // needs just three more products. For diag(2, 4, 5), inv[0][0] is 20 and det is 40, which
    // scales to 0.5.
    const float det = m[0][0] * inv[0][0] + m[0][1] * inv[1][0] + m[0][2] * inv[2][0];
    // The tolerance is absolute, not relative to the size of the elements: scaling a matrix by
    // 0.01 shrinks its determinant a millionfold, so a well-shaped but small matrix can be
    // rejected.
    if (std::fabs(det) <= tolerance) {
        return false;
    }
    const float invDet = 1.0f / det;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            inv[i][j] *= invDet;
        }
    }
    return true;
}

// Drops the success flag; call the two-argument form directly when the matrix may be singular.
Matrix3 Matrix3::Inverse(float tolerance) const {
    Matrix3 inv = ZERO;
    Inverse(inv, tolerance);
    return inv;
}

// Uses the same row 0 expansion as Inverse(), but computes only the three cofactors it needs. A
// rotation gives 1 and a reflection −1, up to rounding.
float Matrix3::Determinant() const {
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c10 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c20 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    return m[0][0] * c00 + m[0][1] * c10 + m[0][2] * c20;
}

// The columns must be linearly independent, or a remainder has no direction left to normalise.
// Column 0 keeps its direction and the later ones are bent to fit, so the result depends on column
// order. A left-handed set stays left-handed.
void Matrix3::Orthonormalize() {
    // Gram–Schmidt on the columns: q0 = m0/|m0|, q1 = (m1 − (q0·m1)q0)/|…|, q2 likewise.
    float3 c0 = GetColumn(0);
    c0.normalise();
    float3 c1 = GetColumn(1);
    // c0 must already have unit length here, since the projection does not divide by its squared
    // length. With columns (2, 0, 0) and (3, 4, 0), the dot product is 3 and the remainder is (0,
    // 4, 0).
    c1 -= c0 * c0.dot(c1);
    c1.normalise();
    float3 c2 = GetColumn(2);
    c2 -= c0 * c0.dot(c2) + c1 * c1.dot(c2);
    c2.normalise();
    FromAxes(c0, c1, c2);
}

// Sets product to u·vᵀ, so product * w equals u scaled by the dot product of v and w. Swapping u
// and v transposes the result.
void Matrix3::TensorProduct(const float3& u, const float3& v, Matrix3& product) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            product[r][c] = u[r] * v[c];
        }
    }
}

// Expects a pure rotation, since the trace formula does not hold with scale. The angle comes back
// in 0 to π; a turn beyond π is reported as the shorter turn about the opposite axis.
void Matrix3::ToAngleAxis(float3& axis, Radian& angle) const {
    // cos a = (trace − 1)/2; the axis comes from the skew part except at a = 0 (any axis) and
    // a = π (skew part vanishes; read the axis from the symmetric part instead).
    const float trace = m[0][0] + m[1][1] + m[2][2];
    const float cosA = 0.5f * (trace - 1.0f);
    angle = Radian(Math::ACos(cosA));
    if (angle.valueRadians() > 0.0f) {
        if (angle.valueRadians() < Math::PI) {
            // These differences equal 2·sin(a) times the axis, and sin(a) is positive in this
            // branch, so normalising keeps the right sign. A quarter turn about Z gives (0, 0, 2),
            // hence the axis (0, 0, 1).
            axis = float3(m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1]);
            axis.normalise();
        } else {
            float half;
            if (m[0][0] >= m[1][1]) {
                if (m[0][0] >= m[2][2]) {
                    // The root is 2·|n.x|. The positive sign is a free choice, because n and −n
                    // describe the same half turn; the off-diagonal elements 2·n.x·n.y and
                    // 2·n.x·n.z then give the others matching signs. diag(1, −1, −1) yields (1, 0,
                    // 0).
                    axis.x = 0.5f * std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1.0f);
                    half = 0.5f / axis.x;
                    axis.y = half * m[0][1];
                    axis.z = half * m[0][2];
                } else {
                    axis.z = 0.5f * std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1.0f);
                    half = 0.5f / axis.z;
                    axis.x = half * m[0][2];
                    axis.y = half * m[1][2];
                }
            } else {
                if (m[1][1] >= m[2][2]) {
                    axis.y = 0.5f * std::sqrt(m[1][1] - m[0][0] - m[2][2] + 1.0f);
                    half = 0.5f / axis.y;
                    axis.x = half * m[0][1];
                    axis.z = half * m[1][2];
                } else {
                    axis.z = 0.5f * std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1.0f);
                    half = 0.5f / axis.z;
                    axis.x = half * m[0][2];
                    axis.y = half * m[1][2];
                }
            }
        }
    } else {
        axis = float3::UNIT_X;
    }
}

// Rodrigues' formula for a right-handed turn. The axis must have unit length, as it is not
// normalised here, and other lengths do not give a rotation. A quarter turn about Y sets m02 to 1
// and m20 to −1, which carries Z onto X.
void Matrix3::FromAngleAxis(const float3& axis, Radian angle) {
    const float c = std::cos(angle.valueRadians());
    const float s = std::sin(angle.valueRadians());
    const float oneMinusCos = 1.0f - c;
    const float x2 = axis.x * axis.x, y2 = axis.y * axis.y, z2 = axis.z * axis.z;
    const float xym = axis.x * axis.y * oneMinusCos;
    const float xzm = axis.x * axis.z * oneMinusCos;
    const float yzm = axis.y * axis.z * oneMinusCos;
    const float xs = axis.x * s, ys = axis.y * s, zs = axis.z * s;
    m[0][0] = x2 * oneMinusCos + c;
    m[0][1] = xym - zs;
    m[0][2] = xzm + ys;
    m[1][0] = xym + zs;
    m[1][1] = y2 * oneMinusCos + c;
    m[1][2] = yzm - xs;
    m[2][0] = xzm - ys;
    m[2][1] = yzm + xs;
    m[2][2] = z2 * oneMinusCos + c;
}

namespace {

Matrix3 RotX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c};
}
// The minus sign sits below the diagonal here, unlike in RotX and RotZ, because a positive turn
// about Y carries Z towards X.
Matrix3 RotY(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c};
}
Matrix3 RotZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f};
}

} // namespace

// Each ToEulerAngles form reads the middle angle from the one element that is ±sin(b) and the outer
// two from atan2 of the elements that carry them with cos(b) factored out. At gimbal lock cos(b) = 0
// couples the outer angles; the third is then set to 0 and the first absorbs the whole rotation.

bool Matrix3::ToEulerAnglesXYZ(Radian& yAngle, Radian& pAngle, Radian& rAngle) const {
    // R = Rx(a)·Ry(b)·Rz(c); m02 = sin b.
    pAngle = Radian(Math::ASin(m[0][2]));
    // Math::ASin() returns exactly ±HALF_PI only once the element reaches ±1, so these comparisons
    // pick out gimbal lock itself and not its neighbourhood. In all six forms the outputs are
    // first, middle and last factor, whatever axis each belongs to, and false still comes with
    // usable angles.
    if (pAngle.valueRadians() < Math::HALF_PI) {
        if (pAngle.valueRadians() > -Math::HALF_PI) {
            yAngle = Radian(std::atan2(-m[1][2], m[2][2]));
            rAngle = Radian(std::atan2(-m[0][1], m[0][0]));
            return true;
        }
        // At b = −π/2 only a − c is determined: m10 = sin(c − a) and m11 = cos(c − a), hence the
        // negation. For a = 30° and c = 10° this gives 20° and 0.
        yAngle = Radian(-std::atan2(m[1][0], m[1][1]));
        rAngle = Radian(0.0f);
        return false;
    }
    // At b = π/2 only the sum is determined: m10 = sin(a + c) and m11 = cos(a + c), so 30° and 10°
    // come back as 40° and 0.
    yAngle = Radian(std::atan2(m[1][0], m[1][1]));
    rAngle = Radian(0.0f);
    return false;
}

bool Matrix3::ToEulerAnglesXZY(Radian& yAngle, Radian& pAngle, Radian& rAngle) const {
    // R = Rx(a)·Rz(b)·Ry(c); m01 = −sin b.
    pAngle = Radian(Math::ASin(-m[0][1]));
    if (pAngle.valueRadians() < Math::HALF_PI) {
        if (pAngle.valueRadians() > -Math::HALF_PI) {
            yAngle = Radian(std::atan2(m[2][1], m[1][1]));
            rAngle = Radian(std::atan2(m[0][2], m[0][0]));
            return true;
        }
        // Here the lower lock fixes a + c, as m20 = −sin(a + c) and m22 = cos(a + c); the upper
        // one below fixes a − c.
        yAngle = Radian(-std::atan2(m[2][0], m[2][2]));
        rAngle = Radian(0.0f);
        return false;
    }
    yAngle = Radian(std::atan2(m[2][0], m[2][2]));
    rAngle = Radian(0.0f);
    return false;
}

bool Matrix3::ToEulerAnglesYXZ(Radian& yAngle, Radian& pAngle, Radian& rAngle) const {
    // R = Ry(a)·Rx(b)·Rz(c); m12 = −sin b.
    pAngle = Radian(Math::ASin(-m[1][2]));
    if (pAngle.valueRadians() < Math::HALF_PI) {
        if (pAngle.valueRadians() > -Math::HALF_PI) {
            yAngle = Radian(std::atan2(m[0][2], m[2][2]));
            rAngle = Radian(std::atan2(m[1][0], m[1][1]));
            return true;
        }
        // m01 = −sin(a + c) at this end and sin(a − c) at the other, which is why only this branch
        // negates it.
        yAngle = Radian(std::atan2(-m[0][1], m[0][0]));
        rAngle = Radian(0.0f);
        return false;
    }
    yAngle = Radian(std::atan2(m[0][1], m[0][0]));
    rAngle = Radian(0.0f);
    return false;
}

bool Matrix3::ToEulerAnglesYZX(Radian& yAngle, Radian& pAngle, Radian& rAngle) const {
    // R = Ry(a)·Rz(b)·Rx(c); m10 = sin b.
    pAngle = Radian(Math::ASin(m[1][0]));
    if (pAngle.valueRadians() < Math::HALF_PI) {
        if (pAngle.valueRadians() > -Math::HALF_PI) {
            yAngle = Radian(std::atan2(-m[2][0], m[0][0]));
            rAngle = Radian(std::atan2(-m[1][2], m[1][1]));
            return true;
        }
        yAngle = Radian(-std::atan2(m[2][1], m[2][2]));
        rAngle = Radian(0.0f);
        return false;
    }
    yAngle = Radian(std::atan2(m[2][1], m[2][2]));
    rAngle = Radian(0.0f);
    return false;
}

bool Matrix3::ToEulerAnglesZXY(Radian& yAngle, Radian& pAngle, Radian& rAngle) const {
    // R = Rz(a)·Rx(b)·Ry(c); m21 = sin b.
    pAngle = Radian(Math::ASin(m[2][1]));
    if (pAngle.valueRadians() < Math::HALF_PI) {
        if (pAngle.valueRadians() > -Math::HALF_PI) {
            yAngle = Radian(std::atan2(-m[0][1], m[1][1]));
            rAngle = Radian(std::atan2(-m[2][0], m[2][2]));
            return true;
        }
        yAngle = Radian(-std::atan2(m[0][2], m[0][0]));
        rAngle = Radian(0.0f);
        return false;
    }
    yAngle = Radian(std::atan2(m[0][2], m[0][0]));
    rAngle = Radian(0.0f);
    return false;
}

bool Matrix3::ToEulerAnglesZYX(Radian& yAngle, Radian& pAngle, Radian& rAngle) const {
    // R = Rz(a)·Ry(b)·Rx(c); m20 = −sin b.
    pAngle = Radian(Math::ASin(-m[2][0]));
    if (pAngle.valueRadians() < Math::HALF_PI) {
        if (pAngle.valueRadians() > -Math::HALF_PI) {
            yAngle = Radian(std::atan2(m[1][0], m[0][0]));
            rAngle = Radian(std::atan2(m[2][1], m[2][2]));
            return true;
        }
        // Both arguments are negated because m01 = −sin(a + c) and m02 = −cos(a + c) here; atan2
        // needs both signs to find the quadrant.
        yAngle = Radian(std::atan2(-m[0][1], -m[0][2]));
        rAngle = Radian(0.0f);
        return false;
    }
    yAngle = Radian(std::atan2(-m[0][1], m[0][2]));
    rAngle = Radian(0.0f);
    return false;
}

// The rightmost factor acts first on a column vector, so this turns by c about Z, then b about Y,
// then a about X. ToEulerAnglesXYZ() recovers the same angles, up to rounding, when b lies
// strictly between −π/2 and π/2 and the others between −π and π.
void Matrix3::FromEulerAnglesXYZ(Radian a, Radian b, Radian c) {
    *this = RotX(a.valueRadians()) * (RotY(b.valueRadians()) * RotZ(c.valueRadians()));
}
void Matrix3::FromEulerAnglesXZY(Radian a, Radian b, Radian c) {
    *this = RotX(a.valueRadians()) * (RotZ(b.valueRadians()) * RotY(c.valueRadians()));
}
void Matrix3::FromEulerAnglesYXZ(Radian a, Radian b, Radian c) {
    *this = RotY(a.valueRadians()) * (RotX(b.valueRadians()) * RotZ(c.valueRadians()));
}
void Matrix3::FromEulerAnglesYZX(Radian a, Radian b, Radian c) {
    *this = RotY(a.valueRadians()) * (RotZ(b.valueRadians()) * RotX(c.valueRadians()));
}
void Matrix3::FromEulerAnglesZXY(Radian a, Radian b, Radian c) {
    *this = RotZ(a.valueRadians()) * (RotX(b.valueRadians()) * RotY(c.valueRadians()));
}
void Matrix3::FromEulerAnglesZYX(Radian a, Radian b, Radian c) {
    *this = RotZ(a.valueRadians()) * (RotY(b.valueRadians()) * RotX(c.valueRadians()));
}

} // namespace NorvikEngine
