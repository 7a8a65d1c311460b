// The car's game assets around the skeleton: binary resource, render meshes, materials, prefabs
// and the showroom list.
#include "CarGenerator.h"
#include "CarMeshes.h"
#include "ContentFiles.h"

#include "norvik_engine.h"

#include <cmath>
#include <memory>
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

json Component(const std::string& type, json settings = json::object()) {
    json c = {{"type", type}};
    if (!settings.empty())
        c["settings"] = std::move(settings);
    return c;
}

/// The meshes and materials a car is drawn with.
struct CarVisual {
    std::string bodyMesh, tyreMesh;
    json bodyMaterials, tyreMaterials; ///< one per sub-mesh
};

/// The car's look: its body and tyre meshes and their materials (paint, accent and rim per car;
/// glass, trim, lights, plates and rubber shared).
CarVisual WriteCarVisual(ContentWriter& out, const CarSkeleton& car, const std::string& id,
                         const json& colour, const CarLook& look, float tyreRadius, float tyreWidth) {
    const auto material = [&](const std::string& name, const json& rgba, const char* shading = "lit") {
        out.WriteJson("materials/" + name + ".json", {{"color", rgba}, {"shading", shading}});
    };
    CarVisual v;
    const std::string prefix = "car_" + id;
    material(prefix + "_paint", colour);
    material(prefix + "_rim", look.rim);
    if (look.stripes)
        material(prefix + "_accent", look.accent);
    v.bodyMesh = "car_body_" + id;
    v.tyreMesh = "car_tire_" + id;
    out.WriteJson("meshes/" + v.bodyMesh + ".json", BodyMesh(look, car), true);
    out.WriteJson("meshes/" + v.tyreMesh + ".json", TyreMesh(tyreRadius, tyreWidth, look.spokes), true);
    v.bodyMaterials = json::array();
    for (int slot = 0; slot < kBodySlots; ++slot) {
        static const char* const shared[kBodySlots] = {
            nullptr, "car_glass", "car_trim", "car_headlight", "car_taillight", nullptr, "car_plate"};
        if (slot == kPaint || (slot == kAccent && !look.stripes))
            v.bodyMaterials.push_back(prefix + "_paint");
        else if (slot == kAccent)
            v.bodyMaterials.push_back(prefix + "_accent");
        else
            v.bodyMaterials.push_back(shared[slot]);
    }
    v.tyreMaterials = {"car_tire", prefix + "_rim", "car_rim_gap"};
    return v;
}

/// The materials every car shares.
void WriteSharedCarMaterials(ContentWriter& out) {
    const auto material = [&](const std::string& name, json rgba, const char* shading) {
        out.WriteJson("materials/" + name + ".json", {{"color", std::move(rgba)}, {"shading", shading}});
    };
    material("car_glass", {0.2f, 0.27f, 0.34f, 1.0f}, "lit");
    material("car_trim", {0.09f, 0.09f, 0.1f, 1.0f}, "lit");
    // Lamps are unlit: they read as lit lamps in the shade too.
    material("car_headlight", {0.98f, 0.96f, 0.85f, 1.0f}, "unlit");
    material("car_taillight", {1.0f, 0.12f, 0.08f, 1.0f}, "unlit");
    material("car_plate", {0.92f, 0.92f, 0.88f, 1.0f}, "lit");
    material("car_tire", {0.07f, 0.07f, 0.075f, 1.0f}, "lit");
    material("car_rim_gap", {0.03f, 0.03f, 0.03f, 1.0f}, "lit");
    // Black; the shadow mesh's vertex alpha fades it out towards its rim.
    material("car_shadow", {0.0f, 0.0f, 0.0f, 1.0f}, "transparent");
}

/// The soft shadow under a car, drawn before the skid marks' transparent pass.
json ShadowNode(bool followBody) {
    json comps = json::array(
        {Component("MeshFilter", {{"mesh", "car_shadow"}}),
         Component("MeshRenderer",
                   {{"materials", {"car_shadow"}}, {"castShadows", false}, {"sortingOrder", -1}})});
    if (followBody)
        comps.push_back(Component("CarShadow"));
    return {{"name", "Shadow"}, {"position", json::array({0.0f, 0.01f, 0.0f})}, {"components", comps}};
}

