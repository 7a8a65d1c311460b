/*
 * Builds a drivable test car as one node-and-edge skeleton, then describes it to the engine
 * through records that point back into the car. The constructor makes the chassis lattice, ties
 * four wheels to its nearest nodes, meshes its surface and fills the records, while `AddTo` sends
 * those records as a single command. Node and edge indices returned during assembly become the
 * references in the wheel and steering records, so the skeleton has to be finished before the body
 * is created. Record pointers refer to the car's own fields and vectors, so neither the car nor
 * those buffers may move afterwards. `Centre` and `ForwardSpeed` read results from the body's
 * exchange cells.
 */
#include "norvik_fixtures/CarFixture.h"

#include <array>
#include <cmath>
#include <utility>

namespace VehicleCar {
namespace {

using NorvikFixtures::Skeleton;

constexpr float kWheelRadius = 0.3f; // m
constexpr float kChassisLift = 0.4f; // chassis floor above the ground, m
// Keep this even: the planes alternate by index parity, and an odd count would put two neighbours
// at the seam in the same plane.
constexpr int kTreadNodes = 12;      // per wheel, alternating between the two hub planes
constexpr float kTreadMass = 1.5f;   // kg
constexpr float kHubMass = 5.0f;     // kg
constexpr float kRigid = 1e9f;       // N: limits that are never reached

int32_t AddNode(Skeleton& s, float x, float y, float z, float mass) {
    NorvikSkeleton::Node n;
    n.X = x;
    n.Y = y;
    n.Z = z;
    n.Mass = mass;
    return s.AddNode(n);
}

int32_t AddEdge(Skeleton& s, int32_t a, int32_t b, float spring, float damping) {
    // Elastic and never reaching its limits: wheels and suspension do not dent in these tests.
    return s.AddEdge(
        a, b, {.Spring = spring, .Damping = damping, .DeformLimit = kRigid, .Strength = kRigid, .Type = 1});
}

// Searches the first `chassisCount` nodes, so wheel nodes appended later can't be chosen as
// anchors. It compares squared distances, and the strict `<` gives a tie to the lowest index. An
// empty range returns 0.
int32_t Nearest(const Skeleton& s, int32_t chassisCount, float x, float y, float z) {
    int32_t best = 0;
    float bestD = 1e30f;
    for (int32_t i = 0; i < chassisCount; ++i) {
        const auto& n = s.Nodes[static_cast<size_t>(i)];
        const float d = (n.X - x) * (n.X - x) + (n.Y - y) * (n.Y - y) + (n.Z - z) * (n.Z - z);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

} // namespace

// The order of steps matters: the lattice comes first so that chassis nodes hold the lowest
// indices, then wheels, surface, handle and body, and last the records that use the collected
// indices and addresses.
Car::Car(const CarOptions& o) : options(o) {
    NorvikFixtures::LatticeOptions lattice;
    lattice.nx = o.chassisX;
    lattice.ny = o.chassisY;
    lattice.nz = o.chassisZ;
    // Spacing is extent over node count minus one, so each axis needs at least two nodes. The
    // default 3 x 2 x 5 chassis gives 0.75, 0.5 and 1.0 m.
    lattice.sx = 1.5f / static_cast<float>(o.chassisX - 1);
    lattice.sy = 0.5f / static_cast<float>(o.chassisY - 1);
    lattice.sz = 4.0f / static_cast<float>(o.chassisZ - 1);
    lattice.nodeMass = o.nodeMass;
    lattice.spring = o.spring;
    lattice.damping = o.damping;
    skeleton = NorvikFixtures::MakeLattice(lattice);
    // Lifting happens before wheels are added, because wheel nodes are placed at their final
    // height and must not be raised too.
    for (auto& n : skeleton.Nodes) {
        n.Y += kChassisLift;
    }
    // Taken before the first wheel node is appended; a later count would let a wheel be anchored
    // to wheel nodes.
    const auto chassisCount = static_cast<int32_t>(skeleton.Nodes.size());
    const float wheelSpring = 300000.0f, wheelDamping = 300.0f;
    const float mountSpring = 400000.0f, mountDamping = 800.0f;

    for (int w = 0; w < 4; ++w) {
        const float side = (w % 2 == 0) ? -1.0f : 1.0f; // left wheels at -x
        const bool front = w < 2;
        const float zc = front ? 1.5f : -1.5f;
        const float yc = kWheelRadius;
        const int32_t inner = AddNode(skeleton, side * 0.85f, yc, zc, kHubMass);
        const int32_t outer = AddNode(skeleton, side * 1.05f, yc, zc, kHubMass);
        WheelCells& cells = wheels[static_cast<size_t>(w)];
        for (int i = 0; i < kTreadNodes; ++i) {
            // Angle 0 is the top of the wheel. Node 6 is at half a turn, where the height is 0.3 -
            // 0.3 = 0, so the tyre just touches the ground plane before the origin offset is
            // applied.
            const float angle = 6.2831853f * static_cast<float>(i) / kTreadNodes;
            const float x = (i % 2 == 0) ? side * 0.85f : side * 1.05f;
            cells.tread.push_back(AddNode(skeleton, x, yc + kWheelRadius * std::cos(angle),
                                          zc + kWheelRadius * std::sin(angle), kTreadMass));
        }
        // A rigid rim that turns freely about the hub-to-hub line.
        AddEdge(skeleton, inner, outer, wheelSpring, wheelDamping);
        // Each tread node gets a spoke to both hubs, an edge to the next node, which crosses
        // between planes, and one to the node after that, which stays in its own plane. The modulo
        // closes the ring: node 11 links to 0 and 1.
        for (int i = 0; i < kTreadNodes; ++i) {
            const int32_t t = cells.tread[static_cast<size_t>(i)];
            AddEdge(skeleton, t, inner, wheelSpring, wheelDamping);
            AddEdge(skeleton, t, outer, wheelSpring, wheelDamping);
            AddEdge(skeleton, t, cells.tread[static_cast<size_t>((i + 1) % kTreadNodes)], wheelSpring,
                    wheelDamping);
            AddEdge(skeleton, t, cells.tread[static_cast<size_t>((i + 2) % kTreadNodes)], wheelSpring,
                    wheelDamping);
        }
        // Six chassis anchors hold the hub: low and high on the wheel's side, and low on the
        // centre line, each 0.5 m behind and ahead of the axle. For a default front wheel at z =
        // 1.5 they fall at z = 1.0 and 2.0. Other lattice sizes use the closest node instead.
        const float sideX = side * 0.75f;
        const int32_t lowBack = Nearest(skeleton, chassisCount, sideX, kChassisLift, zc - 0.5f);
        const int32_t lowFront = Nearest(skeleton, chassisCount, sideX, kChassisLift, zc + 0.5f);
        const int32_t highBack = Nearest(skeleton, chassisCount, sideX, kChassisLift + 0.5f, zc - 0.5f);
        const int32_t highFront = Nearest(skeleton, chassisCount, sideX, kChassisLift + 0.5f, zc + 0.5f);
        const int32_t midBack = Nearest(skeleton, chassisCount, 0, kChassisLift, zc - 0.5f);
        const int32_t midFront = Nearest(skeleton, chassisCount, 0, kChassisLift, zc + 0.5f);
        for (int32_t c : {lowBack, lowFront, highBack, highFront, midBack, midFront}) {
            AddEdge(skeleton, inner, c, mountSpring, mountDamping);
        }
        if (front) {
            // Kingpin: a node above the inner hub, fixed to the chassis; the outer hub keeps its
            // distance to both, so it can only swing about the vertical through the inner hub, and
            // the track rod sets the angle.
            const int32_t king = AddNode(skeleton, side * 0.85f, kChassisLift + 0.5f, zc, kHubMass);
            for (int32_t c : {lowBack, lowFront, highBack, highFront, midBack, midFront, inner}) {
                AddEdge(skeleton, king, c, mountSpring, mountDamping);
            }
            AddEdge(skeleton, outer, king, mountSpring, mountDamping);
            // The rod ends at an anchor behind the kingpin line, so a change in its length swings
            // the outer hub. Its edge index is kept for the steering record.
            const int32_t rod = AddEdge(skeleton, outer, lowBack, mountSpring, mountDamping);
            (side < 0 ? leftRodEdge : rightRodEdge) = rod;
        } else {
            // Rear outer hubs are braced to the same six anchors as the inner hub, which fixes the
            // axle direction and leaves no steering freedom.
            for (int32_t c : {lowBack, lowFront, highBack, highFront, midBack, midFront}) {
                AddEdge(skeleton, outer, c, mountSpring, mountDamping);
            }
        }

        d_wheel_comp_data& r = cells.record;
        r.component_id = 100 + w;
        // The axle (hub B - hub A) points along +x on both sides, so a positive torque drives every
        // wheel forwards; on the left that makes the outer hub A, and wheel_side -1 keeps the
        // even tread nodes (in the inner plane) with the inner hub.
        r.wheel_side = side < 0 ? -1 : 1;
        r.tread_count = kTreadNodes;
        r.brake_type = front ? 4 : 1;
        r.reaction_node_a = lowBack;
        r.reaction_node_b = lowFront;
        r.hub_node_a = side < 0 ? outer : inner;
        r.hub_node_b = side < 0 ? inner : outer;
        r.mass = 20.0f;
        r.radius = kWheelRadius;
        r.brake_force = 1500.0f;
        r.hand_brake_force = 3000.0f;
        // The tread list is complete here. Appending to it later could reallocate the vector and
        // leave this pointer dangling.
        r.tread_nodes = cells.tread.data();
        r.torque_out = &cells.torque;
        r.speed_out = &cells.speed;
        r.slip_out = &cells.slip;
        r.force_out = &cells.force;
        r.hit_point_out = &cells.hitPoint;
    }

    // Chassis surface: two triangles per lattice cell on each of the six faces, wound so that
    // their normal points away from the chassis centre.
    const auto at = [&](int i, int j, int k) {
        // x varies fastest, then y, then z. This must match the order of the lattice nodes, which
        // occupy the start of the skeleton.
        return static_cast<int32_t>((k * o.chassisY + j) * o.chassisX + i);
    };
    const auto addQuad = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
        for (auto tri : {std::array<int32_t, 3>{a, b, c}, std::array<int32_t, 3>{a, c, d}}) {
            const auto& p0 = skeleton.Nodes[static_cast<size_t>(tri[0])];
            const auto& p1 = skeleton.Nodes[static_cast<size_t>(tri[1])];
            const auto& p2 = skeleton.Nodes[static_cast<size_t>(tri[2])];
            const float ux = p1.X - p0.X, uy = p1.Y - p0.Y, uz = p1.Z - p0.Z;
            const float vx = p2.X - p0.X, vy = p2.Y - p0.Y, vz = p2.Z - p0.Z;
            const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const float cx = (p0.X + p1.X + p2.X) / 3, cy = (p0.Y + p1.Y + p2.Y) / 3 - (kChassisLift + 0.25f),
                        cz = (p0.Z + p1.Z + p2.Z) / 3;
            // The chassis is convex, so a normal points outwards when its dot product with the
            // offset from the centre (0, 0.65, 0) is positive. Top and bottom quads are passed in
            // the same order and give a downward normal: at the bottom the offset is -0.25 and the
            // order stays, at the top it is +0.25 and two corners are swapped.
            if (nx * cx + ny * cy + nz * cz < 0) {
                std::swap(tri[1], tri[2]);
            }
            triangles.insert(triangles.end(), tri.begin(), tri.end());
        }
    };
    const int X = o.chassisX, Y = o.chassisY, Z = o.chassisZ;
    for (int j = 0; j + 1 < Y; ++j) {
        for (int k = 0; k + 1 < Z; ++k) {
            for (int i : {0, X - 1}) {
                addQuad(at(i, j, k), at(i, j + 1, k), at(i, j + 1, k + 1), at(i, j, k + 1));
            }
        }
        for (int i = 0; i + 1 < X; ++i) {
            for (int k : {0, Z - 1}) {
                addQuad(at(i, j, k), at(i + 1, j, k), at(i + 1, j + 1, k), at(i, j + 1, k));
            }
        }
    }
    for (int i = 0; i + 1 < X; ++i) {
        for (int k = 0; k + 1 < Z; ++k) {
            for (int j : {0, Y - 1}) {
                addQuad(at(i, j, k), at(i + 1, j, k), at(i + 1, j, k + 1), at(i, j, k + 1));
            }
        }
    }
    // Read after the last insertion, since growth would move the buffer. The default chassis has
    // 28 surface quads, hence 168 indices and a count of 56.
    colliderRecord.count = static_cast<int32_t>(triangles.size() / 3);
    colliderRecord.triangles = triangles.data();

    // The body needs the handle and the final node count, so both wait until the wheels and
    // kingpins exist. The default car has 30 + 4 * 14 + 2 = 88 nodes.
    handle = std::make_unique<NorvikFixtures::SkeletonHandle>(skeleton);
    body = std::make_unique<NorvikFixtures::SoftBodyExchange>(handle->get(), NodeCount(), o.origin);

    engineRecord.base_torque = 250;
    engineRecord.stall_rpm = 500;
    engineRecord.clutch_force = 150;
    engineRecord.max_rpm = 5000;
    engineRecord.min_rpm = 600;
    engineRecord.idle_rpm = 900;
    engineRecord.inertia = 0.2f;
    engineRecord.braking_torque = 0;
    engineRecord.clutch_time = 0.1f;
    engineRecord.shift_time = 0.3f;
    engineRecord.final_ratio = 3.61f;
    // Torque points are stored flat as pairs, so the eight floats make four points.
    engineRecord.torque_point_count = static_cast<int32_t>(torquePoints.size() / 2);
    engineRecord.torque_points = torquePoints.data();
    engineRecord.gear_ratio_count = static_cast<int32_t>(gearRatios.size());
    engineRecord.gear_ratios = gearRatios.data();
    engineRecord.rpm_out = &rpm;
    engineRecord.torque_out = &clutchTorque;
    engineRecord.throttle_in = &throttle;
    engineRecord.brake_in = &brake;
    engineRecord.gear_out = &gear;

    // The wheel ids here must match the `component_id` values set above: 100 and 101 are the front
    // pair, 102 and 103 the rear.
    differentials[0] = d_differential_data{200, 100, 101, 0, {0, 0, 0}};
    differentials[1] = d_differential_data{201, 102, 103, 1, {0, 0, 0}};

    // The options only set the starting state. The record points at these bytes, not at the
    // options.
    tcEnabled = o.tcEnabled ? 1 : 0;
    absEnabled = o.absEnabled ? 1 : 0;
    escRecord = d_esc_data{10, 2000, 20, 20, 2000, 0, &tcEnabled, &absEnabled, &escSpeed};
    // Both rod indices were filled in by the wheel loop; before it they are -1.
    steeringRecord = d_steering_data{leftRodEdge, rightRodEdge, o.steerRange, 1.5f, 2.0f, 0, &steeringInput};
}

// The list holds addresses of this car's records, each paired with its type id; the optional ones
// are left out when their option is off.
bool Car::AddTo(int32_t id) {
    idRecord.id = id;
    NorvikFixtures::RecordList list;
    list.Add(0, &idRecord);
    list.Add(1, &body->record);
    for (auto& w : wheels) {
        list.Add(3, &w.record);
    }
    list.Add(12, &engineRecord);
    list.Add(13, &differentials[0]);
    list.Add(13, &differentials[1]);
    if (options.esc) {
        list.Add(17, &escRecord);
    }
    if (options.steering) {
        list.Add(16, &steeringRecord);
    }
    if (options.bodyCollider) {
        list.Add(6, &colliderRecord);
    }
    // Success is judged by an empty error text, so an error left by an earlier call has to be
    // cleared first.
    NorvikClearLastError();
    SortData(NORVIK_CMD_ADD_OBJECT, list.Data());
    return NorvikGetLastError()[0] == '\0';
}

norvik_float3 Car::Centre() const {
    return body->positions[static_cast<size_t>(skeleton.Axis.Center)];
}

// Projects the body velocity onto the unit vector from the centre node to the Z axis node, so
// reversing gives a negative value. If the two nodes coincide, the direction stays zero and so
// does the result.
float Car::ForwardSpeed() const {
    const norvik_float3 c = body->positions[static_cast<size_t>(skeleton.Axis.Center)];
    const norvik_float3 f = body->positions[static_cast<size_t>(skeleton.Axis.Z)];
    float dx = f.x - c.x, dy = f.y - c.y, dz = f.z - c.z;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len > 0) {
        dx /= len, dy /= len, dz /= len;
    }
    return dx * body->velocity.x + dy * body->velocity.y + dz * body->velocity.z;
}

// The chassis has 5 * 4 * 12 = 240 nodes; wheels and kingpins add 58, for 298. Node mass is
// lowered to 3 kg, which keeps the chassis at 720 kg against 600 kg by default.
CarOptions BenchCarOptions() {
    CarOptions o;
    o.chassisX = 5;
    o.chassisY = 4;
    o.chassisZ = 12;
    o.nodeMass = 3.0f;
    o.spring = 150000.0f;
    o.damping = 250.0f;
    return o;
}

// The terrain starts at -250 on both horizontal axes and spans 500 m, which centres it on the
// origin.
CarWorld::CarWorld() : terrain(NorvikFixtures::FlatTerrain(0.0f, -250.0f, -250.0f, 500.0f, 33)) {
    world.AddDefaultMaterial();
    world.AddTerrain(*terrain, 1);
}

} // namespace VehicleCar
