/*
 * Checks vector arithmetic, conversion to and from the plain norvik_ records, and quaternion
 * algebra, conversions and interpolation. Quaternion results are tested both as four numbers and
 * by their effect on vectors, which ties the product, matrix and axis forms to one convention.
 * Where a conversion may return either sign, SameRotation is used; Near is kept where the sign
 * itself is part of the result. The tests share no mutable state, so their order does not matter.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "math/Math.h"
#include "math/Ray.h"

namespace NorvikEngine {
namespace {

using test::Near;
using test::SameRotation;

TEST(Float3, ConstantsAndArithmetic) {
    struct Case {
        float3 v, expected;
    };
    const Case cases[] = {
        {float3::ZERO, {0, 0, 0}},
        {float3::UNIT_X, {1, 0, 0}},
        {float3::UNIT_Y, {0, 1, 0}},
        {float3::UNIT_Z, {0, 0, 1}},
        {float3::NEGATIVE_UNIT_X, {-1, 0, 0}},
        {float3::NEGATIVE_UNIT_Y, {0, -1, 0}},
        {float3::NEGATIVE_UNIT_Z, {0, 0, -1}},
        {float3::UNIT_SCALE, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v, c.expected);
    }

    // These components and the results below have exact binary representations, so the checks can
    // demand equality: the dot product is −4 + 10 + 1.5 = 7.5.
    const float3 a(1, 2, 3), b(-4, 5, 0.5f);
    EXPECT_EQ(a + b, float3(-3, 7, 3.5f));
    EXPECT_EQ(a - b, float3(5, -3, 2.5f));
    EXPECT_EQ(-a, float3(-1, -2, -3));
    EXPECT_EQ(a * 2.0f, float3(2, 4, 6));
    EXPECT_EQ(2.0f * a, float3(2, 4, 6));
    // Vector times vector multiplies component by component; it is neither the dot nor the cross
    // product.
    EXPECT_EQ(a * b, float3(-4, 10, 1.5f));
    EXPECT_EQ(a.dot(b), 7.5f);
    EXPECT_EQ(float3::UNIT_X.cross(float3::UNIT_Y), float3::UNIT_Z); // right-handed
    EXPECT_EQ(a.cross(b).dot(a), 0.0f);
    EXPECT_EQ(a.squaredLength(), 14.0f);
    EXPECT_EQ(float3(3, 4, 0).length(), 5.0f);
    // Floats near 3 are about 2.4e-7 apart, so this literal lies two steps above 3 and must
    // compare unequal.
    EXPECT_NE(a, float3(1, 2, 3.0000005f)); // exact, no tolerance
}

TEST(Float3, NormaliseLeavesZeroVectorZero) {
    float3 z = float3::ZERO;
    // The return value is the length before scaling. For a zero vector that is 0, and the vector
    // must stay as it is rather than turn into NaN from a division by zero.
    EXPECT_EQ(z.normalise(), 0.0f);
    EXPECT_EQ(z, float3::ZERO);
    float3 v(0, 3, 4);
    EXPECT_EQ(v.normalise(), 5.0f);
    EXPECT_TRUE(Near(v, {0, 0.6f, 0.8f}, 1e-7f));
}

TEST(Float3, RecordsConvertByteForByte) {
    const norvik_float3 rec{1.5f, -2.25f, 3.0f};
    const float3 v = rec;
    // Comparing bytes rather than members also catches a changed member order or layout, which
    // code that treats the two types as the same memory would depend on.
    EXPECT_EQ(std::memcmp(&v, &rec, sizeof v), 0);
    const norvik_float3 back = v;
    EXPECT_EQ(std::memcmp(&back, &rec, sizeof rec), 0);

    const norvik_quaternion qrec{0.1f, 0.2f, 0.3f, 0.9f};
    const Quaternion q = qrec;
    EXPECT_EQ(std::memcmp(&q, &qrec, sizeof q), 0);
    EXPECT_EQ(q.w, 0.9f); // w is last in both

    const norvik_ray rrec{{1, 2, 3}, {0, -1, 0}};
    const Ray ray = rrec;
    EXPECT_EQ(std::memcmp(&ray, &rrec, sizeof ray), 0);
    // The origin plus 2 times the direction: y goes from 2 to 2 − 2 = 0.
    EXPECT_EQ(ray.getPoint(2.0f), float3(1, 0, 3));
}

TEST(Quaternion, RotatesQuarterTurnAboutY) {
    Quaternion q;
    q.FromAngleAxis(Radian(Math::HALF_PI), float3::UNIT_Y);
    // Fixes the sense of rotation as right-handed: a positive quarter turn about Y takes X to −Z
    // and Z to X. An opposite sense would flip both signs.
    EXPECT_TRUE(Near(q * float3::UNIT_X, float3::NEGATIVE_UNIT_Z, 1e-6f));
    EXPECT_TRUE(Near(q * float3::UNIT_Z, float3::UNIT_X, 1e-6f));
}

TEST(Quaternion, ProductComposesRotations) {
    const Quaternion a(Radian(0.7f), float3(1, 2, 3).normalisedCopy());
    const Quaternion b(Radian(-1.9f), float3(-2, 0.5f, 1).normalisedCopy());
    const float3 v(0.3f, -1.2f, 2.0f);
    // In a * b the right factor acts on the vector first, matching the matrix product with column
    // vectors.
    EXPECT_TRUE(Near((a * b) * v, a * (b * v), 1e-5f));
    // Hamilton convention: i·j = k.
    EXPECT_EQ(Quaternion(1, 0, 0, 0) * Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0));
}

TEST(Quaternion, Inverses) {
    EXPECT_EQ(Quaternion::ZERO.Inverse(), Quaternion::ZERO);
    // The squared norm is 0.16 + 1 + 4 + 0.25 = 5.41. Inverse has to divide by it, while
    // UnitInverse only negates x, y and z and is a true inverse just for unit quaternions such as
    // u below.
    const Quaternion q(0.4f, -1.0f, 2.0f, 0.5f); // not unit
    EXPECT_TRUE(Near(q * q.Inverse(), Quaternion::IDENTITY, 1e-6f));
    EXPECT_EQ(q.UnitInverse(), Quaternion(-0.4f, 1.0f, -2.0f, 0.5f));
    const Quaternion u(Radian(1.1f), float3::UNIT_Z);
    EXPECT_TRUE(Near(u.UnitInverse() * (u * float3(1, 2, 3)), float3(1, 2, 3), 1e-5f));
}

TEST(Quaternion, AngleAxisRoundTrip) {
    // Both outputs start with values the identity cannot produce, so the checks prove that they
    // are written even when there is no rotation.
    Radian angle(5.0f);
    float3 axis(9, 9, 9);
    Quaternion::IDENTITY.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle.valueRadians(), 0.0f);
    EXPECT_EQ(axis, float3::UNIT_X);

    const float3 dir = float3(1, -2, 0.5f).normalisedCopy();
    Quaternion(Radian(2.5f), dir).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle.valueRadians(), 2.5f, 1e-5f);
    EXPECT_TRUE(Near(axis, dir, 1e-5f));
}

// Every branch of the matrix conversion: positive trace, and each of the three largest-diagonal
// cases, including the tie m00 == m11 that keeps index 0.
TEST(Quaternion, RotationMatrixRoundTripsThroughEveryBranch) {
    struct Case {
        const char* name;
        float angle;
        float3 axis;
    };
    // The trace is 1 + 2·cos(angle): about 2.65 for 0.6, but −1 for a half turn and −0.98 for 3.0,
    // which leaves the choice to the largest diagonal element. For the tie the diagonal is (0, 0,
    // −1).
    const Case cases[] = {
        {"positive trace", 0.6f, {0.2f, 0.9f, -0.4f}},
        {"half turn about x", Math::PI, {1, 0, 0}},
        {"half turn about y", Math::PI, {0, 1, 0}},
        {"half turn about z", Math::PI, {0, 0, 1}},
        {"near half turn, y largest", 3.0f, {0.3f, 1.0f, 0.2f}},
        {"tie m00 == m11", Math::PI, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quaternion q(Radian(c.angle), c.axis.normalisedCopy());
        Matrix3 m;
        q.ToRotationMatrix(m);
        Quaternion back;
        back.FromRotationMatrix(m);
        // The matrix does not record the quaternion's sign, so the result may be q or −q.
        EXPECT_TRUE(SameRotation(back, q, 2e-6f));
        const float3 v(0.3f, -0.7f, 1.1f);
        EXPECT_TRUE(Near(m * v, q * v, 2e-6f));
    }
}

TEST(Quaternion, AxesAreMatrixColumns) {
    const Quaternion q(Radian(0.9f), float3(1, 1, 1).normalisedCopy());
    float3 axes[3];
    q.ToAxes(axes);
    // Each axis is the image of a unit vector under q. For this rotation the matrix is not
    // symmetric, so returning rows instead of columns would fail.
    EXPECT_TRUE(Near(axes[0], q * float3::UNIT_X, 1e-6f));
    EXPECT_TRUE(Near(axes[1], q * float3::UNIT_Y, 1e-6f));
    EXPECT_TRUE(Near(axes[2], q * float3::UNIT_Z, 1e-6f));
    EXPECT_TRUE(Near(q.xAxis(), axes[0], 1e-6f));
    EXPECT_TRUE(Near(q.yAxis(), axes[1], 1e-6f));
    EXPECT_TRUE(Near(q.zAxis(), axes[2], 1e-6f));
    Quaternion fromAxes;
    fromAxes.FromAxes(axes);
    EXPECT_TRUE(SameRotation(fromAxes, q, 1e-6f));
    EXPECT_TRUE(SameRotation(Quaternion(axes[0], axes[1], axes[2]), q, 1e-6f));
}

TEST(Quaternion, Slerp) {
    const Quaternion p = Quaternion::IDENTITY;
    const Quaternion q(Radian(Math::HALF_PI), float3::UNIT_Y);
    EXPECT_TRUE(Near(Quaternion::Slerp(0.0f, p, q), p, 1e-6f));
    EXPECT_TRUE(Near(Quaternion::Slerp(1.0f, p, q), q, 1e-6f));
    EXPECT_TRUE(
        Near(Quaternion::Slerp(0.5f, p, q), Quaternion(Radian(Math::HALF_PI / 2), float3::UNIT_Y), 1e-6f));

    // Shortest path: −q is the same rotation; with the flag the blend stays on the short arc.
    const Quaternion mid = Quaternion::Slerp(0.5f, p, -q, true);
    EXPECT_TRUE(SameRotation(mid, Quaternion(Radian(Math::HALF_PI / 2), float3::UNIT_Y), 1e-6f));
    Radian angle;
    float3 axis;
    // That dot product means an arc of 135° between p and −q. Its midpoint is 67.5° from p, and
    // since a quaternion holds half the rotation angle, the rotation is 135°.
    Quaternion::Slerp(0.5f, p, -q, false).ToAngleAxis(angle, axis);
    // Without the flag: three quarters of the 4-D arc to −q, i.e. 135° about −Y.
    EXPECT_NEAR(angle.valueRadians(), 0.75f * Math::PI, 1e-5f);
    EXPECT_TRUE(Near(axis, float3::NEGATIVE_UNIT_Y, 1e-6f));

    // Dot 0.9995 is within msEpsilon of 1: normalised linear blend instead of dividing by sin a.
    const float c = 0.9995f;
    // A unit quaternion built so that its dot product with the identity is exactly its w, here c.
    const Quaternion near(0.0f, std::sqrt(1.0f - c * c), 0.0f, c);
    ASSERT_NEAR(p.Dot(near), 0.9995f, 1e-7f);
    // The weights are 1 − t = 0.7 and t = 0.3. The comparison below is exact, so Slerp must reach
    // the same bits as this blend; even a harmless reordering of its arithmetic could fail here.
    Quaternion lerp = 0.7f * p + 0.3f * near;
    lerp.normalise();
    EXPECT_EQ(Quaternion::Slerp(0.3f, p, near), lerp);
}

TEST(Quaternion, SlerpExtraSpinsAndNlerp) {
    const Quaternion p(Radian(0.2f), float3::UNIT_X);
    const Quaternion q(Radian(1.4f), float3::UNIT_X);
    EXPECT_TRUE(Near(Quaternion::SlerpExtraSpins(0.35f, p, q, 0), Quaternion::Slerp(0.35f, p, q), 1e-6f));
    // With equal ends there is no arc to define a plane of rotation, so extra spins are ignored
    // and p comes back unchanged.
    EXPECT_EQ(Quaternion::SlerpExtraSpins(0.5f, p, p, 3), p);
    // One extra spin adds half a turn of the quaternion (a full turn of the rotation) by t = 1.
    EXPECT_TRUE(Near(Quaternion::SlerpExtraSpins(1.0f, p, q, 1), -q, 1e-5f));

    // At t = 0.5 both ends have equal weight, so the normalised blend falls exactly midway: (0.2 +
    // 1.4) / 2 = 0.8. At other values of t it would only approximate Slerp.
    const Quaternion n = Quaternion::nlerp(0.5f, p, -q, true);
    EXPECT_TRUE(SameRotation(n, Quaternion(Radian(0.8f), float3::UNIT_X), 1e-6f));
    EXPECT_NEAR(n.Norm(), 1.0f, 1e-6f);
}

TEST(Quaternion, ExpLogAndSquad) {
    const Quaternion v(0.3f, -0.2f, 0.5f, 0.0f); // pure vector
    // The vector part has length √0.38 ≈ 0.62, below π, so Log can return it; a longer one would
    // come back as a shorter equivalent.
    EXPECT_TRUE(Near(v.Exp().Log(), v, 1e-6f));
    EXPECT_EQ(Quaternion::IDENTITY.Log(), Quaternion::ZERO);
    EXPECT_TRUE(Near(Quaternion(0, 0, 0, 0).Exp(), Quaternion::IDENTITY, 0.0f));
    // Tiny vector part: the sin a / a factor is taken as 1.
    EXPECT_TRUE(Near(Quaternion(1e-4f, 0, 0, 0).Exp(), Quaternion(1e-4f, 0, 0, 1), 1e-7f));

    const Quaternion q0(Radian(0.0f), float3::UNIT_Z), q1(Radian(0.5f), float3::UNIT_Z),
        q2(Radian(1.0f), float3::UNIT_Z);
    Quaternion a, b;
    // The steps q0 to q1 and q1 to q2 are equal, each with logarithm 0.25 along Z (half of 0.5
    // rad), so their difference cancels.
    Quaternion::Intermediate(q0, q1, q2, a, b);
    // Evenly spaced rotations about one axis need no correction: both control points are q1.
    EXPECT_TRUE(Near(a, q1, 1e-6f));
    EXPECT_TRUE(Near(b, q1, 1e-6f));
    // Squad must pass through its end points q1 and q2; a and b shape only the path between them.
    EXPECT_TRUE(Near(Quaternion::Squad(0.0f, q1, a, b, q2), q1, 1e-6f));
    EXPECT_TRUE(Near(Quaternion::Squad(1.0f, q1, a, b, q2), q2, 1e-6f));
}

TEST(Quaternion, RollPitchYaw) {
    struct Case {
        float3 axis;
        float roll, pitch, yaw;
    };
    // Fixes the naming: roll turns about Z, pitch about X and yaw about Y. With a single-axis
    // rotation the other two angles are 0, and both settings of reproject must give the same
    // answer.
    const Case cases[] = {
        {float3::UNIT_Z, 0.4f, 0.0f, 0.0f},
        {float3::UNIT_X, 0.0f, 0.4f, 0.0f},
        {float3::UNIT_Y, 0.0f, 0.0f, 0.4f},
    };
    for (const Case& c : cases) {
        const Quaternion q(Radian(0.4f), c.axis);
        for (bool reproject : {true, false}) {
            SCOPED_TRACE(reproject);
            EXPECT_NEAR(q.getRoll(reproject).valueRadians(), c.roll, 1e-6f);
            EXPECT_NEAR(q.getPitch(reproject).valueRadians(), c.pitch, 1e-6f);
            EXPECT_NEAR(q.getYaw(reproject).valueRadians(), c.yaw, 1e-6f);
        }
    }
}

} // namespace
} // namespace NorvikEngine