/// The car as the showroom shows it: body, tyres and shadow, without any physics.
json ShowroomPrefab(const CarSkeleton& car, const std::string& name, const CarVisual& v) {
    const auto part = [](const std::string& mesh, const json& materials) {
        return json::array({Component("MeshFilter", {{"mesh", mesh}}),
                            Component("MeshRenderer", {{"materials", materials}})});
    };
    json children = json::array({{{"name", "Body"}, {"components", part(v.bodyMesh, v.bodyMaterials)}}});
    for (const WheelLayout& w : car.wheels)
        children.push_back({{"name", "tire_" + w.name.substr(5)},
                            {"position", Vec(w.centre)},
                            {"components", part(v.tyreMesh, v.tyreMaterials)}});
    children.push_back(ShadowNode(false));
    return {{"root", {{"name", name}, {"children", children}}}};
}

json CarPrefab(const CarSkeleton& car, const json& carDef, const CarVisual& visual, bool deformMeshes) {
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
        const Vec3 t0 = car.Position(w.treads[0]), h = car.Position(w.hubA);
        const float radius = std::sqrt((t0.x - h.x) * (t0.x - h.x) + (t0.y - h.y) * (t0.y - h.y) +
                                       (t0.z - h.z) * (t0.z - h.z));
        float mass = car.skeleton.Nodes[w.hubA].Mass + car.skeleton.Nodes[w.hubB].Mass;
        for (int32_t t : w.treads)
            mass += car.skeleton.Nodes[t].Mass;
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
         {"components", part(visual.bodyMesh, visual.bodyMaterials, car.chassisNodes, Vec3{})}});
    for (const WheelLayout& w : car.wheels) {
        json verts = json::array({w.hubA, w.hubB});
        for (int32_t t : w.treads)
            verts.push_back(t);
        visuals.push_back({{"name", "tire_" + w.name.substr(5)},
                           {"position", Vec(w.centre)},
                           {"components", part(visual.tyreMesh, visual.tyreMaterials, verts, w.centre)}});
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
    children.push_back(ShadowNode(true));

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
    const std::string skeletonText = car.skeleton.ToJson();
    out.WriteText("skeletons/car.json", skeletonText + "\n");
    const std::vector<std::uint8_t> binary = ToBinary(skeletonText);
    out.WriteBytes("resources/textImageData.bytes", binary.data(), binary.size());

    const json& wheels = params.at("skeleton").at("wheels");
    const float radius = wheels.at("radius").get<float>();
    const float width = wheels.at("outerX").get<float>() - wheels.at("innerX").get<float>() + 0.06f;
    WriteSharedCarMaterials(out);
    out.WriteJson("meshes/car_shadow.json", ShadowMesh(1.15f, 2.35f), true);
    // Per-car looks live apart from the physics so the two are tuned independently.
    const json& looks = params.at("looks");
    const auto lookOf = [&](const std::string& id) {
        if (!looks.contains(id))
            throw std::runtime_error("car parameters: no look for car '" + id + "'");
        return ReadCarLook(looks.at(id));
    };

    json list = json::array();
    int index = 0;
    for (const json& carDef : params.at("cars")) {
        const std::string id = carDef.at("id").get<std::string>();
        const CarVisual visual = WriteCarVisual(out, car, id, carDef.at("colour"), lookOf(id), radius, width);
        out.WriteJson("prefabs/car_" + id + ".json",
                      CarPrefab(car, carDef, visual, params.value("deformMeshes", false)));
        out.WriteJson("prefabs/showroom_" + id + ".json", ShowroomPrefab(car, carDef.at("name"), visual));
        list.push_back({{"index", index++},
                        {"id", id},
                        {"name", carDef.at("name")},
                        {"prefab", "car_" + id},
                        {"colour", carDef.at("colour")},
                        {"drive", carDef.at("drive")},
                        {"available", true}});
    }
    for (const json& carDef : params.at("comingSoon")) {
        const std::string id = carDef.at("id").get<std::string>();
        const CarVisual visual = WriteCarVisual(out, car, id, carDef.at("colour"), lookOf(id), radius, width);
        out.WriteJson("prefabs/showroom_" + id + ".json", ShowroomPrefab(car, carDef.at("name"), visual));
        list.push_back({{"index", index++},
                        {"id", id},
                        {"name", carDef.at("name")},
                        {"colour", carDef.at("colour")},
                        {"available", false},
                        {"comingSoon", true}});
    }
    out.WriteJson("cars.json", {{"cars", list}, {"mass", car.skeleton.TotalMass()}});
    return out.written();
}

} // namespace NorvikContent
