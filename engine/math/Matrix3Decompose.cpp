// Matrix3 decompositions: singular values (Householder bidiagonalisation, then Golub–Kahan steps),
// the symmetric eigen-solver (Householder tridiagonalisation, then QL with implicit shifts) and the
// spectral norm. None of this runs inside the physics step; it serves set-up code and tools.
#include <cmath>

#include "math/Matrix3.h"

namespace NorvikEngine {

namespace {

// Plane rotations on a pair of rows or columns: i' = c·i + s·j, j' = −s·i + c·j. Used in matched
// pairs so that M = L·A·R is preserved: a column rotation of A goes with the same row rotation of
// R, and a row rotation of A with the same column rotation of L.
void RotateRows(Matrix3& a, int i, int j, float c, float s) {
    for (int k = 0; k < 3; ++k) {
        const float ai = a[i][k], aj = a[j][k];
        a[i][k] = c * ai + s * aj;
        a[j][k] = -s * ai + c * aj;
    }
}

void RotateCols(Matrix3& a, int i, int j, float c, float s) {
    for (int k = 0; k < 3; ++k) {
        const float ai = a[k][i], aj = a[k][j];
        a[k][i] = c * ai + s * aj;
        a[k][j] = -s * ai + c * aj;
    }
}

// (c, s) with c·y + s·z = r ≥ 0 and −s·y + c·z = 0.
void Givens(float y, float z, float& c, float& s) {
    const float r = std::sqrt(y * y + z * z);
    if (r > 0.0f) {
        c = y / r;
        s = z / r;
    } else {
        c = 1.0f;
        s = 0.0f;
    }
}

// A ← A·G on columns (i, j) and R ← Gᵀ·R, with G built from (y, z).
void RightRotation(Matrix3& A, Matrix3& R, int i, int j, float y, float z) {
    float c, s;
    Givens(y, z, c, s);
    RotateCols(A, i, j, c, s);
    RotateRows(R, i, j, c, s);
}

// A ← Gᵀ·A on rows (i, j) and L ← L·G.
void LeftRotation(Matrix3& A, Matrix3& L, int i, int j, float y, float z) {
    float c, s;
    Givens(y, z, c, s);
    RotateRows(A, i, j, c, s);
    RotateCols(L, i, j, c, s);
}

void ClearOffBidiagonal(Matrix3& A) {
    A[1][0] = 0.0f;
    A[2][0] = 0.0f;
    A[2][1] = 0.0f;
    A[0][2] = 0.0f;
}

// Exact SVD of the upper-triangular 2×2 block at (k, k+1): a Jacobi rotation from the right makes
// the two columns orthogonal, a Givens rotation from the left then aligns the first with its axis.
void Solve2x2(Matrix3& A, Matrix3& L, Matrix3& R, int k) {
    const int j = k + 1;
    const float a = A[k][k], b = A[k][j], d = A[j][j];
    const float p = a * a, q = a * b, r = b * b + d * d;
    if (q != 0.0f) {
        const float tau = (r - p) / (2.0f * q);
        const float t = (tau >= 0.0f ? 1.0f : -1.0f) / (std::fabs(tau) + std::sqrt(1.0f + tau * tau));
        const float c = 1.0f / std::sqrt(1.0f + t * t);
        const float s = t * c;
        RotateCols(A, k, j, c, -s);
        RotateRows(R, k, j, c, -s);
    }
    if (A[k][k] != 0.0f || A[j][k] != 0.0f) {
        LeftRotation(A, L, k, j, A[k][k], A[j][k]);
    } else {
        // First column vanished: rotate the second column onto its own axis instead.
        LeftRotation(A, L, j, k, A[j][j], A[k][j]);
    }
    A[j][k] = 0.0f;
    A[k][j] = 0.0f;
}

} // namespace

void Matrix3::Bidiagonalize(Matrix3& A, Matrix3& L, Matrix3& R) {
    // Householder reflections H = I − 2vvᵀ/(vᵀv) from the left on columns 0 and 1 and from the
    // right on row 0 leave A upper bidiagonal; the reflections are accumulated so that the input
    // equals L·A·R.
    L = IDENTITY;
    R = IDENTITY;
    auto reflect = [](float x0, float x1, float x2, int first, float v[3]) {
        const float len = std::sqrt(x0 * x0 + x1 * x1 + x2 * x2);
        if (len <= 0.0f) {
            return false;
        }
        const float sign = x0 >= 0.0f ? 1.0f : -1.0f;
        v[0] = v[1] = v[2] = 0.0f;
        v[first] = x0 + sign * len;
        if (first + 1 < 3) {
            v[first + 1] = x1;
        }
        if (first + 2 < 3) {
            v[first + 2] = x2;
        }
        return true;
    };
    auto makeH = [](const float v[3]) {
        const float vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        const float f = 2.0f / vv;
        Matrix3 h;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                h[r][c] = (r == c ? 1.0f : 0.0f) - f * v[r] * v[c];
            }
        }
        return h;
    };
    float v[3];
    if (reflect(A[0][0], A[1][0], A[2][0], 0, v)) {
        const Matrix3 h = makeH(v);
        A = h * A;
        L = L * h;
    }
    if (reflect(A[0][1], A[0][2], 0.0f, 1, v)) {
        const Matrix3 h = makeH(v);
        A = A * h;
        R = h * R;
    }
    if (reflect(A[1][1], A[2][1], 0.0f, 1, v)) {
        const Matrix3 h = makeH(v);
        A = h * A;
        L = L * h;
    }
    ClearOffBidiagonal(A);
}

