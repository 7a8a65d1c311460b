// The records the collider, terrain and soft-body adapters build from their host nodes, read back
// from the packed list the way the engine reads them.
#include "bridge/BodyComponents.h"
#include "bridge/FObject.h"
#include "bridge/SoftBodyComponent.h"
#include "bridge/StaticColliders.h"

#include "host/app/HostApp.h"
#include "host/components/Rendering.h"
#include "host/scene/Scene.h"

#include "norvik_fixtures/Skeletons.h"

#include <gtest/gtest.h>

#include <memory>

using namespace NorvikEngine;
using namespace NorvikEngine::Bridge;
using Host::Quaternion;
using Host::Vector3;

namespace {

// Reads entry index of a packed list as a Record. The type check does not stop the test, and the
// cast trusts the caller to pair Record with typeId and to pass an index inside the list. The
// returned copy is shallow: pointers in it, such as heights or positions_out, still lead to the
// adapter's buffers.
template <class Record> Record ItemOf(NativeCollection& list, int index, int typeId) {
    auto* entries = list.GetUnsafePtr();
    EXPECT_EQ(entries[index].TypeId, typeId);
    return *static_cast<const Record*>(entries[index].Data);
}

void ExpectFloat3(norvik_float3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Gives each test an empty scene in a freshly reset host, and resets the host again afterwards so
// that nodes from one test don't reach the next.
class AdapterRecords : public ::testing::Test {
protected:
    void SetUp() override {
        Host::HostApp::Reset();
        scene = &Host::SceneManager::CreateEmptyScene("adapters");
    }
    void TearDown() override {
        // The source is static and may hold a lambda that captured the fixture. It has to be
        // cleared before the fixture and its bytes are destroyed.
        SoftBodyComponent::skeletonSource = nullptr;
        Host::HostApp::Reset();
    }
    Host::Scene* scene = nullptr;
};

TEST_F(AdapterRecords, BoxColliderSendsScaledSizeUnitBoundsAndUnrotatedCentre) {
    struct Case {
        Vector3 size, localScale, center, nodePosition;
        Quaternion rotation;
        Vector3 scale, boundsMin, boundsMax, position;
    };
    // The sent scale is size × local scale, the bounds are half the size without the local scale,
    // and the position is the node's position plus the centre. In the second case the bounds stay
    // ±0.5 although the scale is (3, 1, 2), and (5, 0, 0) + (0, 1, 0) gives (5, 1, 0). Had the
    // centre been turned by the 90° about X, its Y part would have been lost.
    const Case cases[] = {
        {{2, 1, 1},
         {1, 1, 1},
         {},
         {},
         Quaternion::identity(),
         {2, 1, 1},
         {-1, -0.5f, -0.5f},
         {1, 0.5f, 0.5f},
         {}},
        {{1, 1, 1},
         {3, 1, 2},
         {0, 1, 0},
         {5, 0, 0},
         Quaternion::Euler(90, 30, 0),
         {3, 1, 2},
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f},
         {5, 1, 0}},
    };
    for (const Case& c : cases) {
        Host::Node* node = scene->CreateNode("Box");
        node->SetLocalPosition(c.nodePosition);
        node->SetLocalRotation(c.rotation);
        node->SetLocalScale(c.localScale);
        auto* box = node->AddComponent<FStaticBoxCollider>();
        box->size = c.size;
        box->center = c.center;
        ASSERT_TRUE(box->IsValid());
        auto list = box->Construct();
        // The object's id is at index 1 and the component's own record follows at index 2; the
        // other tests read their records from index 2 as well.
        EXPECT_EQ(ItemOf<FObjectId>(*list, 1, 0).id, box->Id());
        auto record = ItemOf<d_box_collider_data>(*list, 2, 8);
        ExpectFloat3(record.scale, c.scale);
        ExpectFloat3(record.bounds_min, c.boundsMin);
        ExpectFloat3(record.bounds_max, c.boundsMax);
        ExpectFloat3(record.position, c.position);
        ExpectFloat3(record.center, c.center);
        EXPECT_NEAR(record.rotation.w, c.rotation.w, 1e-6f);
        EXPECT_NEAR(record.rotation.x, c.rotation.x, 1e-6f);
    }
    Host::Node* flat = scene->CreateNode("Flat");
    flat->SetLocalScale({0, 0, 0});
    EXPECT_FALSE(flat->AddComponent<FStaticBoxCollider>()->IsValid()); // a zero scale is never sent
}

TEST_F(AdapterRecords, TerrainWithoutIdUsesHostHeightsAndTiesGoToTheLaterLayer) {
    Host::Node* node = scene->CreateNode("Terrain");
    node->SetLocalPosition({-10, 2, -10});
    auto data = std::make_shared<Host::TerrainData>();
    // Nine heights form a 3 × 3 grid, which is where the expected resolution of 3 comes from.
    data->size = {20, 5, 20};
    data->SetHeights(3, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f});
    // Two cells in one row: an exact tie of layers 0 and 1, then layer 0 ahead; layer 2 is unmapped.
    data->SetAlphamaps(3, 1, 3, {0.5f, 0.5f, 0, 0.8f, 0.2f, 0, 0.1f, 0.1f, 0.8f});
    node->AddComponent<Host::Terrain>()->terrainData = data;
    auto* terrain = node->AddComponent<TerrainComponent>();
    // Layer 0 maps to 4 and layer 1 to 7, while layer 2 has no entry and comes out as 0. The
    // strongest layers of the three cells are 1 (the 0.5 tie goes to the later one), 0 (0.8) and 2
    // (0.8), hence 7, 4, 0 in the record.
    terrain->terrainLayerMap = {4, 7};
    // The object is added after the component it collects, then Init and Construct run in that
    // order; the soft-body tests follow the same sequence.
    FObject* object = node->AddComponent<FObject>();
    object->Init();
    auto list = object->Construct();
    auto record = ItemOf<d_terrain_comp_data>(*list, 2, 5);
    EXPECT_EQ(record.resolution, 3); // the component's 1024 is ignored
    EXPECT_EQ(std::vector<float>(record.heights, record.heights + 9), data->heights());
    EXPECT_EQ(std::vector<std::int32_t>(record.material_map, record.material_map + 3),
              (std::vector<std::int32_t>{7, 4, 0}));
    EXPECT_EQ(record.material_rows, 1);
    EXPECT_EQ(record.material_columns, 3);
    ExpectFloat3(record.position, {-10, 2, -10});
    ExpectFloat3(record.size, {20, 5, 20});
    object->FinishConstruct();
}

