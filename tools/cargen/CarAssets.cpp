// The car's game assets around the skeleton: binary resource, render meshes, materials, prefabs
// and the showroom list.
#include "CarGenerator.h"
#include "ContentFiles.h"

#include "norvik_engine.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace NorvikContent {
namespace {

using nlohmann::json;

json Vec(Vec3 v) {
    return json::array({v.x, v.y, v.z});
}

/// The engine's own conversion of the JSON form, so the shipped binary is exactly what the
/// engine would make of the authoring file.
std::vector<std::uint8_t> ToBinary(const std::string& text) {
    const norvik_skeleton_binary binary = SerializeSkeletonBinary(
        reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::int32_t>(text.size()));
    if (binary.data == nullptr)
        throw std::runtime_error(std::string("SerializeSkeletonBinary failed: ") + NorvikGetLastError());
    std::vector<std::uint8_t> out(binary.data, binary.data + binary.length);
    FreeSerializeSkeletonBinary(binary.data);
    return out;
}

/// Flat-shaded shell over the collision triangles: one vertex per triangle corner so that each
/// face keeps its own normal and uv. Sub-mesh 0 is paint, 1 glass.
json BodyMesh(const CarSkeleton& car) {
    json vertices = json::array(), normals = json::array(), uv = json::array();
    json paint = json::array(), glass = json::array();
    std::uint32_t next = 0;
    for (std::size_t t = 0; t < car.triangles.size(); ++t) {
        const auto& tri = car.triangles[t];
        const Vec3 a = car.nodes[tri[0]].p, b = car.nodes[tri[1]].p, c = car.nodes[tri[2]].p;
        const Vec3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
        Vec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = {n.x / l, n.y / l, n.z / l};
        for (const Vec3& p : {a, b, c}) {
            vertices.push_back(Vec(p));
            normals.push_back(Vec(n));
            // Box projection along the face's dominant axis.
            const float ax = std::fabs(n.x), ay = std::fabs(n.y);
            if (ax >= ay && ax >= std::fabs(n.z))
                uv.push_back({p.z, p.y});
            else if (ay >= std::fabs(n.z))
                uv.push_back({p.x, p.z});
            else
                uv.push_back({p.x, p.y});
            (car.triangleGlass[t] ? glass : paint).push_back(next++);
        }
    }
    return {{"vertices", vertices}, {"normals", normals}, {"uv", uv}, {"submeshes", {paint, glass}}};
}

/// A tyre around the x axis, centred on the origin: tread band (sub-mesh 0) and two side walls
/// with the rim (sub-mesh 1).
json TyreMesh(float radius, float width, int segments) {
    json vertices = json::array(), normals = json::array(), uv = json::array();
    json tread = json::array(), sides = json::array();
    const float hx = 0.5f * width;
    for (int s = 0; s <= segments; ++s) {
        const double a = 2.0 * std::numbers::pi * s / segments;
        const float cy = static_cast<float>(std::sin(a)), cz = static_cast<float>(std::cos(a));
        for (float x : {-hx, hx}) {
            vertices.push_back({x, radius * cy, radius * cz});
            normals.push_back({0.0f, cy, cz});
            uv.push_back({x > 0 ? 1.0f : 0.0f, static_cast<float>(s) / segments});
        }
    }
    for (int s = 0; s < segments; ++s) {
        const std::uint32_t i = 2u * s;
        tread.insert(tread.end(), {i, i + 2, i + 1, i + 1, i + 2, i + 3});
    }
    for (float x : {-hx, hx}) {
        const auto centre = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({x, 0.0f, 0.0f});
        normals.push_back({x > 0 ? 1.0f : -1.0f, 0.0f, 0.0f});
        uv.push_back({0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            const double a = 2.0 * std::numbers::pi * s / segments;
            const float cy = static_cast<float>(std::sin(a)), cz = static_cast<float>(std::cos(a));
            vertices.push_back({x, radius * cy, radius * cz});
            normals.push_back({x > 0 ? 1.0f : -1.0f, 0.0f, 0.0f});
            uv.push_back({0.5f + 0.5f * cz, 0.5f + 0.5f * cy});
        }
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = centre + 1 + s, b = centre + 2 + s;
            if (x > 0)
                sides.insert(sides.end(), {centre, a, b});
            else
                sides.insert(sides.end(), {centre, b, a});
        }
    }
    return {{"vertices", vertices}, {"normals", normals}, {"uv", uv}, {"submeshes", {tread, sides}}};
}

json Component(const std::string& type, json settings = json::object()) {
    json c = {{"type", type}};
    if (!settings.empty())
        c["settings"] = std::move(settings);
    return c;
}

json CarPrefab(const CarSkeleton& car, const json& carDef, const std::string& paintMaterial,
               bool deformMeshes) {
    const json& engine = carDef.at("engine");
    const json& brakes = carDef.at("brakes");
    const json& steer = carDef.at("steering");
    const json& esc = carDef.at("esc");
    const std::string drive = carDef.at("drive").get<std::string>();
    if (drive != "rear" && drive != "all")
        throw std::runtime_error("car '" + carDef.at("id").get<std::string>() +
                                 "': drive must be rear or all");

    json triangles = json::array();
    for (const auto& t : car.triangles)
        triangles.push_back({{"v0", t[0]}, {"v1", t[1]}, {"v2", t[2]}});

    json torqueTable = json::array();
    for (const json& p : engine.at("torqueTable"))
        torqueTable.push_back({p.at(0).get<float>(), p.at(1).get<float>()});

    json components = json::array();
    components.push_back(Component("FObject"));
    components.push_back(Component("SoftBodyComponent"));
    components.push_back(Component("DynamicColliderComponent", {{"Triangles", triangles}}));
    components.push_back(Component("EngineComponent", {{"torqueTable", torqueTable},
                                                       {"baseTorque", engine.at("baseTorque")},
                                                       {"maxRpm", engine.at("maxRpm")},
                                                       {"stallRpm", engine.at("stallRpm")},
                                                       {"minRpm", engine.at("minRpm")},
                                                       {"idleRpm", engine.at("idleRpm")},
                                                       {"inertia", engine.at("inertia")},
                                                       {"brakingTorque", engine.at("brakingTorque")},
                                                       {"finalRatio", engine.at("finalRatio")},
                                                       {"gearRatios", engine.at("gearRatios")},
                                                       {"clutchTime", engine.at("clutchTime")},
                                                       {"clutchForce", engine.at("clutchForce")},
                                                       {"shiftTime", engine.at("shiftTime")},
                                                       {"engineSource", "ORIGIN_POINT/EngineSound"}}));
    components.push_back(Component("SteeringComponent", {{"LeftIndex", car.steerLeftEdge},
                                                         {"RightIndex", car.steerRightEdge},
                                                         {"steerRange", steer.at("range")},
                                                         {"steerSpeed", steer.at("speed")},
                                                         {"steerReturnSpeed", steer.at("returnSpeed")}}));
    components.push_back(Component("ESCComponent", {{"TCEnabled", esc.at("tc")},
                                                    {"tcForce", esc.at("tcForce")},
                                                    {"tcRate", esc.at("tcRate")},
                                                    {"ABSEnabled", esc.at("abs")},
                                                    {"abForce", esc.at("abForce")},
                                                    {"abMinSpeed", esc.at("abMinSpeed")},
                                                    {"abRate", esc.at("abRate")}}));
    components.push_back(
        Component("DifferentialComponent",
                  {{"wheelL", "WheelFL"}, {"wheelR", "WheelFR"}, {"isDrive", drive == "all"}}));
    components.push_back(Component("DifferentialComponent",
                                   {{"wheelL", "WheelRL"}, {"wheelR", "WheelRR"}, {"isDrive", true}}));
    components.push_back(Component("CarInputController"));
    // Crash sounds at the strongest new contact hit of the body (the pool lives in the track scene).
    components.push_back(Component("CarAudioController", {{"sound1", "crash"}}));

    // The body frame node: the soft-body adapter moves "ORIGIN_POINT" with the body every frame, while
    // the root and its other children stay at the spawn. Everything that must follow the car rigidly
    // (sound sources, the tyre contact points) is authored under it, in the skeleton's rest frame,
    // which is the body frame at rest.
    json origin = json::array();
    json children = json::array();
    for (const WheelLayout& w : car.wheels) {
        json idx = json::array({w.hubA, w.hubB});
        for (int32_t t : w.treads)
            idx.push_back(t);
        // Tread node 0 lies in hub A's plane, so their distance is the rolling radius.
        const Vec3 t0 = car.nodes[w.treads[0]].p, h = car.nodes[w.hubA].p;
        const float radius = std::sqrt((t0.x - h.x) * (t0.x - h.x) + (t0.y - h.y) * (t0.y - h.y) +
                                       (t0.z - h.z) * (t0.z - h.z));
        float mass = car.nodes[w.hubA].mass + car.nodes[w.hubB].mass;
        for (int32_t t : w.treads)
            mass += car.nodes[t].mass;
        const std::string contact = "Contact" + w.name.substr(5);
        children.push_back(
            {{"name", w.name},
             {"position", Vec(w.centre)},
             {"components",
              json::array({Component("WheelComponent",
                                     {{"idx_n", idx},
                                      {"idx_tn", w.treads},
                                      {"brakeForce", w.front ? brakes.at("front") : brakes.at("rear")},
                                      {"handBrakeForce", brakes.at("hand")},
                                      {"wheelSide", 1},
                                      {"brakeType", 1},
                                      {"n1", w.reactionA},
                                      {"n2", w.reactionB},
                                      {"n3", w.hubA},
                                      {"n4", w.hubB},
                                      {"mass", mass},
                                      {"radius", radius}}),
                           // Skid marks and the skid loop follow the tyre's contact area.
                           Component("WheelView", {{"wheelPoint", "ORIGIN_POINT/" + contact},
                                                   {"skidClip", "skid_loop"}})})}});
        // One rolling radius below the hub, riding on the body frame.
        origin.push_back(
            {{"name", contact}, {"position", Vec(Vec3{w.centre.x, w.centre.y - radius, w.centre.z})}});
    }

    // Render meshes follow the lattice: the shell binds to chassis nodes, each tyre to its own
    // wheel's nodes (tyre node names contain "tire" so they keep their own deformation).
    // Without deformation the meshes ride rigidly on the body frame node "ORIGIN_POINT", which the
    // soft-body adapter keeps on the axis nodes (the meshes are authored in the skeleton frame).
    const auto part = [&](const std::string& mesh, json materials, const json& verts, Vec3 offset) {
        json comps = json::array({Component("MeshFilter", {{"mesh", mesh}}),
                                  Component("MeshRenderer", {{"materials", std::move(materials)}})});
        if (deformMeshes)
            comps.push_back(
                Component("MeshComponent", {{"active", true}, {"Offset", Vec(offset)}, {"verts", verts}}));
        return comps;
    };
    json visuals = json::array();
    visuals.push_back(
        {{"name", "Body"},
         {"components", part("car_body", {paintMaterial, "car_glass"}, car.chassisNodes, Vec3{})}});
    for (const WheelLayout& w : car.wheels) {
        json verts = json::array({w.hubA, w.hubB});
        for (int32_t t : w.treads)
            verts.push_back(t);
        visuals.push_back({{"name", "tire_" + w.name.substr(5)},
                           {"position", Vec(w.centre)},
                           {"components", part("car_tire", {"car_tire", "car_rim"}, verts, w.centre)}});
    }
    // Deformed meshes are placed from the node positions, so they stay off the body frame.
    if (deformMeshes)
        children.push_back({{"name", "Visuals"}, {"children", visuals}});
    else
        origin.push_back({{"name", "Visuals"}, {"children", visuals}});
    origin.push_back({{"name", "EngineSound"},
                      {"components", json::array({Component("AudioSource", {{"clip", "engine_loop"},
                                                                            {"loop", true},
                                                                            {"playOnAwake", true},
                                                                            {"spatialBlend", 1.0f},
                                                                            {"minDistance", 3.0f},
                                                                            {"maxDistance", 200.0f}})})}});
    children.push_back({{"name", "ORIGIN_POINT"}, {"children", origin}});

    return {{"root", {{"name", carDef.at("name")}, {"components", components}, {"children", children}}}};
}

} // namespace

