// Mesh deformation: vertex binding, the CPU kernel "URPCRPMU" run through the components, the
// merged car mesh and the rigid part.
#include "bridge/MeshDeformation.h"
#include "bridge/FObject.h"
#include "bridge/SoftBodyComponent.h"
#include "norvik_fixtures/TestFolder.h"

#include "host/app/HostApp.h"
#include "host/components/Rendering.h"
#include "host/core/Resources.h"
#include "host/gl/MeshDeformKernel.h"
#include "host/scene/Scene.h"

#include "bridge/BridgeComponents.h"
#include "norvik_fixtures/Skeletons.h"
#include "visuals/VisualsComponents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

using namespace NorvikEngine;
using namespace NorvikEngine::Bridge;
using Host::Quaternion;
using Host::Vector3;

namespace {

// The tolerance applies to each component separately; passing 0 demands exact equality.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(BindVertex, ThirdNodeSkipsCandidatesAlongTheFirstEdge) {
    // a = 0 and b = 1 along x; node 2 is nearer than node 3 but within 45° of a→b.
    const std::vector<norvik_float3> nodes{{0, 0, 0}, {1, 0, 0}, {1.2f, 0.1f, 0}, {0, 2, 0}};
    // The candidates are already in order of distance from the vertex: about 0.69, 0.82, 0.93 and
    // 1.57. Node 2 lies only about 5° off the first edge, so the third place goes to node 3
    // although it is farther away. In that frame y becomes 0.5 / 2 = 0.25, because e2 keeps its
    // length of 2.
    VertexBasis basis = BindVertex({0.4f, 0.5f, 0.25f}, {0, 1, 2, 3}, nodes);
    EXPECT_EQ(basis.posInt[0], 0);
    EXPECT_EQ(basis.posInt[1], 1);
    EXPECT_EQ(basis.posInt[2], 3);
    // Frame e1 = (1, 0, 0), e2 = (0, 2, 0), n = (0, 0, 1).
    ExpectNear(ToVector3(basis.pos), {0.4f, 0.25f, 0.25f}, 1e-6f);

    // No candidates: everything falls back to node 0, a singular frame binds to node 0 itself.
    VertexBasis none = BindVertex({3, 4, 5}, {}, nodes);
    // The bitwise OR is zero only if all three indices are zero.
    EXPECT_EQ(none.posInt[0] | none.posInt[1] | none.posInt[2], 0);
    // With a singular frame the vertex's own position (3, 4, 5) is dropped, and a zero offset puts
    // it on node 0.
    ExpectNear(ToVector3(none.pos), {0, 0, 0}, 0.0f);
}

