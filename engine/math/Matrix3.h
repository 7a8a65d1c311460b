// Matrix3: 3×3 float matrix stored row-major (m[row][col]) acting on column vectors: (M * v)_i is
// row i · v; v * M is the row-vector product. Besides the inverse used by the physics it offers the
// general tools (SVD, symmetric eigen-solver, Euler angles) with fixed conventions.
#pragma once

#include <type_traits>

#include "math/Radian.h"
#include "math/float3.h"

namespace NorvikEngine {

class Matrix3 {
public:
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    /// Identity.
    constexpr Matrix3() = default;
    constexpr Matrix3(float e00, float e01, float e02, float e10, float e11, float e12, float e20, float e21,
                      float e22)
        : m{{e00, e01, e02}, {e10, e11, e12}, {e20, e21, e22}} {}
    explicit Matrix3(const float arr[3][3]);

    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }

    float3 GetColumn(int col) const { return {m[0][col], m[1][col], m[2][col]}; }
    void SetColumn(int col, const float3& v) {
        m[0][col] = v.x;
        m[1][col] = v.y;
        m[2][col] = v.z;
    }
    /// Sets the columns to the three axes.
    void FromAxes(const float3& xAxis, const float3& yAxis, const float3& zAxis) {
        SetColumn(0, xAxis);
        SetColumn(1, yAxis);
        SetColumn(2, zAxis);
    }

    /// Exact comparison of all nine elements.
    bool operator==(const Matrix3& r) const;
    bool operator!=(const Matrix3& r) const { return !(*this == r); }

    Matrix3 operator+(const Matrix3& r) const;
    Matrix3 operator-(const Matrix3& r) const;
    Matrix3 operator-() const;
    Matrix3 operator*(float s) const;
    friend Matrix3 operator*(float s, const Matrix3& a) { return a * s; }
    Matrix3 operator*(const Matrix3& r) const;
    /// Column-vector product M·v.
    float3 operator*(const float3& v) const;
    /// Row-vector product v·M: component j = Σi v_i·m[i][j].
    friend float3 operator*(const float3& v, const Matrix3& a);

    Matrix3 Transpose() const;
    /// Writes the adjugate into inv; if |det| ≤ tolerance returns false and leaves the adjugate
    /// unscaled, otherwise divides by det and returns true.
    bool Inverse(Matrix3& inv, float tolerance = 1e-06f) const;
    /// ZERO-started form of the above: returns whatever it left (the adjugate when singular).
    Matrix3 Inverse(float tolerance = 1e-06f) const;
    float Determinant() const;

    /// M = L·diag(S)·R with L, R orthonormal and S ≥ 0.
    void SingularValueDecomposition(Matrix3& L, float3& S, Matrix3& R) const;
    void SingularValueComposition(const Matrix3& L, const float3& S, const Matrix3& R);
    /// Gram–Schmidt orthonormalisation of the columns.
    void Orthonormalize();
    float SpectralNorm() const;

    void ToAngleAxis(float3& axis, Radian& angle) const;
    void FromAngleAxis(const float3& axis, Radian angle);

    bool ToEulerAnglesXYZ(Radian& yAngle, Radian& pAngle, Radian& rAngle) const;
    bool ToEulerAnglesXZY(Radian& yAngle, Radian& pAngle, Radian& rAngle) const;
    bool ToEulerAnglesYXZ(Radian& yAngle, Radian& pAngle, Radian& rAngle) const;
    bool ToEulerAnglesYZX(Radian& yAngle, Radian& pAngle, Radian& rAngle) const;
    bool ToEulerAnglesZXY(Radian& yAngle, Radian& pAngle, Radian& rAngle) const;
    bool ToEulerAnglesZYX(Radian& yAngle, Radian& pAngle, Radian& rAngle) const;
    void FromEulerAnglesXYZ(Radian yAngle, Radian pAngle, Radian rAngle);
    void FromEulerAnglesXZY(Radian yAngle, Radian pAngle, Radian rAngle);
    void FromEulerAnglesYXZ(Radian yAngle, Radian pAngle, Radian rAngle);
    void FromEulerAnglesYZX(Radian yAngle, Radian pAngle, Radian rAngle);
    void FromEulerAnglesZXY(Radian yAngle, Radian pAngle, Radian rAngle);
    void FromEulerAnglesZYX(Radian yAngle, Radian pAngle, Radian rAngle);

    /// Eigen-decomposition of a symmetric matrix; eigenvector i is column i of eigenVectors.
    void EigenSolveSymmetric(float eigenValues[3], float3 eigenVectors[3]) const;
    static void TensorProduct(const float3& u, const float3& v, Matrix3& product);

    static const Matrix3 ZERO;
    static const Matrix3 IDENTITY;
    static constexpr float EPSILON = 1e-06f;
    static constexpr unsigned int msSvdMaxIterations = 64;

    // Stages of the decompositions above, public so they can be tested on their own.
    static void Bidiagonalize(Matrix3& A, Matrix3& L, Matrix3& R);
    static void GolubKahanStep(Matrix3& A, Matrix3& L, Matrix3& R);
    void Tridiagonal(float diag[3], float subDiag[3]);
    bool QLAlgorithm(float diag[3], float subDiag[3]);
    static float MaxCubicRoot(const float coeff[3]);
};

inline constexpr Matrix3 Matrix3::ZERO{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Matrix3 Matrix3::IDENTITY{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

static_assert(sizeof(Matrix3) == 36);
static_assert(std::is_trivially_copyable_v<Matrix3>);

} // namespace NorvikEngine
