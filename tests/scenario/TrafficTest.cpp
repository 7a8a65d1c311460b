// Other cars on the tracks: the crash yard's parked cars are soft bodies like the player's, so a
// car driven into one dents both through the engine's body contact and neither passes through.
#include "DrivingFixture.h"

#include <algorithm>
#include <cmath>

namespace NorvikEngine::Shell::Testing {
namespace {

int FramesFor(float seconds) {
    return static_cast<int>(std::ceil(seconds / Bridge::FWorld::kFrameTime));
}

/// A box in a body's own frame, a margin inside its shape at the start: a node of another body
/// found in it has gone through this body's skin. The margin along the struck side is deeper
/// than the side's crumple at the height of an impact (about half a metre on a flank).
struct InnerBox {
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};

    static Vector3 Local(const Bridge::SoftBodyComponent& b, Vector3 p) {
        return b.CurrentRotation().Inverse() * (p - b.CurrentPosition());
    }
    static InnerBox Of(const Bridge::SoftBodyComponent& b, Vector3 margin) {
        InnerBox box;
        for (const Vector3& p : b.NodePositions()) {
            const Vector3 l = Local(b, p);
            box.lo = {std::min(box.lo.x, l.x), std::min(box.lo.y, l.y), std::min(box.lo.z, l.z)};
            box.hi = {std::max(box.hi.x, l.x), std::max(box.hi.y, l.y), std::max(box.hi.z, l.z)};
        }
        box.lo += margin;
        box.hi -= margin;
        return box;
    }
    /// How many of `other`'s nodes lie inside this box of body `b`.
    int Intruders(const Bridge::SoftBodyComponent& b, const Bridge::SoftBodyComponent& other) const {
        int n = 0;
        for (const Vector3& p : other.NodePositions()) {
            const Vector3 l = Local(b, p);
            n += l.x > lo.x && l.x < hi.x && l.y > lo.y && l.y < hi.y && l.z > lo.z && l.z < hi.z ? 1 : 0;
        }
        return n;
    }
};

float ExtremeZ(const Bridge::SoftBodyComponent& b, bool largest) {
    float z = largest ? -1e9f : 1e9f;
    for (const Vector3& p : b.NodePositions())
        z = largest ? std::max(z, p.z) : std::min(z, p.z);
    return z;
}

TEST_F(DrivingTest, CarDrivenIntoAParkedCarAt50DentsBothAndNeitherPassesThrough) {
    Open("crash_yard");
    Host::Node* parkedNode = Host::SceneManager::FindNode("ParkedCar0");
    ASSERT_NE(parkedNode, nullptr) << "a car parked across the start straight";
    auto* parked = parkedNode->GetComponent<Bridge::SoftBodyComponent>();
    ASSERT_NE(parked, nullptr);
    auto parkedProbe = Telemetry::CarProbe::Find(*parked);
    ASSERT_NE(parkedProbe, nullptr);
    const Vector3 parkedStart = parked->CurrentPosition();

    // Back to the south wall for a longer run-up, then straight at the parked car's flank.
    body->node().GetComponent<Bridge::FObject>()->SetPosition(
        Bridge::ToFloat3(level->RestNodePosition({0.0f, 0.0f, -64.0f}, 0)),
        Bridge::ToQuaternion(Quaternion::identity()), true);
    Drive(30, 0.0f, 0.0f);
    // The dent figure holds a displacement over several frames, so both cars are sampled in every one.
    float playerDent = 0.0f, parkedDent = 0.0f;
    const auto sampleBoth = [&] {
        playerDent = Sample().deformation;
        parkedDent = parkedProbe->Sample(Telemetry::CarProbe::SimulatedFrameTime(1.0f)).deformation;
    };
    // The struck car takes the nose in its flank (its x), the striking car in its nose (its z).
    const InnerBox playerBox = InnerBox::Of(*body, {0.3f, 0.3f, 0.7f});
    const InnerBox parkedBox = InnerBox::Of(*parked, {0.7f, 0.3f, 0.3f});
    float impactKmh = 0.0f;
    int intruders = 0;
    for (int i = 0; i < FramesFor(12.0f) && ExtremeZ(*body, true) < ExtremeZ(*parked, false) - 0.05f; ++i) {
        Cruise(1, 52.0f, 0.0f);
        sampleBoth();
        impactKmh = SpeedKmh();
    }
    // The driver brakes after the hit, short of the pedal travel that selects reverse.
    for (int i = 0; i < FramesFor(3.0f); ++i) {
        Step(-0.45f, 0.0f);
        sampleBoth();
        for (const Vector3& p : parked->NodePositions())
            if (Bridge::SoftBodyComponent::CheckNaN(p))
                nonFinite = true;
        intruders =
            std::max(intruders, parkedBox.Intruders(*parked, *body) + playerBox.Intruders(*body, *parked));
    }
    Report("parked_crash_speed", impactKmh, "km/h");
    Report("parked_crash_striking_dent", playerDent * 100.0f, "cm");
    Report("parked_crash_struck_dent", parkedDent * 100.0f, "cm");
    Report("parked_crash_intruding_nodes", intruders, "nodes");
    Report("parked_crash_struck_shift", (parked->CurrentPosition() - parkedStart).magnitude(), "m");
    EXPECT_GT(impactKmh, 47.0f);
    EXPECT_LT(impactKmh, 56.0f);
    EXPECT_EQ(intruders, 0) << "nodes of one car inside the other";
    EXPECT_FALSE(nonFinite);
    EXPECT_GT(playerDent, 0.012f) << "the striking car's nose dents";
    EXPECT_GT(parkedDent, 0.012f) << "the struck car's flank dents";
}

} // namespace
} // namespace NorvikEngine::Shell::Testing