// Fixture for a car built from a small skeleton in an empty headless scene. A test calls MakeCar,
// adds parts and their components, then Build, and only then moves the nodes and ticks the object.
// No world runs here, so the nodes turn only when RotateNodes writes them, which keeps the
// expected positions exact enough to compute by hand.
class MeshDeformation : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier test may have left in the host's global state before it is
        // initialised again.
        Host::HostApp::Reset();
        Host::RunOptions o;
        o.headless = true;
        o.assetsFolder = "assets";
        data = NorvikFixtures::FreshTestFolder("bridge_mesh");
        o.dataFolder = data.string();
        Host::HostApp::Initialize(o);
        NorvikEngine::Bridge::RegisterComponents();
        NorvikEngine::Visuals::RegisterComponents();
        Host::Gl::RegisterMeshDeformKernel();
        scene = &Host::SceneManager::CreateEmptyScene("mesh");
        skeleton = NorvikFixtures::SmallCarSkeleton();
        bytes = skeleton.ToBinary();
        // The source is static but the lambda captures this fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        SoftBodyComponent::skeletonSource = [this] { return bytes; };
        // Lists every skeleton node, so a part given this list may bind its vertices to any of
        // them.
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(skeleton.Nodes.size()); ++k)
            allNodes.push_back(k);
    }
    void TearDown() override {
        SoftBodyComponent::skeletonSource = nullptr;
        Host::HostApp::Shutdown();
        Host::HostApp::Reset();
        // Runs after the shutdown, so the host is no longer using its data folder when it is
        // deleted.
        std::filesystem::remove_all(data);
    }

    /// A car at `origin` with its soft body; the caller adds parts, then Build() gathers them.
    Host::Node* MakeCar(Vector3 origin) {
        car = scene->CreateNode("Car");
        car->SetLocalPosition(origin);
        body = car->AddComponent<SoftBodyComponent>();
        return car;
    }
    /// A node under `parent` showing a small quad mesh.
    static Host::Node* AddMeshNode(Host::Node* parent, const std::string& name, std::vector<Vector3> vertices,
                                   const char* material = "car_glass") {
        Host::Node* n = parent->CreateChild(name);
        auto mesh = std::make_shared<Host::Mesh>(name);
        mesh->SetVertices(vertices);
        std::vector<Host::Vector2> uvs;
        // The uv comes from x and z alone, so vertices at the same position also get the same uv.
        // The merge test relies on this for the vertices its hood and roof share.
        for (Vector3 v : vertices)
            uvs.push_back({v.x, v.z});
        mesh->SetUVs(uvs);
        // Two triangles sharing the edge 0-2; the indices need at least four vertices.
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        n->AddComponent<Host::MeshFilter>()->sharedMesh = mesh;
        n->AddComponent<Host::MeshRenderer>()->sharedMaterials = {
            Host::Assets::Load<Host::Material>(material)};
        return n;
    }
    /// The object's set-up as the world runs it: init, build the record, after-init.
    void Build() {
        // FObject is added last, when the parts are already in place, because its set-up gathers
        // them. A part added after Build would be missed.
        object = car->AddComponent<FObject>();
        object->Init();
        // Held in a local until Build returns, so the records outlive FinishConstruct and
        // AfterInit.
        auto list = object->Construct();
        object->FinishConstruct();
        object->AfterInit();
    }
    /// Rotates the current node positions about the axis Center node (a rigid motion).
    void RotateNodes(Quaternion q) {
        // A reference, so the loop changes the body's own positions. The centre node maps to
        // itself, as its offset from c is zero.
        std::vector<Vector3>& p = body->NodePositions();
        Vector3 c = p[body->Axis().Center];
        for (Vector3& v : p)
            v = c + q * (v - c);
    }
    // Rest positions are relative to the car; tests add the car's origin to get world positions.
    Vector3 Rest(std::int32_t k) const { return ToVector3(body->GetMeshNodes()[k]); }

    std::filesystem::path data;
    Host::Scene* scene = nullptr;
    NorvikFixtures::Skeleton skeleton;
    std::vector<std::uint8_t> bytes;
    std::vector<std::int32_t> allNodes;
    Host::Node* car = nullptr;
    // These pointers are not owned here: the components belong to their nodes and go away with the
    // scene.
    SoftBodyComponent* body = nullptr;
    FObject* object = nullptr;
};

const std::vector<Vector3> kQuad{
    {0.3f, 0.2f, 0.5f}, {-0.4f, 0.3f, 1.2f}, {0.5f, 0.1f, -1.0f}, {0.0f, 0.45f, 0.1f}};

