// Registers the bridge's components with the host's component registry under their class names,
// with readers for their authored settings, so that scene and prefab files can place them.
// Settings use the members' own names; references to other components are node paths.
#include "bridge/BridgeComponents.h"

#include "bridge/BodyComponents.h"
#include "bridge/DrivetrainComponents.h"
#include "bridge/FObject.h"
#include "bridge/FWorld.h"
#include "bridge/MeshDeformation.h"
#include "bridge/PreloadObjectManager.h"
#include "bridge/SoftBodyComponent.h"
#include "bridge/StaticColliders.h"

#include "host/components/Audio.h"
#include "host/scene/ComponentRegistry.h"

#include <string>

namespace NorvikEngine::Bridge {

using Host::SettingsReader;

namespace {

/// One physics material authored inline: {"name", "StaticFriction", "DynamicFriction",
/// "sVelocity", "Adhesion", "FluidFriction"}; absent coefficients keep the asset defaults.
FPhysicsMaterial ReadMaterial(const SettingsReader& r, std::size_t index, const nlohmann::json& j) {
    const std::string field = "physicsMaterials";
    // Puts the item's index in front of the problem, so a bad third entry is reported as "item 2:
    // expected an object".
    auto fail = [&](const std::string& problem) {
        r.Fail(field, "item " + std::to_string(index) + ": " + problem);
    };
    if (!j.is_object())
        fail("expected an object");
    FPhysicsMaterial m;
    // Walks the keys that are present instead of asking for each known one. That is how a
    // misspelled key gets reported, while a key left out simply leaves the member at its initial
    // value.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        try {
            if (key == "name")
                m.name = Host::FromJson<std::string>(*it);
            else if (key == "StaticFriction")
                m.StaticFriction = Host::FromJson<float>(*it);
            else if (key == "DynamicFriction")
                m.DynamicFriction = Host::FromJson<float>(*it);
            else if (key == "sVelocity")
                m.sVelocity = Host::FromJson<float>(*it);
            else if (key == "Adhesion")
                m.Adhesion = Host::FromJson<float>(*it);
            else if (key == "FluidFriction")
                m.FluidFriction = Host::FromJson<float>(*it);
            else
                fail("unknown field '" + key + "'");
        } catch (const Host::SceneLoadError&) {
            // A failure raised by the unknown-field branch already carries the item index, so it
            // passes through unchanged instead of being wrapped again by the general handler
            // below.
            throw;
        } catch (const std::exception& e) {
            // Conversion errors know neither the item nor the key, so both are added here: a bad
            // Adhesion in the second material reads "item 1: Adhesion: " followed by the
            // converter's own text.
            fail(key + ": " + e.what());
        }
    }
    return m;
}

// Fills two parallel lists from one authored array: ownedMaterials holds the objects and
// physicsMaterials holds plain pointers to them in the same order. When the field is absent, both
// lists stay as they are.
void ReadWorld(FWorld& w, const SettingsReader& r) {
    if (!r.Has("physicsMaterials"))
        return;
    const nlohmann::json& list = r.json().at("physicsMaterials");
    if (!list.is_array())
        r.Fail("physicsMaterials", "expected an array of materials");
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Each material gets its own heap allocation, so the plain pointer taken on the next line
        // stays valid while ownedMaterials grows. Removing an entry from ownedMaterials would
        // leave its pointer in physicsMaterials dangling.
        w.ownedMaterials.push_back(std::make_unique<FPhysicsMaterial>(ReadMaterial(r, i, list[i])));
        w.physicsMaterials.push_back(w.ownedMaterials.back().get());
    }
}

/// Body-surface triangles: [{"v0", "v1", "v2"}, ...] or [[v0, v1, v2], ...].
void ReadTriangles(DynamicColliderComponent& c, const SettingsReader& r) {
    if (!r.Has("Triangles"))
        return;
    const nlohmann::json& list = r.json().at("Triangles");
    if (!list.is_array())
        r.Fail("Triangles", "expected an array of triangles");
    // Triangles are appended in authored order, and both accepted forms may be mixed in one array
    // because the form is chosen per item.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& t = list[i];
        try {
            if (t.is_object()) {
                // The size test together with the three lookups rules out extra keys as well as
                // missing ones: {"v0": 0, "v1": 1, "v2": 2, "v3": 3} has size 4 and is refused.
                if (t.size() != 3 || !t.contains("v0") || !t.contains("v1") || !t.contains("v2"))
                    throw std::runtime_error("expected exactly v0, v1 and v2");
                c.Triangles.push_back({Host::FromJson<std::int32_t>(t.at("v0")),
                                       Host::FromJson<std::int32_t>(t.at("v1")),
                                       Host::FromJson<std::int32_t>(t.at("v2"))});
            } else {
                // Whatever is not an object is converted as a list of integers, so [4, 7, 9]
                // becomes the triangle 4, 7, 9, and a list of two or four is refused.
                auto v = Host::FromJson<std::vector<std::int32_t>>(t);
                if (v.size() != 3)
                    throw std::runtime_error("expected three node indices");
                c.Triangles.push_back({v[0], v[1], v[2]});
            }
        } catch (const std::exception& e) {
            // Shape errors thrown above and conversion errors both end here, so either kind is
            // reported with the index of the triangle that caused it.
            r.Fail("Triangles", "item " + std::to_string(i) + ": " + e.what());
        }
    }
}

