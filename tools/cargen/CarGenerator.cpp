#include "CarGenerator.h"

#include "ContentFiles.h"

#include "norvik_engine.h"

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <stdexcept>
#include <tuple>

namespace NorvikContent {
namespace {

using nlohmann::json;

Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}

/// A required number of a parameter section; the error names the key.
float Num(const json& section, const char* key) {
    if (!section.contains(key) || !section.at(key).is_number())
        throw std::runtime_error(std::string("car parameters: missing number '") + key + "'");
    return section.at(key).get<float>();
}
int Int(const json& section, const char* key) {
    if (!section.contains(key) || !section.at(key).is_number_integer())
        throw std::runtime_error(std::string("car parameters: missing integer '") + key + "'");
    return section.at(key).get<int>();
}
const json& Section(const json& parent, const char* key) {
    if (!parent.contains(key) || !parent.at(key).is_object())
        throw std::runtime_error(std::string("car parameters: missing section '") + key + "'");
    return parent.at(key);
}

using NorvikSkeleton::EdgeKind;

/// Forces that never deform or break a part: far above anything a crash produces.
constexpr float kUnbreakable = 1.0e9f;
/// How far the engine's shock control shifts a shock's rest length, fraction of its base length.
constexpr float kShockTravel = 0.1f;

class Builder {
public:
    CarSkeleton car;

    int32_t AddNode(Vec3 p, float mass, float friction) {
        NorvikSkeleton::Node n;
        n.X = p.x;
        n.Y = p.y;
        n.Z = p.z;
        n.Mass = mass;
        n.Friction = friction;
        return car.skeleton.AddNode(n);
    }

    int32_t AddEdge(int32_t a, int32_t b, const EdgeKind& k, float precompression = 0) {
        return car.skeleton.AddEdge(a, b, k, precompression);
    }
};

} // namespace

Vec3 CarSkeleton::Position(int32_t node) const {
    const NorvikSkeleton::Node& n = skeleton.Nodes[static_cast<std::size_t>(node)];
    return {n.X, n.Y, n.Z};
}

