// The shipped cars, built through the game's own soft-body adapter: at rest the body frame must be
// the skeleton frame (identity rotation, +z the nose, +y the roof), because the chase camera sits
// behind the body frame's -z and the render meshes are authored in the skeleton frame. A
// quarter-turn or half-turn error in the axis nodes shows up here, not only on screen. And the
// render meshes must deform with the lattice, so that a dent in the nodes is a dent on screen.
#include "bridge/DrivetrainComponents.h"
#include "bridge/FObject.h"
#include "bridge/MeshDeformation.h"
#include "bridge/SoftBodyComponent.h"

#include "visuals/CarAudioController.h"
#include "visuals/WheelView.h"

#include "host/app/HostApp.h"
#include "host/scene/Scene.h"

#include "ContentFiles.h"
#include "bridge/BridgeComponents.h"
#include "visuals/VisualsComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace NorvikEngine;
using Host::Quaternion;
using Host::Vector3;

namespace {

class ShippedCar : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        Host::HostApp::Reset();
        Host::RunOptions o;
        o.headless = true;
        o.assetsFolder = "assets";
        o.dataFolder = data.string();
        Host::HostApp::Initialize(o);
        NorvikEngine::Bridge::RegisterComponents();
        NorvikEngine::Visuals::RegisterComponents();
        scene = &Host::SceneManager::CreateEmptyScene("body_frame");
    }
    void TearDown() override {
        Host::HostApp::Shutdown();
        Host::HostApp::Reset();
        std::filesystem::remove_all(data);
    }

    /// The process id keeps test runs of several checkouts on one machine apart.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("norvik_content_body_frame_" + std::to_string(::getpid()));

    /// The prefab placed at `position` with no turn, initialised as the world does it up to the
    /// after-init step (origin point placed from the rest pose; no physics step yet).
    Bridge::SoftBodyComponent& Build(Vector3 position) {
        auto prefab = Host::Prefab::Load(GetParam());
        Host::Node* car = Host::SceneManager::Instantiate(*prefab, position, Quaternion::identity());
        object = car->GetComponent<Bridge::FObject>();
        EXPECT_NE(object, nullptr);
        object->Init();
        auto records = object->Construct();
        object->FinishConstruct();
        object->AfterInit();
        auto* body = car->GetComponent<Bridge::SoftBodyComponent>();
        EXPECT_NE(body, nullptr);
        return *body;
    }

    Host::Scene* scene = nullptr;
    Bridge::FObject* object = nullptr;
};

void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST_P(ShippedCar, RestsInTheSkeletonFrameFacingPlusZ) {
    const Vector3 spawn{12.0f, 0.05f, -170.0f};
    Bridge::SoftBodyComponent& body = Build(spawn);
    const Quaternion q = body.CurrentRotation();
    // q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-4f);
    EXPECT_NEAR(std::hypot(q.x, q.y, q.z), 0.0f, 1e-4f);

    Host::Node* origin = body.OriginPoint();
    ASSERT_NE(origin, nullptr);
    ExpectNear(origin->forward(), Vector3::forward(), "origin forward");
    ExpectNear(origin->up(), Vector3::up(), "origin up");
    // The frame's position maps the skeleton's rest nodes onto their world places.
    ExpectNear(origin->position(), spawn, "origin position");

    // The nose really is at +z: the axis Z node ahead of Center, and the front wheels (the
    // steered ones, whose rods the steering edges are) ahead of the rear ones.
    const auto& rest = body.GetMeshNodes();
    const SB_Axis axis = body.Axis();
    EXPECT_GT(rest[axis.Z].z, rest[axis.Center].z);
    const Host::Node* front = body.node().Find("WheelFL");
    const Host::Node* rear = body.node().Find("WheelRL");
    ASSERT_TRUE(front != nullptr && rear != nullptr);
    EXPECT_GT(front->position().z, rear->position().z);
}