void ReadWheel(WheelComponent& w, const SettingsReader& r) {
    // idx_n stays on the component; WheelComponent::OnConstruct sends idx_tn as the tread nodes.
    r.Read("idx_n", w.idx_n);
    r.Read("idx_tn", w.idx_tn);
    r.Read("brakeForce", w.brakeForce);
    r.Read("handBrakeForce", w.handBrakeForce);
    r.Read("wheelSide", w.wheelSide);
    r.Read("brakeType", w.brakeType);
    r.Read("n1", w.n1);
    r.Read("n2", w.n2);
    // n3 and n4 also matter on the game side: WheelComponent::OnTick uses them as indices into the
    // soft body's node positions to work out the wheel's angle.
    r.Read("n3", w.n3);
    r.Read("n4", w.n4);
    r.Read("mass", w.mass);
    r.Read("radius", w.radius);
}

void ReadEngine(EngineComponent& e, const SettingsReader& r) {
    // Each point is an x, y pair of engine speed and torque factor; EngineComponent::OnConstruct
    // flattens the pairs for the engine in the order given here.
    r.Read("torqueTable", e.torqueTable);
    r.Read("baseTorque", e.baseTorque);
    r.Read("maxRpm", e.maxRpm);
    r.Read("stallRpm", e.stallRpm);
    r.Read("minRpm", e.minRpm);
    r.Read("idleRpm", e.idleRpm);
    r.Read("inertia", e.inertia);
    r.Read("brakingTorque", e.brakingTorque);
    r.Read("finalRatio", e.finalRatio);
    // Order matters: reverse comes first, then neutral, then the forward gears, and the list is
    // sent as it stands.
    r.Read("gearRatios", e.gearRatios);
    r.Read("clutchInertia", e.clutchInertia);
    r.Read("clutchTime", e.clutchTime);
    r.Read("clutchForce", e.clutchForce);
    r.Read("shiftTime", e.shiftTime);
    r.Read("baseEngineVolume", e.baseEngineVolume);
    r.Read("minEngineVolume", e.minEngineVolume);
    r.Read("maxEngineVolume", e.maxEngineVolume);
    r.Read("minEngineSoundPitch", e.minEngineSoundPitch);
    r.Read("maxEngineSoundPitch", e.maxEngineSoundPitch);
    // A reference to another component rather than a value, so it needs ReadComponent. It may stay
    // null, in which case the engine computes its sound figures but drives no source.
    r.ReadComponent("engineSource", e.engineSource);
}

void ReadSteering(SteeringComponent& s, const SettingsReader& r) {
    // Both indices must be set for the car to steer: if either is still -1,
    // SteeringComponent::OnConstruct adds no record.
    r.Read("LeftIndex", s.LeftIndex);
    r.Read("RightIndex", s.RightIndex);
    r.Read("steerRange", s.steerRange);
    r.Read("steerSpeed", s.steerSpeed);
    r.Read("steerReturnSpeed", s.steerReturnSpeed);
}

void ReadDifferential(DifferentialComponent& d, const SettingsReader& r) {
    // The wheels are references to components, and DifferentialComponent::OnConstruct turns them
    // into ids, with 0 for a wheel that is not set.
    r.ReadComponent("wheelL", d.wheelL);
    r.ReadComponent("wheelR", d.wheelR);
    r.Read("isDrive", d.isDrive);
}

/// Three authored integers [X, Y, Z].
void ReadIntVector3(const SettingsReader& r, std::string_view field, IntVector3& out) {
    std::vector<std::int32_t> v;
    r.Read(field, v);
    // This test has to come before the size check. An absent field leaves v empty, which would
    // otherwise be refused as a list of the wrong length; returning here keeps the value already
    // in out.
    if (!r.Has(field))
        return;
    if (v.size() != 3)
        r.Fail(field, "expected three integers");
    // Taken by position: [4, 0, -2] gives 4, 0 and -2, while [4, 0] has already been reported
    // above.
    out = {v[0], v[1], v[2]};
}