TEST_F(MeshDeformation, RestPoseReturnsAuthoredVerticesAndRigidMotionCarriesThem) {
    const Vector3 origin{10, 0, 5}, offset{0, 0.05f, 0};
    MakeCar(origin);
    Host::Node* part = AddMeshNode(car, "Hood", kQuad);
    auto* mesh = part->AddComponent<MeshComponent>();
    mesh->active = true;
    mesh->Offset = offset;
    mesh->verts = allNodes;
    Build();
    ASSERT_TRUE(mesh->deformer().ready());
    EXPECT_EQ(mesh->vertexCount, 4);
    EXPECT_TRUE(part->GetComponent<Host::MeshRenderer>()->hasLocalBounds);
    // Copied before the first tick, because ticking rewrites the mesh's normals in place.
    const std::vector<Vector3> authoredNormals = mesh->mesh()->GetNormals();

    object->Tick(0.0165f);
    // The node sits at the body centre plus the offset; vertices are world offsets from it.
    const Vector3 p = Rest(body->Axis().Center) + origin + offset;
    ExpectNear(part->position(), p);
    for (std::size_t i = 0; i < kQuad.size(); ++i) {
        // Origin and offset cancel out, leaving the authored vertex minus the centre node's rest
        // position.
        ExpectNear(mesh->mesh()->vertices()[i].position, kQuad[i] + offset + origin - p);
        ExpectNear(mesh->mesh()->vertices()[i].normal, authoredNormals[i]);
    }

    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    RotateNodes(turn);
    object->Tick(0.0165f);
    const Vector3 c = Rest(body->Axis().Center) + origin;
    for (std::size_t i = 0; i < kQuad.size(); ++i) {
        // A vertex's world position is c + turn * (vertex + offset + origin - c). The part's node
        // sits at c + offset, with the offset not turned, so subtracting that position leaves the
        // final - offset.
        ExpectNear(mesh->mesh()->vertices()[i].position, turn * (kQuad[i] + offset + origin - c) - offset);
        ExpectNear(mesh->mesh()->vertices()[i].normal, turn * authoredNormals[i]);
    }
}

TEST_F(MeshDeformation, InactiveMeshStaysAuthoredAndPinnedMeshGetsWorldPositions) {
    const Vector3 origin{-3, 1, 2};
    MakeCar(origin);
    auto* idle = AddMeshNode(car, "Idle", kQuad)->AddComponent<MeshComponent>();
    idle->verts = allNodes;
    Host::Node* pinnedNode = AddMeshNode(car, "Pinned", kQuad);
    auto* pinned = pinnedNode->AddComponent<MeshComponent>();
    pinned->active = true;
    pinned->verts = allNodes;
    // A first index of -1 pins the part: its node goes to the world origin, so its vertices have
    // to hold world positions.
    pinned->initIntPos = {-1, 0, 0};
    Build();
    RotateNodes(Quaternion::Euler(0, 30, 0));
    object->Tick(0.0165f);

    // Never made active, so it gets no deformer and its shared mesh must equal the authored quad
    // exactly, even after the nodes have turned.
    EXPECT_FALSE(idle->deformer().ready());
    EXPECT_EQ(idle->node().GetComponent<Host::MeshFilter>()->sharedMesh->GetPositions(), kQuad);
    ExpectNear(pinnedNode->position(), {0, 0, 0}, 0.0f);
    const Vector3 c = Rest(body->Axis().Center) + origin;
    for (std::size_t i = 0; i < kQuad.size(); ++i)
        ExpectNear(pinned->mesh()->vertices()[i].position,
                   c + Quaternion::Euler(0, 30, 0) * (kQuad[i] + origin - c));
}

