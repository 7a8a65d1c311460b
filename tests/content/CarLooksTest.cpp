// The generated car meshes: every body and tyre is a closed surface wound outwards (a gap or a
// flipped face shows as a hole or a black patch), every vertex binds to three distinct nearby
// lattice nodes that rebuild it at rest (a degenerate or far binding collapses or smears the mesh
// in a dent), the tyre matches the physical wheel, and the showroom shows the car that drives.
#include "bridge/MeshDeformation.h"

#include "ContentFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace NorvikEngine;
using Host::Vector3;
using nlohmann::json;

namespace {

json Asset(const std::string& relative) {
    return NorvikContent::ReadJsonFile("assets/" + relative + ".json");
}

std::vector<Vector3> Positions(const json& mesh) {
    std::vector<Vector3> out;
    for (const json& v : mesh.at("vertices"))
        out.push_back({v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()});
    return out;
}

/// A prefab child by name, searched depth first.
const json* Find(const json& node, const std::string& name) {
    if (node.value("name", "") == name)
        return &node;
    if (node.contains("children"))
        for (const json& child : node.at("children"))
            if (const json* found = Find(child, name))
                return found;
    return nullptr;
}

json ComponentOf(const json& node, const std::string& type) {
    for (const json& c : node.at("components"))
        if (c.at("type") == type)
            return c.value("settings", json::object());
    throw std::runtime_error("no " + type + " on " + node.value("name", "?"));
}

/// The drivable car ids of the showroom list.
std::vector<std::string> DrivableCars() {
    std::vector<std::string> ids;
    const json list = Asset("cars");
    for (const json& car : list.at("cars"))
        if (car.at("available").get<bool>())
            ids.push_back(car.at("id").get<std::string>());
    return ids;
}

class CarLooks : public ::testing::TestWithParam<std::string> {
protected:
    json prefab = Asset("prefabs/car_" + GetParam()).at("root");
    std::vector<std::string> parts() const { return {"Body", "tire_FL", "tire_FR", "tire_RL", "tire_RR"}; }
    std::string MeshOf(const std::string& part) const {
        return ComponentOf(*Find(prefab, part), "MeshFilter").at("mesh").get<std::string>();
    }
};

TEST_P(CarLooks, BodyAndTyreAreClosedAndWoundOutwards) {
    for (const std::string& name : {MeshOf("Body"), MeshOf("tire_FL")}) {
        const json mesh = Asset("meshes/" + name);
        const std::vector<Vector3> p = Positions(mesh);
        // Corners that share a position are one point of the surface (creases split vertices).
        std::map<std::tuple<float, float, float>, int> pointOf;
        std::vector<int> point;
        for (const Vector3& v : p)
            point.push_back(
                pointOf.emplace(std::tuple{v.x, v.y, v.z}, static_cast<int>(pointOf.size())).first->second);
        std::map<std::pair<int, int>, int> directed;
        double volume = 0;
        for (const json& sub : mesh.at("submeshes")) {
            const auto idx = sub.get<std::vector<std::uint32_t>>();
            ASSERT_EQ(idx.size() % 3, 0u) << name;
            for (std::size_t t = 0; t < idx.size(); t += 3) {
                const int a = point[idx[t]], b = point[idx[t + 1]], c = point[idx[t + 2]];
                ASSERT_TRUE(a != b && b != c && a != c) << name << ": degenerate triangle " << t / 3;
                ++directed[{a, b}];
                ++directed[{b, c}];
                ++directed[{c, a}];
                const Vector3 pa = p[idx[t]], pb = p[idx[t + 1]], pc = p[idx[t + 2]];
                volume += Vector3::Dot(pa, Vector3::Cross(pb, pc)) / 6.0;
            }
        }
        // Closed and consistently wound: every edge is walked once each way.
        int open = 0;
        for (const auto& [edge, count] : directed) {
            const auto back = directed.find({edge.second, edge.first});
            if (count != 1 || back == directed.end() || back->second != 1)
                ++open;
        }
        EXPECT_EQ(open, 0) << name << ": edges not shared by exactly two opposite triangles";
        EXPECT_GT(volume, 0.0) << name << ": wound inwards";
    }
}

TEST_P(CarLooks, TyreFitsTheWheelItIsDrawnOn) {
    const json wheel = ComponentOf(*Find(prefab, "WheelFL"), "WheelComponent");
    const float radius = wheel.at("radius").get<float>();
    float largest = 0, widest = 0;
    for (const Vector3& v : Positions(Asset("meshes/" + MeshOf("tire_FL")))) {
        largest = std::max(largest, std::hypot(v.y, v.z));
        widest = std::max(widest, std::fabs(v.x));
    }
    EXPECT_NEAR(largest, radius, 0.01f) << "the tread is the rolling radius";
    EXPECT_LT(widest, 0.2f);
}

TEST_P(CarLooks, EveryVertexBindsToThreeNearbyNodesThatRebuildItAtRest) {
    const json skeleton = NorvikContent::ReadJsonFile("assets/skeletons/car.json");
    std::vector<norvik_float3> rest;
    std::vector<Vector3> restV;
    for (const json& n : skeleton.at("Nodes")) {
        rest.push_back({n.at("X").get<float>(), n.at("Y").get<float>(), n.at("Z").get<float>()});
        restV.push_back({rest.back().x, rest.back().y, rest.back().z});
    }
    for (const std::string& part : parts()) {
        const json deform = ComponentOf(*Find(prefab, part), "MeshComponent");
        const auto verts = deform.at("verts").get<std::vector<std::int32_t>>();
        const auto offset = deform.at("Offset").get<std::vector<float>>();
        const std::set<std::int32_t> candidates(verts.begin(), verts.end());
        for (std::int32_t k : verts)
            ASSERT_TRUE(k >= 0 && k < static_cast<std::int32_t>(rest.size())) << part;
        float farthest = 0, worst = 0;
        for (const Vector3& v : Positions(Asset("meshes/" + MeshOf(part)))) {
            const Vector3 p = v + Vector3(offset.at(0), offset.at(1), offset.at(2));
            const Bridge::VertexBasis b = Bridge::BindVertex(p, verts, rest);
            const auto [a, n2, n3] = b.posInt;
            ASSERT_TRUE(a != n2 && n2 != n3 && a != n3) << part << ": vertex bound to a repeated node";
            ASSERT_TRUE(candidates.count(a) && candidates.count(n2) && candidates.count(n3)) << part;
            worst = std::max(worst, (Bridge::DeformPoint(b, restV, {}) - p).magnitude());
            farthest = std::max(farthest, (restV[static_cast<std::size_t>(a)] - p).magnitude());
        }
        EXPECT_LT(worst, 1e-3f) << part << ": a vertex does not come back to its place at rest";
        // Anchored within about one lattice cell, so a dent moves the skin where it happens.
        EXPECT_LT(farthest, 0.75f) << part;
    }
}

INSTANTIATE_TEST_SUITE_P(Content, CarLooks, ::testing::ValuesIn(DrivableCars()));

// The garage shows, for every car of the showroom list in order, that car's own showroom model.
TEST(CarLooksShowroom, GarageShowsEachListedCarsModel) {
    const json menu = Asset("scenes/menu");
    const json list = Asset("cars");
    const json* garage = nullptr;
    for (const json& node : menu.at("nodes"))
        if (node.value("name", "") == "Garage")
            garage = &node;
    ASSERT_NE(garage, nullptr);
    const auto& cars = list.at("cars");
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const json* item = Find(*garage, "Car" + std::to_string(i));
        ASSERT_NE(item, nullptr) << "no showroom slot for car " << i;
        const json* model = Find(*item, "Model");
        ASSERT_NE(model, nullptr) << i;
        EXPECT_EQ(model->value("prefab", ""), "showroom_" + cars[i].at("id").get<std::string>()) << i;
    }
}