void Matrix3::GolubKahanStep(Matrix3& A, Matrix3& L, Matrix3& R) {
    // Implicit QR step on AᵀA with the Wilkinson shift of its trailing 2×2 block, done as a chase of
    // the bulge down the bidiagonal.
    const float d0 = A[0][0], e0 = A[0][1], d1 = A[1][1], e1 = A[1][2], d2 = A[2][2];
    const float t11 = e0 * e0 + d1 * d1;
    const float t12 = d1 * e1;
    const float t22 = e1 * e1 + d2 * d2;
    const float diff = 0.5f * (t11 - t22);
    const float root = std::sqrt(diff * diff + t12 * t12);
    const float denom = diff + (diff >= 0.0f ? root : -root);
    const float shift = denom != 0.0f ? t22 - t12 * t12 / denom : t22;

    RightRotation(A, R, 0, 1, d0 * d0 - shift, d0 * e0);
    LeftRotation(A, L, 0, 1, A[0][0], A[1][0]);
    RightRotation(A, R, 1, 2, A[0][1], A[0][2]);
    LeftRotation(A, L, 1, 2, A[1][1], A[2][1]);
    ClearOffBidiagonal(A);
}

void Matrix3::SingularValueDecomposition(Matrix3& L, float3& S, Matrix3& R) const {
    Matrix3 A = *this;
    Bidiagonalize(A, L, R);

    constexpr float zeroFactor = 9.5367431640625e-07f; // 2^-20
    for (unsigned int iter = 0; iter < msSvdMaxIterations; ++iter) {
        const float d0 = A[0][0], e0 = A[0][1], d1 = A[1][1], e1 = A[1][2], d2 = A[2][2];
        const float norm = std::sqrt(d0 * d0 + e0 * e0 + d1 * d1 + e1 * e1 + d2 * d2);
        const float tol = zeroFactor * norm;
        const bool zero0 = std::fabs(e0) <= tol;
        const bool zero1 = std::fabs(e1) <= tol;
        if (zero0 && zero1) {
            break;
        }
        // A zero on the diagonal stalls the shifted step (its first rotation degenerates to the
        // identity), so the superdiagonal next to it is rotated away first; this splits the
        // problem into decoupled blocks.
        if (!zero0 && std::fabs(d0) <= tol) {
            A[0][0] = 0.0f;
            LeftRotation(A, L, 1, 0, A[1][1], A[0][1]);
            LeftRotation(A, L, 2, 0, A[2][2], A[0][2]);
            ClearOffBidiagonal(A);
            continue;
        }
        if (!zero1 && std::fabs(d1) <= tol) {
            A[1][1] = 0.0f;
            LeftRotation(A, L, 2, 1, A[2][2], A[1][2]);
            if (!zero0) {
                RightRotation(A, R, 0, 1, A[0][0], A[0][1]);
            }
            ClearOffBidiagonal(A);
            continue;
        }
        if (!zero1 && std::fabs(d2) <= tol) {
            A[2][2] = 0.0f;
            RightRotation(A, R, 1, 2, A[1][1], A[1][2]);
            RightRotation(A, R, 0, 2, A[0][0], A[0][2]);
            ClearOffBidiagonal(A);
            continue;
        }
        if (zero0) {
            A[0][1] = 0.0f;
            Solve2x2(A, L, R, 1);
        } else if (zero1) {
            A[1][2] = 0.0f;
            Solve2x2(A, L, R, 0);
        } else {
            GolubKahanStep(A, L, R);
        }
    }

    // L·diag(S)·R holds with signed S; flipping the sign of S_i and of row i of R keeps the product.
    for (int i = 0; i < 3; ++i) {
        float s = A[i][i];
        if (s < 0.0f) {
            s = -s;
            for (int c = 0; c < 3; ++c) {
                R[i][c] = -R[i][c];
            }
        }
        S[i] = s;
    }
}