TEST_F(MeshDeformation, ControllerMergesSharedVerticesAndKeepsTyresApart) {
    const Vector3 origin{0, 0.5f, 0};
    MakeCar(origin);
    auto* controller = car->AddComponent<MeshController>();
    Host::Node* visuals = car->CreateChild("Visuals");
    std::vector<Host::Node*> parts;
    // The roof reuses two of the hood's vertices (same position and uv) and its material.
    std::vector<Vector3> roof{kQuad[0], kQuad[3], {0.2f, 0.5f, -0.5f}, {-0.3f, 0.5f, -0.2f}};
    for (auto [name, vertices, material] :
         {std::tuple{"Hood", kQuad, "car_glass"}, std::tuple{"Roof", roof, "car_glass"},
          std::tuple{"Door",
                     std::vector<Vector3>{
                         {0.7f, 0.2f, 0.3f}, {0.7f, 0.4f, 0.3f}, {0.7f, 0.4f, -0.3f}, {0.7f, 0.2f, -0.3f}},
                     "car_trim"},
          std::tuple{"tire_FL", kQuad, "car_tire"}}) {
        Host::Node* partNode = AddMeshNode(visuals, name, vertices, material);
        parts.push_back(partNode);
        auto* part = partNode->AddComponent<MeshComponent>();
        part->active = true;
        part->verts = allNodes;
    }
    Build();

    Host::Node* merged = controller->body();
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->parent(), car);
    const auto& mesh = *merged->GetComponent<Host::MeshFilter>()->sharedMesh;
    // Hood 4, roof 2 and door 4 make 10; the tyre's four vertices are not counted.
    EXPECT_EQ(mesh.vertexCount(), 4u + 2u + 4u); // two roof vertices are the hood's
    EXPECT_EQ(controller->vertexCount, 10);
    EXPECT_EQ(mesh.subMeshCount(), 2u); // glass, then the door's material
    EXPECT_EQ(merged->GetComponent<Host::MeshRenderer>()->sharedMaterials.size(), 2u);
    // The sources are only marked for destruction at this point, so their pointers can still be
    // read. After EndFrame below, the first three must not be touched.
    for (int i = 0; i < 3; ++i) { // the merged sources
        EXPECT_FALSE(parts[i]->activeSelf());
        EXPECT_TRUE(parts[i]->IsDestroying());
    }
    EXPECT_FALSE(parts[3]->IsDestroying()); // the tyre
    EXPECT_TRUE(parts[3]->GetComponent<MeshComponent>()->deformer().ready());

    Host::HostApp::EndFrame(); // the merged sources are gone; the object steps what is left
    ASSERT_EQ(visuals->childCount(), 1u);
    object->Tick(0.0165f);
    const Vector3 center = Rest(body->Axis().Center) + origin;
    ExpectNear(merged->position(), center);
    // The merged order follows the order of the parts: the hood's four vertices, the roof's two
    // new ones, then the door's four.
    std::vector<Vector3> expected = kQuad;
    expected.insert(
        expected.end(),
        {roof[2], roof[3], {0.7f, 0.2f, 0.3f}, {0.7f, 0.4f, 0.3f}, {0.7f, 0.4f, -0.3f}, {0.7f, 0.2f, -0.3f}});
    for (std::size_t i = 0; i < expected.size(); ++i)
        ExpectNear(mesh.vertices()[i].position, expected[i] + origin - center);
}

TEST_F(MeshDeformation, RigidPartSitsBetweenItsNodesFacingAlongTheirPlane) {
    MakeCar({0, 0, 0});
    Host::Node* partNode = car->CreateChild("Bar");
    auto* part = partNode->AddComponent<StaticMeshComponent>();
    Build();
    // Three nodes of the lattice; the part follows them as they turn.
    std::vector<Vector3>& p = body->NodePositions();
    // Set after Build, so the part has to read its nodes and width when it ticks. Node 0 is the
    // base, node 1 gives the direction and node 3 completes the plane.
    part->initIntPos = {1, 0, 3};
    part->width = 0.4f;
    RotateNodes(Quaternion::Euler(0, 45, 0));
    object->Tick(0.0165f);
    Vector3 axis = (p[1] - p[0]).normalized();
    // Half the width of 0.4 along the axis from node 0. The reference p already shows the turned
    // nodes.
    ExpectNear(partNode->position(), p[0] + axis * 0.2f);
    // The cross product is perpendicular to the plane of the three nodes; its sign depends on the
    // operand order, so swapping them would flip the part.
    Vector3 up = Vector3::Cross(axis, p[3] - p[1]).normalized();
    ExpectNear(partNode->up(), up);
    ExpectNear(partNode->forward(), Vector3::Cross(axis, up).normalized());
}

} // namespace