// Skid marks are laid at the wheel point's x and z, and the skid loop plays from it: it must sit at
// the tyre's contact area, below its own wheel, not at the hub or the body's origin. Crash sounds
// must know every tread node so that rolling tyres never sound as crashes.
TEST_P(ShippedCar, WheelEffectsSitAtEachContactAreaAndCrashSoundsSkipTheTyres) {
    const Vector3 spawn{3.0f, 0.05f, -20.0f};
    Bridge::SoftBodyComponent& body = Build(spawn);
    const auto wheels = body.node().GetComponentsInChildren<Bridge::WheelComponent>();
    ASSERT_EQ(wheels.size(), 4u);
    std::size_t treads = 0;
    for (const Bridge::WheelComponent* wheel : wheels) {
        const std::string name = wheel->node().name();
        const auto* view = wheel->node().GetComponent<Visuals::WheelView>();
        ASSERT_NE(view, nullptr) << name;
        ASSERT_NE(view->wheelPoint, nullptr) << name;
        // On the body frame: the wheel nodes themselves never leave the spawn.
        EXPECT_EQ(view->wheelPoint->parent(), body.OriginPoint()) << name;
        EXPECT_NE(view->skidClip, nullptr) << name;
        float lowest = 1e9f;
        for (std::int32_t t : wheel->idx_tn)
            lowest = std::min(lowest, body.NodePositions()[static_cast<std::size_t>(t)].y);
        const Vector3 point = view->wheelPoint->position(), hub = wheel->node().position();
        EXPECT_NEAR(point.y, lowest, 0.03f) << name << ": on the tread's lowest nodes";
        EXPECT_NEAR(point.x, hub.x, 1e-3f) << name;
        EXPECT_NEAR(point.z, hub.z, 1e-3f) << name;
        treads += wheel->idx_tn.size();
    }
    const auto* audio = body.node().GetComponent<Visuals::CarAudioController>();
    ASSERT_NE(audio, nullptr);
    EXPECT_NE(audio->sound1, nullptr);
    EXPECT_GT(audio->crashClipTime, 0.0f);
    EXPECT_EQ(audio->softBody, &body);
    EXPECT_EQ(audio->tireNodes.size(), treads);
}

// The prefab root and its plain children stay where the car was spawned; only the body frame node
// follows the lattice. The wheel points and the engine sound must ride on it, or skid marks are
// laid and sounds play at the spawn.
TEST_P(ShippedCar, WheelPointsAndEngineSoundFollowTheBody) {
    const Vector3 spawn{3.0f, 0.05f, -20.0f};
    Bridge::SoftBodyComponent& body = Build(spawn);
    // The authored body frame node is the one the adapter moves (no second one created).
    int origins = 0;
    for (std::size_t i = 0; i < body.node().childCount(); ++i)
        origins += body.node().GetChild(i)->name() == Bridge::SoftBodyComponent::kOriginPointName;
    EXPECT_EQ(origins, 1);
    ASSERT_NE(body.OriginPoint(), nullptr);
    EXPECT_EQ(body.OriginPoint()->parent(), &body.node());

    std::vector<Host::Node*> followers;
    for (const auto* view : body.node().GetComponentsInChildren<Visuals::WheelView>())
        followers.push_back(view->wheelPoint);
    const auto* engine = body.node().GetComponentInChildren<Bridge::EngineComponent>();
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(engine->engineSource, nullptr);
    followers.push_back(&engine->engineSource->node());
    ASSERT_EQ(followers.size(), 5u);
    std::vector<Vector3> rest;
    for (const Host::Node* n : followers)
        rest.push_back(n->position());

    // Carry the whole lattice 40 m away with a quarter turn about the vertical through the spawn.
    const Quaternion turn = Quaternion::AngleAxis(90.0f, Vector3::up());
    const Vector3 move{25.0f, 1.5f, 40.0f};
    const auto carry = [&](Vector3 p) { return spawn + move + turn * (p - spawn); };
    for (Vector3& p : body.NodePositions())
        p = carry(p);
    object->Tick(0.0165f);
    for (std::size_t k = 0; k < followers.size(); ++k) {
        const Vector3 p = followers[k]->position(), want = carry(rest[k]);
        EXPECT_NEAR(p.x, want.x, 1e-3f) << followers[k]->path();
        EXPECT_NEAR(p.y, want.y, 1e-3f) << followers[k]->path();
        EXPECT_NEAR(p.z, want.z, 1e-3f) << followers[k]->path();
    }
}