void Matrix3::SingularValueComposition(const Matrix3& L, const float3& S, const Matrix3& R) {
    Matrix3 tmp;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            tmp[r][c] = S[r] * R[r][c];
        }
    }
    *this = L * tmp;
}

void Matrix3::Tridiagonal(float diag[3], float subDiag[3]) {
    // One Householder reflection in the (1, 2) plane zeroes m02; afterwards *this holds the
    // orthogonal Q with original = Q·T·Qᵀ.
    const float a = m[0][0], d = m[1][1], f = m[2][2], e = m[1][2];
    float b = m[0][1], c = m[0][2];
    diag[0] = a;
    subDiag[2] = 0.0f;
    if (std::fabs(c) >= EPSILON) {
        const float len = std::sqrt(b * b + c * c);
        const float invLen = 1.0f / len;
        b *= invLen;
        c *= invLen;
        const float q = 2.0f * b * e + c * (f - d);
        diag[1] = d + c * q;
        diag[2] = f - c * q;
        subDiag[0] = len;
        subDiag[1] = e - b * q;
        *this = Matrix3(1.0f, 0.0f, 0.0f, 0.0f, b, c, 0.0f, c, -b);
    } else {
        diag[1] = d;
        diag[2] = f;
        subDiag[0] = b;
        subDiag[1] = e;
        *this = IDENTITY;
    }
}

bool Matrix3::QLAlgorithm(float diag[3], float subDiag[3]) {
    // QL with implicit Wilkinson shifts on the tridiagonal (diag, subDiag); the rotations are
    // accumulated into the columns of *this, which end as the eigenvectors.
    constexpr int maxIter = 32;
    for (int i0 = 0; i0 < 3; ++i0) {
        int i1;
        for (i1 = 0; i1 < maxIter; ++i1) {
            int i2;
            for (i2 = i0; i2 <= 1; ++i2) {
                const float tmp = std::fabs(diag[i2]) + std::fabs(diag[i2 + 1]);
                if (std::fabs(subDiag[i2]) + tmp == tmp) {
                    break;
                }
            }
            if (i2 == i0) {
                break;
            }
            float g = (diag[i0 + 1] - diag[i0]) / (2.0f * subDiag[i0]);
            float r = std::sqrt(g * g + 1.0f);
            g = diag[i2] - diag[i0] + subDiag[i0] / (g + (g < 0.0f ? -r : r));
            float sn = 1.0f, cs = 1.0f, p = 0.0f;
            for (int i3 = i2 - 1; i3 >= i0; --i3) {
                float f = sn * subDiag[i3];
                const float b = cs * subDiag[i3];
                if (std::fabs(f) >= std::fabs(g)) {
                    cs = g / f;
                    r = std::sqrt(cs * cs + 1.0f);
                    subDiag[i3 + 1] = f * r;
                    sn = 1.0f / r;
                    cs *= sn;
                } else {
                    sn = f / g;
                    r = std::sqrt(sn * sn + 1.0f);
                    subDiag[i3 + 1] = g * r;
                    cs = 1.0f / r;
                    sn *= cs;
                }
                g = diag[i3 + 1] - p;
                r = (diag[i3] - g) * sn + 2.0f * b * cs;
                p = sn * r;
                diag[i3 + 1] = g + p;
                g = cs * r - b;
                for (int i4 = 0; i4 < 3; ++i4) {
                    f = m[i4][i3 + 1];
                    m[i4][i3 + 1] = sn * m[i4][i3] + cs * f;
                    m[i4][i3] = cs * m[i4][i3] - sn * f;
                }
            }
            diag[i0] -= p;
            subDiag[i0] = g;
            subDiag[i2] = 0.0f;
        }
        if (i1 == maxIter) {
            return false;
        }
    }
    return true;
}

