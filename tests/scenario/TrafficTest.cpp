// Other cars on the tracks: the crash yard's parked cars are soft bodies like the player's, so a
// car driven into one dents both through the engine's body contact and neither passes through; the
// hills loop's traffic follows the road on its own.
#include "norvik_fixtures/DrivingFixture.h"

#include "visuals/TrafficDriver.h"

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

/// Vertical component of a body's roof direction (skeleton centre to its up node): 1 upright.
float RoofUp(const Bridge::SoftBodyComponent& b) {
    const auto& p = b.NodePositions();
    return (p[static_cast<std::size_t>(b.Axis().Y)] - p[static_cast<std::size_t>(b.Axis().Center)])
        .normalized()
        .y;
}

/// Horizontal distance from `p` to the closed polyline `line`, m.
float DistanceToLine(const std::vector<Host::Vector2>& line, Host::Vector2 p) {
    float best = 1e9f;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const Host::Vector2 a = line[i], b = line[(i + 1) % line.size()];
        const Host::Vector2 ab = b - a, ap = p - a;
        const float t =
            std::clamp((ap.x * ab.x + ap.y * ab.y) / std::max(ab.sqrMagnitude(), 1e-6f), 0.0f, 1.0f);
        best = std::min(best, (ap - ab * t).magnitude());
    }
    return best;
}

TEST_F(DrivingTest, TrafficCarFollowsTheHillsLoopOnTheRoad) {
    trafficCount = 2; // a second, faster car on the road ahead of it
    Open("hills", 30);
    auto* route = Host::SceneManager::FindObjectOfType<Visuals::TrafficRoute>();
    ASSERT_NE(route, nullptr);
    ASSERT_GE(route->points.size(), 3u);
    Host::Node* carNode = Host::SceneManager::FindNode("TrafficCar0");
    ASSERT_NE(carNode, nullptr);
    ASSERT_TRUE(carNode->activeInHierarchy()) << "the default traffic count drives the first car";
    auto* car = carNode->GetComponent<Bridge::SoftBodyComponent>();
    ASSERT_NE(car, nullptr);
    ASSERT_FALSE(Host::SceneManager::FindNode("TrafficCar2", true)->activeInHierarchy())
        << "cars past the traffic setting stay out of the level";
    const Vector3 playerStart = Position();

    // The road is 10 m wide: the car's centre stays within 4 m of the centre line.
    float worstOffset = 0.0f, lowestUp = 1.0f, travelled = 0.0f;
    Vector3 last = car->Center();
    for (int i = 0; i < FramesFor(60.0f); ++i) {
        Step(0.0f, 0.0f);
        for (const Vector3& p : car->NodePositions())
            if (Bridge::SoftBodyComponent::CheckNaN(p))
                nonFinite = true;
        const Vector3 c = car->Center();
        worstOffset = std::max(worstOffset, DistanceToLine(route->points, {c.x, c.z}));
        lowestUp = std::min(lowestUp, RoofUp(*car));
        travelled += Host::Vector2{c.x - last.x, c.z - last.z}.magnitude();
        last = c;
    }
    Report("traffic_worst_offset", worstOffset, "m");
    Report("traffic_travelled", travelled, "m");
    Report("traffic_lowest_up", lowestUp, "");
    EXPECT_FALSE(nonFinite);
    EXPECT_LT(worstOffset, 4.0f) << "the car left the road";
    EXPECT_GT(lowestUp, 0.8f) << "the car stayed on its wheels";
    EXPECT_GT(travelled, 520.0f) << "about 40 km/h or more for 60 s";
    EXPECT_LT((Position() - playerStart).magnitude(), 0.5f) << "the player's car is not driven by it";
}

} // namespace
} // namespace NorvikEngine::Shell::Testing
