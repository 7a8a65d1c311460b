// Fixture scenes (assets/scenes/bridge_*.json) run headless against the real engine: a world with
// the game's car and a terrain, a box and a mesh collider, a scripted drive, the frame order of
// input and physics, and the two load failures.
#include "RecordingEngine.h"

#include "bridge/DrivetrainComponents.h"
#include "bridge/FWorld.h"
#include "bridge/SoftBodyComponent.h"

#include "host/app/HostApp.h"
#include "host/app/ScriptedInput.h"
#include "host/components/Rendering.h"
#include "host/core/Application.h"
#include "host/core/Failures.h"
#include "host/core/Resources.h"
#include "host/core/Time.h"
#include "host/devices/Input.h"
#include "host/scene/Scene.h"

#include "bridge/BridgeComponents.h"
#include "norvik_engine.h"
#include "visuals/VisualsComponents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace NorvikEngine;
using Bridge::FWorld;
using Bridge::SoftBodyComponent;
using Host::Vector3;

namespace {

namespace fs = std::filesystem;

enum SceneIndex { kWorldScene = 0, kMissingHeightScene = 1, kWorldLastScene = 2 };

/// What the car's adapters hand the engine as it launches a physics job (ConvertValue2): the
/// inputs that job's steps read.
struct LaunchedInputs {
    float throttle = -1.0f;
    float steering = -1.0f;
};
std::vector<LaunchedInputs>& Launches() {
    static std::vector<LaunchedInputs> launches;
    return launches;
}
void WatchedConvertValue2(float dt) {
    const auto* engine = Host::SceneManager::FindObjectOfType<Bridge::EngineComponent>();
    const auto* steering = Host::SceneManager::FindObjectOfType<Bridge::SteeringComponent>();
    Launches().push_back(
        {engine ? engine->AppliedThrottle() : -1.0f, steering ? steering->AppliedSteering() : -1.0f});
    Bridge::EngineApi::Native().ConvertValue2(dt);
}

class BridgeScene : public ::testing::Test {
protected:
    // The game's assets with a build list of the bridge's fixture scenes.
    static void SetUpTestSuite() {
        root() = fs::temp_directory_path() / ("norvik_bridge_assets_" + std::to_string(::getpid()));
        fs::remove_all(root());
        fs::copy("assets", root(), fs::copy_options::recursive);
        // The world scene again with the world driver as its last root instead of its first.
        nlohmann::json scene = nlohmann::json::parse(std::ifstream(root() / "scenes" / "bridge_world.json"));
        auto& nodes = scene.at("nodes");
        ASSERT_EQ(nodes.front().at("name"), "FWorld");
        nodes.push_back(nodes.front());
        nodes.erase(nodes.begin());
        std::ofstream(root() / "scenes" / "bridge_world_last.json") << scene.dump();
        std::ofstream(root() / "scenes" / "build.json")
            << R"({"scenes": ["bridge_world", "bridge_missing_height", "bridge_world_last"]})";
    }
    static void TearDownTestSuite() { fs::remove_all(root()); }
    static fs::path& root() {
        static fs::path path;
        return path;
    }

    void SetUp() override {
        Host::HostApp::Reset();
        Host::RunOptions o;
        o.headless = true;
        o.assetsFolder = root().string();
        o.dataFolder = (root() / "data").string();
        Host::HostApp::Initialize(o);
        NorvikEngine::Bridge::RegisterComponents();
        NorvikEngine::Visuals::RegisterComponents();
        Host::SetPlaying(true);
        FWorld::deltaTime = 0.0f;
    }
    void TearDown() override {
        SoftBodyComponent::skeletonSource = nullptr;
        Host::HostApp::Shutdown();
        Host::SetPlaying(false);
        Host::HostApp::Reset();
    }