void ReadMesh(MeshComponent& m, const SettingsReader& r) {
    r.Read("active", m.active);
    r.Read("Offset", m.Offset);
    r.Read("verts", m.verts);
    ReadIntVector3(r, "initIntPos", m.initIntPos);
}

void ReadStaticMesh(StaticMeshComponent& m, const SettingsReader& r) {
    r.Read("Offset", m.Offset);
    ReadIntVector3(r, "initIntPos", m.initIntPos);
    r.Read("width", m.width);
}

void ReadEsc(ESCComponent& e, const SettingsReader& r) {
    // The two Enabled flags can still be switched in play, because ESCComponent copies them to the
    // engine before each physics tick. The forces, rates and minimum speed are copied once, into
    // the set-up record.
    r.Read("TCEnabled", e.TCEnabled);
    r.Read("tcForce", e.tcForce);
    r.Read("tcRate", e.tcRate);
    r.Read("ABSEnabled", e.ABSEnabled);
    r.Read("abForce", e.abForce);
    r.Read("abMinSpeed", e.abMinSpeed);
    r.Read("abRate", e.abRate);
}

} // namespace

// The string in each call is the name that scene and prefab files use, so it must stay the same
// when a class is renamed, or existing files no longer find their component. Types with more than
// a few settings have a named reader above; the short ones are read in place.
void RegisterComponents() {
    using Host::ComponentRegistry;
    ComponentRegistry::Register<FWorld>("FWorld", ReadWorld);
    // Registered without a reader, so an FObject takes no authored settings of its own.
    ComponentRegistry::Register<FObject>("FObject");
    ComponentRegistry::Register<FStaticBoxCollider>("FStaticBoxCollider",
                                                    [](FStaticBoxCollider& c, const SettingsReader& r) {
                                                        r.Read("center", c.center);
                                                        r.Read("size", c.size);
                                                    });
    ComponentRegistry::Register<FStaticMeshCollider>("FStaticMeshCollider",
                                                     [](FStaticMeshCollider& c, const SettingsReader& r) {
                                                         // The authored names differ from the members here:
                                                         // "mesh" fills _mesh and "material" fills
                                                         // materialName. The mesh is an asset reference, the
                                                         // material just a name.
                                                         r.ReadAsset("mesh", c._mesh);
                                                         r.Read("material", c.materialName);
                                                     });
    ComponentRegistry::Register<TerrainComponent>("TerrainComponent",
                                                  [](TerrainComponent& t, const SettingsReader& r) {
                                                      r.Read("terrainLayerMap", t.terrainLayerMap);
                                                      r.Read("resolution", t.resolution);
                                                      r.Read("terrainId", t.terrainId);
                                                  });
    ComponentRegistry::Register<DynamicColliderComponent>("DynamicColliderComponent", ReadTriangles);
    // The start offset is the one setting read for a soft body.
    ComponentRegistry::Register<SoftBodyComponent>(
        "SoftBodyComponent",
        [](SoftBodyComponent& s, const SettingsReader& r) { r.Read("startOffset", s.startOffset); });
    ComponentRegistry::Register<WheelComponent>("WheelComponent", ReadWheel);
    ComponentRegistry::Register<EngineComponent>("EngineComponent", ReadEngine);
    ComponentRegistry::Register<SteeringComponent>("SteeringComponent", ReadSteering);
    ComponentRegistry::Register<DifferentialComponent>("DifferentialComponent", ReadDifferential);
    ComponentRegistry::Register<ESCComponent>("ESCComponent", ReadEsc);
    ComponentRegistry::Register<PreloadObjectManager>(
        "PreloadObjectManager",
        [](PreloadObjectManager& p, const SettingsReader& r) { r.ReadAsset("obj1", p.obj1); });
    ComponentRegistry::Register<MeshComponent>("MeshComponent", ReadMesh);
    // Shares ReadIntVector3 with the mesh readers, so the position follows the same rule of
    // exactly three integers or none.
    ComponentRegistry::Register<MeshController>(
        "MeshController",
        [](MeshController& m, const SettingsReader& r) { ReadIntVector3(r, "initIntPos", m.initIntPos); });
    ComponentRegistry::Register<StaticMeshComponent>("StaticMeshComponent", ReadStaticMesh);
}

} // namespace NorvikEngine::Bridge
