/*
 * Checks 3x3 matrix arithmetic, inversion, rotation conversions and decompositions, largely
 * through identities that must hold rather than stored results: a matrix times its inverse, a
 * rotation rebuilt from its extracted angles, a product recomposed from its factors. Tables of
 * cases drive the larger tests, and a scoped trace names the failing case in several of them. The
 * tests share only constants, so they can run in any order. Exact comparisons are used where the
 * arithmetic should agree to the last bit, tolerances elsewhere.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "math/Math.h"

namespace NorvikEngine {
namespace {

using test::Near;

// Neither symmetric nor singular (its determinant is about 27.8), so a mix-up of rows and columns
// shows in the products and the inverse exists.
const Matrix3 kGeneral(2.0f, -1.0f, 0.5f, 0.3f, 4.0f, -2.0f, 1.0f, 0.7f, 3.0f);

TEST(Matrix3, ProductsFollowRowMajorColumnVectorConvention) {
    const float3 v(1, 2, 3);
    // Each result component is a row of the matrix dotted with v: the first is 2·1 − 1·2 + 0.5·3 =
    // 1.5.
    EXPECT_EQ(kGeneral * v, float3(2 - 2 + 1.5f, 0.3f + 8 - 6, 1 + 1.4f + 9));
    EXPECT_EQ(v * kGeneral, kGeneral.Transpose() * v);
    EXPECT_TRUE(Near((kGeneral * kGeneral.Transpose()) * v, kGeneral * (kGeneral.Transpose() * v), 1e-5f));
    EXPECT_EQ(2.0f * kGeneral, kGeneral + kGeneral);
    EXPECT_EQ(kGeneral - kGeneral, Matrix3::ZERO);
    EXPECT_EQ(-kGeneral + kGeneral, Matrix3::ZERO);
    Matrix3 t;
    // Element [r][c] is the first vector's r times the second's c, so row 1 is 2·(4, 5, 6) = (8,
    // 10, 12). Swapped arguments would give the transpose.
    Matrix3::TensorProduct(float3(1, 2, 3), float3(4, 5, 6), t);
    EXPECT_EQ(t, Matrix3(4, 5, 6, 8, 10, 12, 12, 15, 18));
}

TEST(Matrix3, Inverse) {
    Matrix3 inv;
    ASSERT_TRUE(kGeneral.Inverse(inv, 1e-6f));
    EXPECT_TRUE(Near(kGeneral * inv, Matrix3::IDENTITY, 1e-6f));
    // Tolerance 0 ties the overload that returns the matrix, called with its default tolerance, to
    // the same elements as the one that fills an output.
    EXPECT_TRUE(Near(kGeneral.Inverse(), inv, 0.0f));

    // Singular (zero middle column): false, and the output keeps the unscaled adjugate.
    const Matrix3 singular(1, 0, 2, 3, 0, 4, 5, 0, 6);
    // Starts as the identity so that an output left untouched would fail the comparison below.
    Matrix3 adj = Matrix3::IDENTITY;
    EXPECT_FALSE(singular.Inverse(adj, 1e-6f));
    // The determinant is 0, but the cofactors of the middle column are not: −(3·6 − 4·5) = 2, 1·6
    // − 2·5 = −4 and −(1·4 − 2·3) = 2. Transposed, they form the middle row.
    const Matrix3 expectedAdj(0, 0, 0, 2, -4, 2, 0, 0, 0);
    EXPECT_EQ(adj, expectedAdj);
    // This overload has no success flag, so a caller gets the same unscaled adjugate and cannot
    // recognise a singular matrix by a zero result.
    EXPECT_EQ(singular.Inverse(1e-6f), expectedAdj);
    EXPECT_NE(singular.Inverse(1e-6f), Matrix3::ZERO);
}

TEST(Matrix3, AngleAxisRoundTrip) {
    struct Case {
        float3 axis;
        float angle;
    };
    const Case cases[] = {
        {{0, 0, 1}, 0.0f},     {{1, 2, 3}, 0.8f},     {{-1, 0.5f, 0.2f}, 2.9f},    {{1, 0, 0}, Math::PI},
        {{0, 1, 0}, Math::PI}, {{0, 0, 1}, Math::PI}, {{0.3f, 1, 0.2f}, Math::PI}, {{1, 1, 0}, Math::PI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const float3 axis = c.axis.normalisedCopy();
        Matrix3 m;
        m.FromAngleAxis(axis, Radian(c.angle));
        Matrix3 fromQuaternion;
        Quaternion(Radian(c.angle), axis).ToRotationMatrix(fromQuaternion);
        EXPECT_TRUE(Near(m, fromQuaternion, 1e-6f));
        float3 outAxis;
        Radian outAngle;
        m.ToAngleAxis(outAxis, outAngle);
        // The cosine is flat near a half turn: an error of 1e-7 in it already shifts the angle by
        // about 4.5e-4. Hence a much wider tolerance than for building the matrix.
        EXPECT_NEAR(outAngle.valueRadians(), c.angle, 1e-3f);
        if (c.angle == 0.0f) {
            // A zero rotation has no axis of its own. The result is X by convention, although this
            // case went in with Z.
            EXPECT_EQ(outAxis, float3::UNIT_X);
        } else {
            // At a half turn, axis and −axis give the same matrix, so the extracted axis may
            // differ in sign from the input. Rebuilding the matrix accepts either.
            Matrix3 back;
            back.FromAngleAxis(outAxis, outAngle);
            EXPECT_TRUE(Near(back, m, 1e-3f));
        }
    }
}

// One row per axis order: the conversion from angles, its inverse, and a reference product of
// single-axis rotations taking the angles in the same order.
struct EulerOrder {
    const char* name;
    void (Matrix3::*from)(Radian, Radian, Radian);
    bool (Matrix3::*to)(Radian&, Radian&, Radian&) const;
    Matrix3 (*compose)(float, float, float);
};

Matrix3 Rot(const float3& axis, float a) {
    Matrix3 m;
    m.FromAngleAxis(axis, Radian(a));
    return m;
}
const float3 X = float3::UNIT_X, Y = float3::UNIT_Y, Z = float3::UNIT_Z;

// The name lists the factors from left to right. With column vectors the rightmost acts first, so
// "XYZ" turns about Z, then Y, then X.
const EulerOrder kOrders[] = {
    {"XYZ", &Matrix3::FromEulerAnglesXYZ, &Matrix3::ToEulerAnglesXYZ,
     [](float a, float b, float c) { return Rot(X, a) * (Rot(Y, b) * Rot(Z, c)); }},
    {"XZY", &Matrix3::FromEulerAnglesXZY, &Matrix3::ToEulerAnglesXZY,
     [](float a, float b, float c) { return Rot(X, a) * (Rot(Z, b) * Rot(Y, c)); }},
    {"YXZ", &Matrix3::FromEulerAnglesYXZ, &Matrix3::ToEulerAnglesYXZ,
     [](float a, float b, float c) { return Rot(Y, a) * (Rot(X, b) * Rot(Z, c)); }},
    {"YZX", &Matrix3::FromEulerAnglesYZX, &Matrix3::ToEulerAnglesYZX,
     [](float a, float b, float c) { return Rot(Y, a) * (Rot(Z, b) * Rot(X, c)); }},
    {"ZXY", &Matrix3::FromEulerAnglesZXY, &Matrix3::ToEulerAnglesZXY,
     [](float a, float b, float c) { return Rot(Z, a) * (Rot(X, b) * Rot(Y, c)); }},
    {"ZYX", &Matrix3::FromEulerAnglesZYX, &Matrix3::ToEulerAnglesZYX,
     [](float a, float b, float c) { return Rot(Z, a) * (Rot(Y, b) * Rot(X, c)); }},
};

TEST(Matrix3, EulerAnglesRoundTripInEveryOrder) {
    for (const EulerOrder& o : kOrders) {
        SCOPED_TRACE(o.name);
        Matrix3 m;
        (m.*o.from)(Radian(0.4f), Radian(-0.9f), Radian(2.3f));
        EXPECT_TRUE(Near(m, o.compose(0.4f, -0.9f, 2.3f), 1e-6f));
        Radian a, b, c;
        // The middle angle −0.9 lies inside ±π/2 and the outer two inside ±π, so the angles are
        // unique and can be compared directly, not just through a rebuilt matrix.
        EXPECT_TRUE((m.*o.to)(a, b, c));
        EXPECT_NEAR(a.valueRadians(), 0.4f, 1e-5f);
        EXPECT_NEAR(b.valueRadians(), -0.9f, 1e-5f);
        EXPECT_NEAR(c.valueRadians(), 2.3f, 1e-5f);
    }
}

// At the middle angle ±π/2 the outer two axes coincide: the result is false, the third angle is 0
// and the first carries the whole remaining rotation, so the angles still rebuild the matrix.
TEST(Matrix3, EulerAnglesAtGimbalLock) {
    for (const EulerOrder& o : kOrders) {
        // For XYZ at +π/2 the matrix depends only on the sum of the outer angles, so (0.3, 0.5)
        // comes back as about (0.8, 0); at −π/2 it depends on their difference and comes back as
        // about (−0.2, 0). The inputs are therefore not recovered, and the rebuilt matrix is
        // compared instead.
        for (float middle : {Math::HALF_PI, -Math::HALF_PI}) {
            SCOPED_TRACE(std::string(o.name) + (middle > 0 ? " +" : " -"));
            Matrix3 m;
            (m.*o.from)(Radian(0.3f), Radian(middle), Radian(0.5f));
            Radian a, b, c;
            EXPECT_FALSE((m.*o.to)(a, b, c));
            EXPECT_EQ(c.valueRadians(), 0.0f);
            EXPECT_NEAR(b.valueRadians(), middle, 1e-6f);
            Matrix3 rebuilt;
            (rebuilt.*o.from)(a, b, c);
            EXPECT_TRUE(Near(rebuilt, m, 1e-3f));
        }
    }
    // Exactly m02 = 1 (the clamped arcsine path) for the XYZ order.
    const Matrix3 lock(0, 0, 1, 0, 1, 0, -1, 0, 0);
    // The third angle starts at 7 to show that the false path still writes it.
    Radian a, b, c(7.0f);
    EXPECT_FALSE(lock.ToEulerAnglesXYZ(a, b, c));
    EXPECT_EQ(c.valueRadians(), 0.0f);
    EXPECT_EQ(b.valueRadians(), Math::HALF_PI);
}

// Accepts reflections as well as rotations, since a determinant of −1 also satisfies this product.
// Where handedness matters it needs a separate check.
bool IsOrthonormal(const Matrix3& m, float tol) {
    return Near(m * m.Transpose(), Matrix3::IDENTITY, tol);
}

TEST(Matrix3, SingularValueDecompositionReconstructs) {
    struct Case {
        const char* name;
        Matrix3 m;
    };
    Matrix3 rotation;
    rotation.FromAngleAxis(float3(1, 2, -1).normalisedCopy(), Radian(1.2f));
    const Case cases[] = {
        {"general", kGeneral},
        {"identity", Matrix3::IDENTITY},
        {"zero", Matrix3::ZERO},
        {"rotation", rotation},
        {"negative diagonal", Matrix3(-3, 0, 0, 0, 2, 0, 0, 0, -1)},
        {"rank two", Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)},
        {"rank one", Matrix3(1, 2, 3, 2, 4, 6, -1, -2, -3)},
        {"zero middle column", Matrix3(1, 0, 2, 3, 0, 4, 5, 0, 6)},
        {"bidiagonal with zero diagonal", Matrix3(0, 1, 0, 0, 2, 1, 0, 0, 3)},
        {"zero middle diagonal", Matrix3(1, 1, 0, 0, 0, 1, 0, 0, 3)},
        {"zero last diagonal", Matrix3(1, 1, 0, 0, 2, 1, 0, 0, 0)},
        {"wide spread", Matrix3(1000, 1, 0, 0, 1, 0.001f, 0, 0, 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix3 L, R;
        float3 S;
        c.m.SingularValueDecomposition(L, S, R);
        EXPECT_TRUE(IsOrthonormal(L, 1e-5f));
        EXPECT_TRUE(IsOrthonormal(R, 1e-5f));
        EXPECT_GE(S.x, 0.0f);
        EXPECT_GE(S.y, 0.0f);
        EXPECT_GE(S.z, 0.0f);
        Matrix3 back;
        back.SingularValueComposition(L, S, R);
        // Makes the tolerance relative to the largest element but never tighter than 1e-5: the
        // case with 1000 is allowed 1e-2, the zero matrix 1e-5.
        float scale = 1.0f;
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col) {
                scale = std::fmax(scale, std::fabs(c.m[r][col]));
            }
        }
        EXPECT_TRUE(Near(back, c.m, 1e-5f * scale));
    }
    // Singular values of a rotation are all 1; of the rank-one case two vanish.
    Matrix3 L, R;
    float3 S;
    rotation.SingularValueDecomposition(L, S, R);
    EXPECT_TRUE(Near(S, float3::UNIT_SCALE, 1e-5f));
    Matrix3(1, 2, 3, 2, 4, 6, -1, -2, -3).SingularValueDecomposition(L, S, R);
    // The rows are multiples 1, 2, −1 of (1, 2, 3), so the one nonzero singular value is √6·√14 ≈
    // 9.165. For nonnegative values, a zero sum of pairwise products means that at least two
    // vanish, whatever their order.
    EXPECT_NEAR(S.x + S.y + S.z, std::sqrt(14.0f * 6.0f), 1e-4f);
    EXPECT_NEAR(S.x * S.y + S.y * S.z + S.x * S.z, 0.0f, 1e-3f);
}

TEST(Matrix3, SpectralNormIsLargestSingularValue) {
    const Matrix3 cases[] = {kGeneral, Matrix3(-3, 0, 0, 0, 2, 0, 0, 0, -1),
                             Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9), Matrix3(0, 0, 0, 0, 0, 0, 0, 0, 5)};
    for (const Matrix3& m : cases) {
        Matrix3 L, R;
        float3 S;
        m.SingularValueDecomposition(L, S, R);
        // Takes the maximum explicitly, so the test does not depend on the order in which the
        // decomposition returns its values.
        const float largest = std::fmax(S.x, std::fmax(S.y, S.z));
        EXPECT_NEAR(m.SpectralNorm(), largest, 1e-4f * largest);
    }
    EXPECT_EQ(Matrix3::ZERO.SpectralNorm(), 0.0f);
}

TEST(Matrix3, EigenSolveSymmetric) {
    const Matrix3 cases[] = {
        Matrix3(4, 1, 2, 1, 3, 0.5f, 2, 0.5f, 5),
        Matrix3(2, 0, 0, 0, -1, 0, 0, 0, 7), // already diagonal (no Householder step)
        Matrix3(1, 1, 1, 1, 1, 1, 1, 1, 1),  // repeated eigenvalue 0
        Matrix3(3, 0, 1e-7f, 0, 3, 0, 1e-7f, 0, 3),
    };
    for (const Matrix3& m : cases) {
        float values[3];
        float3 vectors[3];
        m.EigenSolveSymmetric(values, vectors);
        Matrix3 q;
        q.FromAxes(vectors[0], vectors[1], vectors[2]);
        EXPECT_TRUE(IsOrthonormal(q, 1e-5f));
        // Orthonormality alone would allow a left-handed set; a positive triple product rules that
        // out.
        EXPECT_GT(vectors[0].cross(vectors[1]).dot(vectors[2]), 0.0f);
        for (int i = 0; i < 3; ++i) {
            // Checks the defining equation instead of fixed vectors, because a repeated eigenvalue
            // leaves its eigenvectors free within a plane. It also ties each value to the vector
            // at the same index.
            EXPECT_TRUE(Near(m * vectors[i], vectors[i] * values[i], 1e-5f));
        }
    }
}

} // namespace
} // namespace NorvikEngine