    FWorld& Load(int index) {
        Host::SceneManager::LoadScene(index);
        FWorld* world = FWorld::instance();
        EXPECT_NE(world, nullptr);
        return *world;
    }
    static void Frames(int n, Host::ScriptedInput* script = nullptr) {
        for (int i = 0; i < n; ++i) {
            if (script)
                script->Feed(Host::Time::frameCount() + 1);
            Host::HostApp::UpdateFrame(1.0f / 60.0f);
            Host::HostApp::EndFrame();
        }
    }
    static SoftBodyComponent& Car() { return *Host::SceneManager::FindObjectOfType<SoftBodyComponent>(); }
    static RayCastResult Ray(Vector3 from, Vector3 direction, float distance) {
        norvik_ray ray{{from.x, from.y, from.z}, {direction.x, direction.y, direction.z}};
        return PhysicsRayCast(&ray, distance);
    }
};

TEST_F(BridgeScene, WorldWithCarAndTerrainStartsStepsAndDisposes) {
    FWorld& world = Load(kWorldScene);
    ASSERT_EQ(world._objects.size(), 2u);         // terrain and car, queued until the level starts
    ASSERT_EQ(world._staticColliders.size(), 2u); // the crate and the ramp
    Frames(3);                                    // a world the loader has not started never steps the engine
    EXPECT_FALSE(FWorld::IsStarted());

    world.StartLevel();
    Frames(120);
    ASSERT_EQ(Host::Failures::count(), 0);
    SoftBodyComponent& car = Car();
    for (Vector3 p : car.NodePositions())
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // Resting on the ground near its spawn point, right side up.
    const auto* terrain = Host::Terrain::activeTerrain();
    float ground = terrain->terrainData->SampleHeight(300.0f, 130.0f);
    EXPECT_NEAR(car.CurrentPosition().x, 0.0f, 0.5f);
    EXPECT_NEAR(car.CurrentPosition().y, ground, 0.5f);
    EXPECT_NEAR(car.CurrentPosition().z, -170.0f, 0.5f);
    EXPECT_GT(car.OriginPoint()->up().y, 0.95f);
    EXPECT_LT(car.GetSpeed(), 0.5f);
    int origins = 0;
    for (std::size_t i = 0; i < car.node().childCount(); ++i)
        origins += car.node().GetChild(i)->name() == "ORIGIN_POINT";
    EXPECT_EQ(origins, 1);

    // The body shell follows the soft body: its node at the body centre, its vertices around it.
    Host::Node* shell = car.node().Find("Shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_LT((shell->position() - car.Center()).magnitude(), 1e-5f);
    const auto& vertices = shell->GetComponent<Host::MeshFilter>()->sharedMesh->vertices();
    ASSERT_FALSE(vertices.empty());
    for (const auto& v : vertices)
        ASSERT_LT(v.position.magnitude(), 3.0f);
    EXPECT_LT((car.node().Find("Mirror")->position() - car.Center()).magnitude(), 1.5f);

    // The crate is in the engine's collision world until the world is disposed with its scene
    // (static colliders are only read by the physics job, so a ray may look at them meanwhile).
    ASSERT_EQ(Ray({20, 5, -150}, {0, -1, 0}, 10).hit, 1);
    Host::SceneManager::CreateEmptyScene();
    EXPECT_EQ(Ray({20, 5, -150}, {0, -1, 0}, 10).hit, 0);
}

TEST_F(BridgeScene, BoxColliderSizeAndScaleMultiplyInTheEngine) {
    FWorld& world = Load(kWorldScene);
    world.StartLevel();
    Frames(1);
    // The crate: size (2, 1, 1), scale (1, 1, 1) at x = 20 → bounds ±1 times scale 2 = 4 m long.
    RayCastResult hit = Ray({10, 0.5f, -150}, {1, 0, 0}, 20);
    ASSERT_EQ(hit.hit, 1);
    EXPECT_NEAR(hit.point.x, 18.0f, 1e-3f);
    EXPECT_EQ(hit.id, world._staticColliders[0]->Id());
}

TEST_F(BridgeScene, MeshColliderRampIsHitOnItsSurface) {
    FWorld& world = Load(kWorldScene);
    world.StartLevel();
    Frames(1);
    // The ramp: the unit box mesh scaled (4, 1, 4) at (−20, 0, −150), wholly at negative x and z:
    // top face y = 0.5 over x in [−22, −18], z in [−152, −148].
    const struct {
        const char* name;
        Vector3 from, direction, point, normal;
    } rays[] = {
        {"down onto the top", {-20, 5, -150}, {0, -1, 0}, {-20, 0.5f, -150}, {0, 1, 0}},
        {"down near the top's +x, +z corner",
         {-18.05f, 5, -148.05f},
         {0, -1, 0},
         {-18.05f, 0.5f, -148.05f},
         {0, 1, 0}},
        {"along +x onto the -x side", {-30, 0.25f, -150.5f}, {1, 0, 0}, {-22, 0.25f, -150.5f}, {-1, 0, 0}},
        {"along -z onto the +z side", {-19.5f, 0, -140}, {0, 0, -1}, {-19.5f, 0, -148}, {0, 0, 1}},
    };
    for (const auto& r : rays) {
        SCOPED_TRACE(r.name);
        const RayCastResult hit = Ray(r.from, r.direction, 20);
        ASSERT_EQ(hit.hit, 1);
        EXPECT_EQ(hit.id, -1); // a static triangle
        EXPECT_NEAR(hit.point.x, r.point.x, 1e-4f);
        EXPECT_NEAR(hit.point.y, r.point.y, 1e-4f);
        EXPECT_NEAR(hit.point.z, r.point.z, 1e-4f);
        // The box mesh winds every face outward, and scaling by (4, 1, 4) keeps that.
        EXPECT_NEAR(hit.normal.x, r.normal.x, 1e-5f);
        EXPECT_NEAR(hit.normal.y, r.normal.y, 1e-5f);
        EXPECT_NEAR(hit.normal.z, r.normal.z, 1e-5f);
    }
}

TEST_F(BridgeScene, ScriptedInputDrivesTheCarForwardAndSteersIt) {
    FWorld& world = Load(kWorldScene);
    world.StartLevel();
    Host::ScriptedInput script = Host::ScriptedInput::Parse(nlohmann::json::parse(R"({"steps": [
            {"frame": 61, "axes": {"Vertical": 1.0}},
            {"frame": 241, "axes": {"Horizontal": 1.0}}]})"),
                                                            "drive");
    Frames(60, &script); // settle
    SoftBodyComponent& car = Car();
    // The body frame's +z is the car's nose (the frame the camera and the wheels use); the
    // adapter's Forward(), Right × Up, points the other way.
    const auto nose = [&car] { return car.CurrentRotation() * Vector3::forward(); };
    const Vector3 start = car.CurrentPosition(), heading = nose();