// Adds a skeleton supplied from memory, so that soft-body components can be built without an
// asset.
class SoftBodyAdapter : public AdapterRecords {
protected:
    // A lattice whose axis X node is the Center itself (a degenerate right axis).
    void UseSkeleton(bool degenerateX) {
        NorvikFixtures::Skeleton s = NorvikFixtures::SmallCarSkeleton();
        if (degenerateX)
            s.Axis.X = s.Axis.Center;
        bytes = s.ToBinary();
        // The lambda captures the fixture and returns a copy of bytes on each call. It must be
        // installed before Init runs on an object with a soft body.
        SoftBodyComponent::skeletonSource = [this] { return bytes; };
    }
    std::vector<std::uint8_t> bytes;
};

TEST_F(SoftBodyAdapter, RecordCarriesWorldRotationAndTheNodeLosesIt) {
    UseSkeleton(false);
    // Runs once without and once with an ORIGIN_POINT child. Both must end with exactly one child
    // that serves as the origin point: it is created when absent and reused when present.
    for (bool withOrigin : {false, true}) {
        Host::Node* car = scene->CreateNode("Car");
        car->SetLocalPosition({1, 2, 3});
        const Quaternion turned = Quaternion::Euler(0, 40, 0);
        car->SetLocalRotation(turned);
        if (withOrigin)
            car->CreateChild("ORIGIN_POINT");
        auto* body = car->AddComponent<SoftBodyComponent>();
        FObject* object = car->AddComponent<FObject>();
        object->Init();
        auto list = object->Construct();
        auto record = ItemOf<d_softbody_comp_data>(*list, 2, 1);
        // The rotation moves into the record and the node goes back to identity, whose w is 1. If
        // the node kept it as well, the 40° turn would be held in two places.
        EXPECT_NEAR(record.rotation.y, turned.y, 1e-6f);
        EXPECT_NEAR(record.rotation.w, turned.w, 1e-6f);
        EXPECT_EQ(car->localRotation().w, 1.0f);
        EXPECT_EQ(record.hit_capacity, 1000);
        EXPECT_EQ(record.broken_capacity, 100);
        // The origin is the node's position (1, 2, 3), so its height is 2.
        EXPECT_EQ(record.origin_in->y, 2.0f);
        ASSERT_EQ(car->childCount(), 1u);
        EXPECT_EQ(body->OriginPoint(), car->GetChild(0));
        // The rest pose, translated only.
        Vector3 first = body->NodePositions()[0];
        norvik_float3 rest = body->GetMeshNodes()[0];
        EXPECT_EQ(first.x, rest.x + 1.0f);
        EXPECT_EQ(first.z, rest.z + 3.0f);
        // The exchange buffer starts on that pose too: a body the engine never wrote is not a
        // heap of nodes at the origin.
        for (std::size_t i = 0; i < body->GetMeshNodes().size(); ++i) {
            // The record's output buffer is compared with the component's own positions, node by
            // node, before any engine frame has run.
            EXPECT_EQ(record.positions_out[i].x, body->NodePositions()[i].x);
            EXPECT_EQ(record.positions_out[i].y, body->NodePositions()[i].y);
        }
        object->BeforePhysicsTick(); // the game side reads the buffer before any engine frame
        EXPECT_EQ(body->NodePositions()[0].x, rest.x + 1.0f);
        // Nothing has been simulated, so the callback must not be called even once.
        int hits = 0;
        body->CheckPhysicsHits([&](const SbRaycastHit&) { ++hits; });
        EXPECT_EQ(hits, 0);
        object->FinishConstruct();
    }
}

TEST_F(SoftBodyAdapter, AxisNodeOnTheCentreGivesAZeroDirection) {
    UseSkeleton(true);
    Host::Node* car = scene->CreateNode("Car");
    auto* body = car->AddComponent<SoftBodyComponent>();
    FObject* object = car->AddComponent<FObject>();
    object->Init();
    auto list = object->Construct();
    // Derives the directions from the starting pose, since no engine frame runs in this test.
    body->UpdateTransforms();
    EXPECT_EQ(body->Right().x, 0.0f);
    // Axis node minus centre is the zero vector here, and normalising it must give zero rather
    // than NaN, which would fail this comparison. Forward is expected to vanish together with
    // Right, while Up keeps its unit length.
    EXPECT_EQ(body->Right().sqrMagnitude(), 0.0f);
    EXPECT_NEAR(body->Up().magnitude(), 1.0f, 1e-6f);
    EXPECT_EQ(body->Forward().sqrMagnitude(), 0.0f);
}

} // namespace