std::vector<std::string> GenerateCars(const std::filesystem::path& paramsPath,
                                      const std::filesystem::path& assetsRoot) {
    const json params = ReadJsonFile(paramsPath);
    const CarSkeleton car = BuildCarSkeleton(params.at("skeleton"));
    const std::vector<std::string> problems = ValidateCar(car);
    if (!problems.empty())
        throw std::runtime_error("generated skeleton is invalid: " + problems.front());

    ContentWriter out(assetsRoot);
    const std::string skeletonText = SkeletonToJson(car).dump();
    out.WriteText("skeletons/car.json", skeletonText + "\n");
    const std::vector<std::uint8_t> binary = ToBinary(skeletonText);
    out.WriteBytes("resources/textImageData.bytes", binary.data(), binary.size());

    const json& wheels = params.at("skeleton").at("wheels");
    const float radius = wheels.at("radius").get<float>();
    const float width = wheels.at("outerX").get<float>() - wheels.at("innerX").get<float>() + 0.06f;
    out.WriteJson("meshes/car_body.json", BodyMesh(car), true);
    out.WriteJson("meshes/car_tire.json", TyreMesh(radius, width, 24), true);
    out.WriteJson("materials/car_glass.json", {{"color", {0.12f, 0.16f, 0.2f, 1.0f}}, {"shading", "lit"}});
    out.WriteJson("materials/car_tire.json", {{"color", {0.08f, 0.08f, 0.08f, 1.0f}}, {"shading", "lit"}});
    out.WriteJson("materials/car_rim.json", {{"color", {0.6f, 0.6f, 0.62f, 1.0f}}, {"shading", "lit"}});

    json list = json::array();
    int index = 0;
    for (const json& carDef : params.at("cars")) {
        const std::string id = carDef.at("id").get<std::string>();
        const std::string paint = "car_" + id + "_paint";
        out.WriteJson("materials/" + paint + ".json", {{"color", carDef.at("colour")}, {"shading", "lit"}});
        out.WriteJson("prefabs/car_" + id + ".json",
                      CarPrefab(car, carDef, paint, params.value("deformMeshes", false)));
        list.push_back({{"index", index++},
                        {"id", id},
                        {"name", carDef.at("name")},
                        {"prefab", "car_" + id},
                        {"colour", carDef.at("colour")},
                        {"drive", carDef.at("drive")},
                        {"available", true}});
    }
    for (const json& carDef : params.at("comingSoon"))
        list.push_back({{"index", index++},
                        {"id", carDef.at("id")},
                        {"name", carDef.at("name")},
                        {"colour", carDef.at("colour")},
                        {"available", false},
                        {"comingSoon", true}});
    out.WriteJson("cars.json", {{"cars", list}, {"mass", car.TotalMass()}});
    return out.written();
}

} // namespace NorvikContent