// The showroom model is the drivable car's own body and tyres (at the wheels), and no two cars
// share a body or a paint.
TEST(CarLooksShowroom, ShowsTheCarThatDrivesAndEveryCarLooksItsOwn) {
    std::set<std::string> bodies, paints;
    for (const std::string& id : DrivableCars()) {
        const json car = Asset("prefabs/car_" + id).at("root");
        const json show = Asset("prefabs/showroom_" + id).at("root");
        for (const std::string part : {"Body", "tire_FL", "tire_FR", "tire_RL", "tire_RR"}) {
            const json* driven = Find(car, part);
            const json* shown = Find(show, part);
            ASSERT_TRUE(driven != nullptr && shown != nullptr) << id << " " << part;
            EXPECT_EQ(ComponentOf(*shown, "MeshFilter"), ComponentOf(*driven, "MeshFilter")) << id << part;
            EXPECT_EQ(ComponentOf(*shown, "MeshRenderer").at("materials"),
                      ComponentOf(*driven, "MeshRenderer").at("materials"))
                << id << " " << part;
            if (part != "Body") {
                EXPECT_EQ(shown->at("position"), Find(car, "Wheel" + part.substr(5))->at("position")) << id;
            }
        }
        const json body = ComponentOf(*Find(car, "Body"), "MeshFilter");
        const std::string mesh = body.at("mesh").get<std::string>();
        EXPECT_TRUE(bodies.insert(Asset("meshes/" + mesh).at("vertices").dump()).second)
            << id << ": same body shape as another car";
        EXPECT_TRUE(
            paints.insert(ComponentOf(*Find(car, "Body"), "MeshRenderer").at("materials").at(0)).second)
            << id << ": same paint as another car";
    }
}

} // namespace