CarSkeleton BuildCarSkeleton(const json& params) {
    const json& ch = Section(params, "chassis");
    const json& wh = Section(params, "wheels");
    const json& su = Section(params, "suspension");

    Builder b;
    CarSkeleton& car = b.car;

    // --- Chassis lattice: columns along x, rows along z (row 0 at the back), layers floor, belt and
    // (over the cabin rows only) roof. The lattice is a box of cells with every face and body
    // diagonal, so no cell can shear or collapse without stretching an edge.
    std::vector<float> columns;
    for (const json& c : ch.at("columns"))
        columns.push_back(c.get<float>());
    const int nx = static_cast<int>(columns.size());
    const int rows = Int(ch, "rows");
    const float length = Num(ch, "length");
    const float layerY[3] = {Num(ch, "floorY"), Num(ch, "beltY"), Num(ch, "roofY")};
    const int roofFirst = ch.at("roofRows").at(0).get<int>();
    const int roofLast = ch.at("roofRows").at(1).get<int>();
    const float roofHalfWidth = Num(ch, "roofHalfWidth");
    const int frontRow = Int(wh, "frontRow");
    const int rearRow = Int(wh, "rearRow");
    if (nx != 3 || rows < 5 || frontRow <= rearRow + 1 || frontRow >= rows - 1 || rearRow < 1 ||
        roofFirst < 1 || roofLast >= rows - 1 || roofFirst > roofLast)
        throw std::runtime_error("car parameters: chassis needs 3 columns, wheel rows inside the lattice "
                                 "and a roof over inner rows");

    const auto rowZ = [&](int k) { return -0.5f * length + length * static_cast<float>(k) / (rows - 1); };
    const auto hasNode = [&](int i, int j, int k) {
        return i >= 0 && i < nx && k >= 0 && k < rows && j >= 0 && j < 3 &&
               (j < 2 || (k >= roofFirst && k <= roofLast));
    };
    const auto nodePos = [&](int i, int j, int k) {
        float x = columns[i];
        if (j == 2 && i != 1)
            x = x < 0 ? -roofHalfWidth : roofHalfWidth;
        return Vec3{x, layerY[j], rowZ(k)};
    };

    // Mass shares: the floor carries the engine, floor pan and seats; the front rows carry the
    // engine block. The weights keep the centre of mass low so the car does not roll over easily.
    const float layerWeight[3] = {ch.at("layerWeights").at(0).get<float>(),
                                  ch.at("layerWeights").at(1).get<float>(),
                                  ch.at("layerWeights").at(2).get<float>()};
    const float frontWeight = Num(ch, "frontRowsWeight");
    const auto weightOf = [&](int j, int k) { return layerWeight[j] * (k >= frontRow ? frontWeight : 1.0f); };
    float weightSum = 0;
    for (int k = 0; k < rows; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < nx; ++i)
                if (hasNode(i, j, k))
                    weightSum += weightOf(j, k);
    const float chassisMass = Num(ch, "mass");
    const float chassisFriction = Num(ch, "friction");

    // Node 0 is the axis Center (floor, middle column, middle row): the engine reads node 0's
    // velocity as the body's, and moving the body places node 0.
    const int centreRow = rows / 2;
    std::map<std::tuple<int, int, int>, int32_t> id;
    const auto add = [&](int i, int j, int k) {
        id[{i, j, k}] =
            b.AddNode(nodePos(i, j, k), chassisMass * weightOf(j, k) / weightSum, chassisFriction);
        car.chassisNodes.push_back(id[{i, j, k}]);
    };
    add(1, 0, centreRow);
    for (int k = 0; k < rows; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < nx; ++i)
                if (hasNode(i, j, k) && !(i == 1 && j == 0 && k == centreRow))
                    add(i, j, k);
    const auto N = [&](int i, int j, int k) { return id.at({i, j, k}); };
    // The game's body frame is LookRotation(Center->X, Center->Y) after a quarter turn about the
    // vertical, which is the identity only when Center->X points along -x. So the X node sits on
    // the car's -x side (the driver's left on screen: the renderer shows +x on the right when
    // looking along +z) and the body frame at rest is the skeleton frame: +z the nose, +y the roof.
    car.skeleton.Axis = {N(1, 0, centreRow), N(0, 0, centreRow), N(1, 1, centreRow), N(1, 0, centreRow + 1)};

    const float deform = Num(ch, "deformLimit");
    const float strength = Num(ch, "strength");
    const float plastic = Num(ch, "plasticCoef");
    const EdgeKind straight{Num(ch, "spring"), Num(ch, "damping"), deform, strength, plastic, 0};
    const EdgeKind diagonal{
        Num(ch, "diagonalSpring"), Num(ch, "diagonalDamping"), deform, strength, plastic, 0};
    for (int k = 0; k < rows; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < nx; ++i) {
                if (!hasNode(i, j, k))
                    continue;
                // Half of the 26-neighbourhood, so every pair is joined once.
                for (int dk = -1; dk <= 1; ++dk)
                    for (int dj = -1; dj <= 1; ++dj)
                        for (int di = -1; di <= 1; ++di) {
                            if ((dk * 3 + dj) * 3 + di <= 0 || !hasNode(i + di, j + dj, k + dk))
                                continue;
                            const int axes = (di != 0) + (dj != 0) + (dk != 0);
                            b.AddEdge(N(i, j, k), N(i + di, j + dj, k + dk), axes == 1 ? straight : diagonal);
                        }
            }

    // --- Collision surface: every outer face of the lattice, two triangles per quad, wound so that
    // (v1 - v0) x (v2 - v0) points out of the body.
    const Vec3 bodyCentre{0, 0.5f * (layerY[0] + layerY[1]), 0};
    const auto quad = [&](int32_t a, int32_t bb, int32_t c, int32_t d, bool glass) {
        // a, bb, c, d around the quad; flip both triangles when the winding points inwards.
        const Vec3 pa = car.Position(a), pb = car.Position(bb), pc = car.Position(c);
        const Vec3 mid = (pa + pc) * 0.5f;
        if (Dot(Cross(pb - pa, pc - pa), mid - bodyCentre) < 0)
            std::swap(bb, d);
        car.triangles.push_back({a, bb, c});
        car.triangles.push_back({a, c, d});
        car.triangleGlass.push_back(glass);
        car.triangleGlass.push_back(glass);
    };
    for (int k = 0; k + 1 < rows; ++k)
        for (int i = 0; i + 1 < nx; ++i) {
            quad(N(i, 0, k), N(i + 1, 0, k), N(i + 1, 0, k + 1), N(i, 0, k + 1), false); // floor
            const bool cabin = k >= roofFirst && k + 1 <= roofLast;
            if (cabin)
                quad(N(i, 2, k), N(i + 1, 2, k), N(i + 1, 2, k + 1), N(i, 2, k + 1), false); // roof
            else
                quad(N(i, 1, k), N(i + 1, 1, k), N(i + 1, 1, k + 1), N(i, 1, k + 1), false); // bonnet, boot
        }
    for (int side : {0, nx - 1})
        for (int k = 0; k + 1 < rows; ++k) {
            quad(N(side, 0, k), N(side, 0, k + 1), N(side, 1, k + 1), N(side, 1, k), false);
            if (k >= roofFirst && k + 1 <= roofLast)
                quad(N(side, 1, k), N(side, 1, k + 1), N(side, 2, k + 1), N(side, 2, k),
                     true); // side windows
        }
    for (int k : {0, rows - 1})
        for (int i = 0; i + 1 < nx; ++i)
            quad(N(i, 0, k), N(i + 1, 0, k), N(i + 1, 1, k), N(i, 1, k), false); // nose and tail
    for (int k : {roofFirst, roofLast})
        for (int i = 0; i + 1 < nx; ++i)
            quad(N(i, 1, k), N(i + 1, 1, k), N(i + 1, 2, k), N(i, 2, k), true); // windscreen, rear window

    // --- Wheels: two hub nodes on the axle and a ring of tread nodes alternating between the two
    // hub planes. Spokes join every tread node to both hubs (radial, so the ring turns freely about
    // the axle line), ring edges to the next two tread nodes keep the tyre round.
    const float radius = Num(wh, "radius");
    const float innerX = Num(wh, "innerX"), outerX = Num(wh, "outerX");
    const int treadCount = Int(wh, "treadCount");
    if (treadCount < 6 || treadCount % 2 != 0)
        throw std::runtime_error("car parameters: treadCount must be even and at least 6");
    const float hubMass = Num(wh, "hubMass"), treadMass = Num(wh, "treadMass");
    const float treadFriction = Num(wh, "treadFriction");
    const EdgeKind spoke{Num(wh, "spokeSpring"), Num(wh, "spokeDamping"), kUnbreakable, kUnbreakable, 0, 1};
    const EdgeKind ring{Num(wh, "ringSpring"), Num(wh, "ringDamping"), kUnbreakable, kUnbreakable, 0, 1};
    const EdgeKind axle{Num(wh, "axleSpring"), Num(wh, "axleDamping"), kUnbreakable, kUnbreakable, 0, 1};
    const EdgeKind arm{Num(su, "armSpring"), Num(su, "armDamping"), kUnbreakable, kUnbreakable, 0, 1};
    const EdgeKind rod{
        Num(su, "steeringSpring"), Num(su, "steeringDamping"), kUnbreakable, kUnbreakable, 0, 1};
    const float bound = Num(su, "bound");
    const float shockBound = Num(su, "shockBound");
    const float wheelRate = Num(su, "wheelRate");
    const float suspensionDamping = Num(su, "damping");

    // Static load of one corner: the chassis weight shared by the four springs' vertical parts.
    const float g = 9.8f;
    const float cornerLoad = chassisMass * g * 0.25f;
    // The chassis nodes that carry each corner's arms, spring, bump stop and steering rod. The
    // chassis edges among them form the corner's subframe: they take the mountings' forces, so they
    // yield only far above the body's own limits and a hard landing does not bend the geometry.
    const float mountFactor = Num(su, "mountStrengthFactor");
    std::vector<std::set<int32_t>> mounts;
    const auto chassisEdgeCount = car.skeleton.Edges.size();

    const struct {
        const char* name;
        bool front, left;
    } corners[4] = {{"WheelFL", true, true},
                    {"WheelFR", true, false},
                    {"WheelRL", false, true},
                    {"WheelRR", false, false}};
    for (int w = 0; w < 4; ++w) {
        WheelLayout& wl = car.wheels[w];
        wl.name = corners[w].name;
        wl.front = corners[w].front;
        wl.left = corners[w].left;
        const float sx = wl.left ? -1.0f : 1.0f;
        const int row = wl.front ? frontRow : rearRow;
        const float z = rowZ(row);
        const int sideColumn = wl.left ? 0 : nx - 1;
        wl.centre = {sx * 0.5f * (innerX + outerX), radius, z};

        const Vec3 inner{sx * innerX, radius, z}, outer{sx * outerX, radius, z};
        const int32_t innerHub = b.AddNode(inner, hubMass, treadFriction);
        const int32_t outerHub = b.AddNode(outer, hubMass, treadFriction);
        wl.hubA = wl.left ? outerHub : innerHub;
        wl.hubB = wl.left ? innerHub : outerHub;
        const float xA = car.Position(wl.hubA).x, xB = car.Position(wl.hubB).x;
        for (int t = 0; t < treadCount; ++t) {
            const double angle = 2.0 * std::numbers::pi * t / treadCount;
            const Vec3 p{t % 2 == 0 ? xA : xB, radius + radius * static_cast<float>(std::sin(angle)),
                         z + radius * static_cast<float>(std::cos(angle))};
            wl.treads.push_back(b.AddNode(p, treadMass, treadFriction));
        }
        b.AddEdge(wl.hubA, wl.hubB, axle);
        for (int t = 0; t < treadCount; ++t) {
            b.AddEdge(wl.treads[t], wl.hubA, spoke);
            b.AddEdge(wl.treads[t], wl.hubB, spoke);
            b.AddEdge(wl.treads[t], wl.treads[(t + 1) % treadCount], ring);
            b.AddEdge(wl.treads[t], wl.treads[(t + 2) % treadCount], ring);
        }

        // Suspension: a double-wishbone linkage. The two hubs and a knuckle node above the inner hub
        // form a rigid upright. Level lower arms join the inner hub to floor nodes ahead of, behind
        // and inboard of the axle; level upper arms join the knuckle to belt nodes the same way.
        // The two arm sets form a parallelogram, so the upright moves up and down without camber
        // change, and because every arm is level at ride height the arms add almost no vertical
        // stiffness there: a bounded spring to the belt node above carries the weight. Its
        // precompression makes it hold the static load at the design ride height.
        const int32_t fore = N(sideColumn, 0, row + 1), aft = N(sideColumn, 0, row - 1);
        const int32_t inboard = N(1, 0, row), top = N(sideColumn, 1, row);
        const int32_t knuckle =
            b.AddNode({sx * innerX, layerY[1], z}, Num(su, "knuckleMass"), chassisFriction);
        mounts.push_back({fore, aft, inboard, top, N(sideColumn, 0, row), N(sideColumn, 1, row + 1),
                          N(sideColumn, 1, row - 1), N(1, 1, row)});
        wl.reactionA = fore;
        wl.reactionB = aft;
        b.AddEdge(innerHub, fore, arm);
        b.AddEdge(innerHub, aft, arm);
        b.AddEdge(innerHub, inboard, arm);
        b.AddEdge(knuckle, N(sideColumn, 1, row + 1), arm);
        b.AddEdge(knuckle, N(sideColumn, 1, row - 1), arm);
        b.AddEdge(knuckle, N(1, 1, row), arm);
        b.AddEdge(knuckle, innerHub, axle);
        b.AddEdge(knuckle, outerHub, axle);
        // The upright turns about the line through the inner hub and the knuckle (the king pin);
        // a rod from the outer hub back to the floor node behind the axle fixes that angle. On the
        // front wheels the rods are the steering edges: lengthening one swings its outer hub
        // forward and turns the wheel towards +x (right), on both sides.
        const int32_t link = b.AddEdge(outerHub, aft, rod);
        if (wl.front)
            (wl.left ? car.steerLeftEdge : car.steerRightEdge) = link;
        // Spring stiffness along the edge so that the two hub springs together give the wheel rate
        // vertically: a spring at angle a from vertical contributes k cos²a.
        const Vec3 topP = car.Position(top);
        const float cosInner = (topP.y - inner.y) / Length(topP - inner);
        const float cosOuter = (topP.y - outer.y) / Length(topP - outer);
        const float k = wheelRate / (cosInner * cosInner + cosOuter * cosOuter);
        for (int32_t hub : {innerHub, outerHub}) {
            const Vec3 hp = car.Position(hub);
            const float len = Length(topP - hp);
            const float cosA = (topP.y - hp.y) / len;
            // Each spring's share of the corner load, along the spring: k cos²a / rate of it.
            const float verticalShare = cornerLoad * (k * cosA * cosA) / wheelRate;
            const float axial = verticalShare / cosA;
            const EdgeKind spring{k, suspensionDamping, kUnbreakable, kUnbreakable, 0, 3, bound, bound};
            b.AddEdge(hub, top, spring, 1.0f + axial / (k * len));
        }
        // Active shock: a bump stop without a spring of its own between the inner hub and the
        // belt node. It is inert inside its bounds and stiffens sharply past them. The engine's
        // shock control reads the tilt of the line from the axis Y node to Center, which for an
        // upright car (Y above Center, as the body frame needs) is -90 degrees: it drives every
        // side +1 shock to 0.9 of its base length within 4 s and holds it there. The base length
        // is made 1/0.9 of the measured one, so the held stop has its bounds where designed.
        const EdgeKind stop{0, 0, kUnbreakable, kUnbreakable, 0, 3, shockBound, shockBound};
        const int32_t shock = b.AddEdge(innerHub, top, stop, 1.0f / (1.0f - kShockTravel));
        car.skeleton.Shocks.push_back({shock, 1});
    }
    for (std::size_t i = 0; i < chassisEdgeCount; ++i) {
        NorvikSkeleton::Edge& e = car.skeleton.Edges[i];
        for (const std::set<int32_t>& m : mounts)
            if (m.contains(e.Node1) && m.contains(e.Node2)) {
                e.DeformLimit *= mountFactor;
                e.DeformLimitExpansion *= mountFactor;
                e.Strength *= mountFactor;
                break;
            }
    }
    return car;
}