TEST_P(ShippedCar, RenderMeshesSitOnTheLatticeAndCarryItsDents) {
    const Vector3 spawn{-4.0f, 0.05f, 30.0f};
    Bridge::SoftBodyComponent& body = Build(spawn);
    const auto meshes = body.node().GetComponentsInChildren<Bridge::MeshComponent>();
    ASSERT_EQ(meshes.size(), 5u) << "body shell and four tyres";
    for (const Bridge::MeshComponent* m : meshes)
        ASSERT_TRUE(m->active && m->deformer().ready()) << m->node().name();

    // Every shell and tyre vertex the world sees, in node-position terms.
    const auto worldVertices = [&](const Bridge::MeshComponent& m) {
        std::vector<Vector3> out;
        for (const Host::Vertex& v : m.mesh()->vertices())
            out.push_back(m.node().position() + v.position);
        return out;
    };
    const auto nearestNode = [&](Vector3 p) {
        std::size_t best = 0;
        float bestDistance = 1e9f;
        for (std::size_t k = 0; k < body.NodePositions().size(); ++k)
            if (float d = Vector3::Distance(body.NodePositions()[k], p); d < bestDistance) {
                best = k;
                bestDistance = d;
            }
        return std::pair{best, bestDistance};
    };

    object->Tick(0.0165f);
    const Bridge::MeshComponent* shell = nullptr;
    for (const Bridge::MeshComponent* m : meshes) {
        if (m->node().name() == "Body")
            shell = m;
        else // a tyre: on its tread ring and hubs, within its rim's radius of a node of its wheel
            for (Vector3 v : worldVertices(*m))
                EXPECT_LT(nearestNode(v).second, 0.2f) << m->node().name();
    }
    ASSERT_NE(shell, nullptr);
    // The shell wraps the lattice: every vertex lies within about one cell of a chassis node.
    for (Vector3 v : worldVertices(*shell))
        ASSERT_LT(nearestNode(v).second, 0.75f);

    // A dent: push the frontmost chassis node 0.3 m back. The skin around it goes back with it;
    // the rear half of the car, bound to other nodes only, does not move at all.
    const std::vector<Vector3> before = worldVertices(*shell);
    std::size_t dented = 0;
    for (std::size_t k = 0; k < body.NodePositions().size(); ++k)
        if (body.NodePositions()[k].z > body.NodePositions()[dented].z &&
            std::fabs(body.NodePositions()[k].x - spawn.x) < 0.01f)
            dented = k;
    const Vector3 nose = body.NodePositions()[dented];
    const Vector3 push{0.0f, 0.0f, -0.3f};
    body.NodePositions()[dented] += push;
    object->Tick(0.0165f);
    const std::vector<Vector3> after = worldVertices(*shell);
    int near = 0;
    for (std::size_t k = 0; k < before.size(); ++k) {
        const float fromDent = Vector3::Distance(before[k], nose);
        if (fromDent < 0.25f) {
            ++near;
            EXPECT_LT(after[k].z - before[k].z, -0.1f) << "skin at the dent goes back with the node";
        } else if (before[k].z < spawn.z - 0.5f) {
            EXPECT_LT(Vector3::Distance(after[k], before[k]), 1e-4f) << "the rear half stays put";
        }
    }
    EXPECT_GT(near, 0);
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedCar, ::testing::Values("car_hatch", "car_rally"));

} // namespace