    Frames(180, &script); // three seconds of full throttle
    const Vector3 travelled = car.CurrentPosition() - start;
    EXPECT_GT(Vector3::Dot(travelled, heading), 5.0f);
    EXPECT_LT(std::abs(Vector3::Dot(travelled, Vector3::Cross(Vector3::up(), heading))), 1.0f);
    EXPECT_GT(Bridge::CarStatistics::Speed, 3.0f);
    EXPECT_GE(Bridge::CarStatistics::CurrentGear, 1);
    EXPECT_GT(Bridge::CarStatistics::RPM, 0.0f);

    const Vector3 straight = nose();
    Frames(90, &script); // then steer right, still on the throttle
    const float turned = Bridge::SignedAngle(straight, nose(), Vector3::up());
    EXPECT_GT(turned, 10.0f); // clockwise seen from above: to the right
    ASSERT_EQ(Host::Failures::count(), 0);
}

// The player's controls of a frame go into the physics job launched in that frame, wherever the
// scene file puts the world driver: the job's steps read them, and the engine's results of that
// job already show them.
TEST_F(BridgeScene, InputOfAFrameReachesThatFramesPhysicsJobWhateverTheRootOrder) {
    constexpr std::size_t kPressFrame = 5; // 0-based: frames before it run without input
    struct Run {
        std::vector<LaunchedInputs> launches;
        float rpm = 0.0f; ///< published the frame after the press, rpm
    };
    const auto drive = [&](int scene, bool press) {
        // The shared inputs start released, as in a fresh game (an earlier run may have held them).
        Bridge::CarInputs::Throttle = Bridge::CarInputs::Brake = Bridge::CarInputs::Steering = 0.0f;
        FWorld& world = Load(scene);
        world.StartLevel();
        Launches().clear();
        Bridge::EngineApi table = Bridge::EngineApi::Native();
        table.ConvertValue2 = &WatchedConvertValue2;
        const Bridge::EngineApi previous = Bridge::EngineApi::Install(table);
        for (std::size_t frame = 0; frame <= kPressFrame + 1; ++frame) {
            const float held = press && frame >= kPressFrame ? 1.0f : 0.0f;
            Host::Input::FeedAxisOverride("Vertical", held);
            Host::Input::FeedAxisOverride("Horizontal", held);
            Frames(1);
        }
        Run run{Launches(), Host::SceneManager::FindObjectOfType<Bridge::EngineComponent>()->GetCurrentRPM()};
        Bridge::EngineApi::Install(previous);
        Host::Input::ClearAxisOverride("Vertical");
        Host::Input::ClearAxisOverride("Horizontal");
        Host::SceneManager::CreateEmptyScene();
        return run;
    };
    for (const auto& [name, scene] :
         {std::pair{"world driver first", kWorldScene}, std::pair{"world driver last", kWorldLastScene}}) {
        SCOPED_TRACE(name);
        const Run pressed = drive(scene, true);
        ASSERT_EQ(pressed.launches.size(), kPressFrame + 2);
        for (std::size_t frame = 0; frame < kPressFrame; ++frame) {
            EXPECT_EQ(pressed.launches[frame].throttle, 0.0f) << "frame " << frame;
            EXPECT_EQ(pressed.launches[frame].steering, 0.0f) << "frame " << frame;
        }
        EXPECT_EQ(pressed.launches[kPressFrame].throttle, 1.0f);
        EXPECT_EQ(pressed.launches[kPressFrame].steering, 1.0f);
        // The job launched with the throttle has turned the engine faster than the same job without.
        const Run idle = drive(scene, false);
        EXPECT_GT(pressed.rpm, idle.rpm + 1.0f);
        EXPECT_EQ(Host::Failures::count(), 0);
    }
}