std::vector<std::string> ValidateCar(const CarSkeleton& car) {
    std::vector<std::string> problems = NorvikSkeleton::Validate(car.skeleton);
    const auto nodeCount = static_cast<int32_t>(car.skeleton.Nodes.size());
    const auto edgeCount = static_cast<int32_t>(car.skeleton.Edges.size());
    const auto nodeOk = [&](int32_t i) { return i >= 0 && i < nodeCount; };
    for (std::size_t i = 0; i < car.triangles.size(); ++i)
        for (int32_t v : car.triangles[i])
            if (!nodeOk(v))
                problems.push_back("triangle " + std::to_string(i) + ": node index out of range");
    for (const WheelLayout& w : car.wheels) {
        if (w.treads.empty() || w.treads.size() % 2 != 0)
            problems.push_back(w.name + ": tread count must be even and non-zero");
        for (int32_t v : w.treads)
            if (!nodeOk(v))
                problems.push_back(w.name + ": tread node out of range");
        for (int32_t v : {w.hubA, w.hubB, w.reactionA, w.reactionB})
            if (!nodeOk(v))
                problems.push_back(w.name + ": hub or reaction node out of range");
    }
    for (int32_t e : {car.steerLeftEdge, car.steerRightEdge})
        if (e < 0 || e >= edgeCount)
            problems.push_back("steering edge out of range");
    return problems;
}

} // namespace NorvikContent