void Matrix3::EigenSolveSymmetric(float eigenValues[3], float3 eigenVectors[3]) const {
    Matrix3 q = *this;
    float subDiag[3];
    q.Tridiagonal(eigenValues, subDiag);
    q.QLAlgorithm(eigenValues, subDiag);
    for (int i = 0; i < 3; ++i) {
        eigenVectors[i] = q.GetColumn(i);
    }
    // Keep the eigenvector frame right-handed so that it is a rotation.
    if (eigenVectors[0].cross(eigenVectors[1]).dot(eigenVectors[2]) < 0.0f) {
        eigenVectors[2] = -eigenVectors[2];
    }
}

float Matrix3::MaxCubicRoot(const float coeff[3]) {
    // Largest root of x³ + c2·x² + c1·x + c0, whose roots are real and non-negative (it is the
    // characteristic polynomial of a positive semi-definite matrix). Newton's method started above
    // every root (Cauchy's bound) descends monotonically onto the largest one: beyond the largest
    // root the cubic is increasing and convex.
    float c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = std::fabs(coeff[i]) < EPSILON ? 0.0f : coeff[i];
    }
    float x = 1.0f + std::fmax(std::fabs(c[0]), std::fmax(std::fabs(c[1]), std::fabs(c[2])));
    for (int i = 0; i < 64; ++i) {
        const float poly = c[0] + x * (c[1] + x * (c[2] + x));
        const float deriv = c[1] + x * (2.0f * c[2] + 3.0f * x);
        if (poly <= 0.0f || deriv <= 0.0f) {
            break;
        }
        const float next = x - poly / deriv;
        if (!(next < x)) {
            break;
        }
        x = next;
    }
    return x;
}

float Matrix3::SpectralNorm() const {
    // Scale M·Mᵀ to a largest element of 1 so the cubic's coefficients stay in a good range.
    Matrix3 p;
    float pmax = 0.0f;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            p[r][c] = m[r][0] * m[c][0] + m[r][1] * m[c][1] + m[r][2] * m[c][2];
            pmax = std::fmax(pmax, std::fabs(p[r][c]));
        }
    }
    if (pmax <= 0.0f) {
        return 0.0f;
    }
    const float inv = 1.0f / pmax;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            p[r][c] *= inv;
        }
    }
    float coeff[3];
    coeff[0] = -(p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) +
                 p[0][1] * (p[2][0] * p[1][2] - p[1][0] * p[2][2]) +
                 p[0][2] * (p[1][0] * p[2][1] - p[2][0] * p[1][1]));
    coeff[1] = p[0][0] * p[1][1] - p[0][1] * p[1][0] + p[0][0] * p[2][2] - p[0][2] * p[2][0] +
               p[1][1] * p[2][2] - p[1][2] * p[2][1];
    coeff[2] = -(p[0][0] + p[1][1] + p[2][2]);
    const float root = MaxCubicRoot(coeff);
    return std::sqrt(pmax * root);
}

} // namespace NorvikEngine