// A car the game or the engine cannot use is left out with a message naming it; the rest of the
// level (the terrain, the colliders) loads and runs, and the run counts as failed.
TEST_F(BridgeScene, UnusableCarIsLeftOutNamedAndTheRestOfTheLevelRuns) {
    // The game's skeleton with one edge naming a node that does not exist: the game side reads it
    // and the engine refuses the body.
    const auto text = Host::ReadFileBytes(root() / "skeletons" / "car.json");
    nlohmann::json skeleton = nlohmann::json::parse(text.begin(), text.end());
    skeleton["Edges"][0]["Node2"] = 9999;
    const std::string badText = skeleton.dump();
    norvik_skeleton_binary binary = SerializeSkeletonBinary(
        reinterpret_cast<const std::uint8_t*>(badText.data()), static_cast<std::int32_t>(badText.size()));
    ASSERT_NE(binary.data, nullptr) << NorvikGetLastError();
    const std::vector<std::uint8_t> badEdge(binary.data, binary.data + binary.length);
    FreeSerializeSkeletonBinary(binary.data);

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"no bytes", {}, "\"textImageData\""},
        {"garbage", {1, 2, 3}, "\"textImageData\""},
        {"edge to node 9999", badEdge, "engine refused object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host::Failures::Reset();
        SoftBodyComponent::skeletonSource = [bytes = c.bytes] { return bytes; };
        FWorld& world = Load(kWorldScene);
        ::testing::internal::CaptureStderr();
        world.StartLevel();
        const std::string stderrText = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(world.isStarted);
        ASSERT_EQ(world.loadErrors.size(), 1u);
        EXPECT_THAT(world.loadErrors[0], ::testing::HasSubstr(c.says));
        EXPECT_THAT(world.loadErrors[0], ::testing::HasSubstr("Car"));
        EXPECT_THAT(stderrText, ::testing::HasSubstr("error: " + world.loadErrors[0]));
        EXPECT_EQ(Host::Failures::count(), 1);

        ASSERT_EQ(world._objects.size(), 1u); // the terrain alone
        EXPECT_EQ(world._objects[0]->node().name(), "Terrain");
        EXPECT_EQ(world._staticColliders.size(), 2u);
        auto* car = Host::SceneManager::FindObjectOfType<SoftBodyComponent>(true);
        ASSERT_NE(car, nullptr);
        EXPECT_FALSE(car->node().activeInHierarchy()); // no dead car on screen
        Frames(3);
        EXPECT_EQ(Ray({20, 5, -150}, {0, -1, 0}, 10).hit, 1); // the crate is in the world
        Host::SceneManager::CreateEmptyScene();
    }
}

TEST_F(BridgeScene, MissingHeightFileIsNamedAndTheTerrainLeftOut) {
    BridgeTest::RecordingEngine engine;
    FWorld& world = Load(kMissingHeightScene);
    ::testing::internal::CaptureStderr();
    world.StartLevel();
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(world.loadErrors.size(), 1u);
    EXPECT_THAT(world.loadErrors[0], ::testing::HasSubstr("Terrains/bridge_missing_height.raw"));
    EXPECT_TRUE(world._objects.empty());
    // No record of the terrain was sent; the world itself started.
    EXPECT_EQ(engine.Names(), (std::vector<std::string>{"RunTimer1", "SortData3", "RunTimer2"}));
    Host::Failures::Reset();
}

} // namespace
