/*
 * Runs worlds, objects and static colliders against a RecordingEngine and compares two traces: the
 * component hooks in log, and the calls that reached the engine in engine.calls. A test makes a
 * world, creates objects and colliders in it, starts the level, then runs frames or tears things
 * down. Tests clear both traces between phases so that each check covers one phase. The log is
 * reached through a global pointer that the fixture sets and clears around each test.
 */
#include "RecordingEngine.h"

#include "bridge/FWorld.h"

#include "host/core/Failures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace NorvikEngine::Bridge;
using BridgeTest::RecordingEngine;

namespace {

// Points at the running test's log. It is null outside SetUp and TearDown, and hooks that run then
// are dropped by Log.
std::vector<std::string>* gLog = nullptr;

// Logs every hook and adds one differential record, so each object's list has two items.
class LoggingComponent : public FComponent {
public:
    explicit LoggingComponent(std::string tag) : tag_(std::move(tag)) {}
    // Counts runs of the action returned by OnConstruct, so a test can check that clean-up
    // happened exactly once, even for a refused object.
    int freed = 0;

protected:
    Action OnConstruct(NativeCollection& data) override {
        Log("Construct");
        // The start test expects this record as type 13, behind an item of type 0 in the same
        // list.
        data.AddStruct(d_differential_data{GetInstanceID(), 0, 0, 1, {0, 0, 0}});
        // The action captures this, so the component must still exist when the world runs it.
        return [this] {
            ++freed;
            Log("FinishConstruct");
        };
    }
    void OnInit(FObject*) override { Log("Init"); }
    void OnAfterInit() override { Log("AfterInit"); }
    void OnStart() override { Log("Start"); }
    void OnBeforePhysicsTick() override { Log("BeforePhysicsTick"); }
    void OnBeforeTick() override { Log("BeforeTick"); }
    void OnTick(float) override { Log("Tick"); }
    void OnLateTick(float) override { Log("LateTick"); }
    void OnComponentDestroy() override { Log("Destroy"); }

private:
    void Log(const char* what) {
        if (gLog)
            gLog->push_back(tag_ + ":" + what);
    }
    std::string tag_;
};

// A collider with one zeroed box record. Clearing valid before Create makes it count as invalid;
// the empty Action means there is nothing to free after registration.
class TestCollider : public FStaticCollider {
public:
    bool valid = true;
    bool IsValid() const override { return valid; }
    Action OnConstruct(NativeCollection& data) override {
        data.AddStruct(d_box_collider_data{});
        return {};
    }
};

// The component is declared before the object, so it is destroyed after it, and the pointer handed
// to object.Create stays valid for the object's whole life.
struct Car {
    explicit Car(const std::string& tag) : component(tag) {}
    LoggingComponent component;
    FObject object;
};

class WorldLifecycle : public ::testing::Test {
protected:
    // These fields are static and keep their values from one test to the next. Without the reset,
    // the first frame of a later test could pass a time other than zero.
    void SetUp() override {
        gLog = &log;
        FWorld::deltaTime = 0.0f; // as in a fresh process
        FWorld::currentTimeScale = 1.0f;
    }
    void TearDown() override { gLog = nullptr; }

    // The material list must be filled before Create, because creation itself sends the materials
    // to the engine.
    std::unique_ptr<FWorld> MakeWorld() {
        auto world = std::make_unique<FWorld>();
        world->physicsMaterials = {&asphalt, &grass};
        world->Create();
        return world;
    }

    RecordingEngine engine;
    std::vector<std::string> log;
    // Asphalt keeps the default values, while grass differs in each number, so a swapped order
    // would show in the sent floats.
    FPhysicsMaterial asphalt, grass{2.0f, 1.0f, 5.0f, 4.0f, 0.5f, "grass"};
};

TEST_F(WorldLifecycle, CreationMakesApplicationAndSendsMaterialsInListOrder) {
    auto world = MakeWorld();
    EXPECT_EQ(FWorld::instance(), world.get());
    ASSERT_EQ(engine.Names(), (std::vector<std::string>{"RunTimer1", "SortData3"}));
    // Five floats per material: the first five are asphalt's defaults, the next five are grass's
    // constructor arguments.
    EXPECT_EQ(engine.calls[1].materials,
              (std::vector<float>{1.2f, 0.75f, 6.0f, 3.0f, 0.01f, 2.0f, 1.0f, 5.0f, 4.0f, 0.5f}));
    FPhysicsMaterial stranger;
    // Grass gets its list index, 1. A material outside the list and a null pointer both fall back
    // to 0.
    EXPECT_EQ(FWorld::GetPhysicsMaterialId(&grass), 1);
    EXPECT_EQ(FWorld::GetPhysicsMaterialId(&stranger), 0);
    EXPECT_EQ(FWorld::GetPhysicsMaterialId(nullptr), 0);
}

TEST_F(WorldLifecycle, StartLevelRunsStepsInOrderAndFramesPassZeroThenFixedTime) {
    auto world = MakeWorld();
    Car a("a"), b("b");
    TestCollider box;
    // The collider is created between the two objects, yet its SortData4 is expected after both
    // SortData0 calls: the start handles objects first, then colliders.
    a.object.Create({&a.component});
    box.Create();
    b.object.Create({&b.component});
    world->Frame(); // not started: no frame reaches the engine
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine.calls.size(), 2u);

    world->StartLevel();
    // Init, Construct and FinishConstruct run to the end for one object before the next begins.
    // AfterInit and Start are separate passes, so in AfterInit an object can rely on all the
    // others being constructed.
    EXPECT_EQ(log, (std::vector<std::string>{"a:Init", "a:Construct", "a:FinishConstruct", "b:Init",
                                             "b:Construct", "b:FinishConstruct", "a:AfterInit", "b:AfterInit",
                                             "a:Start", "b:Start"}));
    EXPECT_EQ(engine.Names(), (std::vector<std::string>{"RunTimer1", "SortData3", "SortData0", "SortData0",
                                                        "SortData4", "RunTimer2"}));
    auto lists = engine.Commands(0);
    EXPECT_EQ(lists[0].id, a.object.Id());
    EXPECT_EQ(lists[0].types, (std::vector<int>{0, 13}));
    EXPECT_EQ(lists[1].id, b.object.Id());
    EXPECT_EQ(engine.Commands(4)[0].types, (std::vector<int>{0, 8}));
    EXPECT_EQ(engine.Commands(4)[0].id, box.Id());

    engine.calls.clear();
    log.clear();
    world->Frame();
    world->Frame();
    ASSERT_EQ(engine.Names(),
              (std::vector<std::string>{"ConvertValue", "ConvertValue2", "ConvertValue", "ConvertValue2"}));
    // Both calls of a frame carry the same time. The first frame passes the initial deltaTime of
    // 0, and the second passes the fixed 0.0165.
    EXPECT_EQ(engine.calls[0].value, 0.0f);
    EXPECT_EQ(engine.calls[1].value, 0.0f);
    EXPECT_EQ(engine.calls[2].value, 0.0165f);
    EXPECT_EQ(engine.calls[3].value, 0.0165f);
    // The first eight entries are the first frame: each hook runs for both objects before the next
    // hook starts.
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 8),
              (std::vector<std::string>{"a:BeforePhysicsTick", "b:BeforePhysicsTick", "a:BeforeTick",
                                        "b:BeforeTick", "a:Tick", "b:Tick", "a:LateTick", "b:LateTick"}));
}

TEST_F(WorldLifecycle, ObjectCreatedAfterStartIsRegisteredAtOnce) {
    auto world = MakeWorld();
    world->StartLevel();
    engine.calls.clear();
    Car late("late");
    late.object.Create({&late.component});
    // With the level already running, Create goes through all the start steps itself instead of
    // waiting in the queue.
    EXPECT_EQ(log, (std::vector<std::string>{"late:Init", "late:Construct", "late:FinishConstruct",
                                             "late:AfterInit", "late:Start"}));
    EXPECT_EQ(engine.Names(), (std::vector<std::string>{"SortData0"}));
    TestCollider box;
    box.Create();
    EXPECT_EQ(engine.Names(), (std::vector<std::string>{"SortData0", "SortData4"}));
    log.clear();
    world->Frame();
    // The late object also takes part in the following frame.
    EXPECT_EQ(log.front(), "late:BeforePhysicsTick");
}

TEST_F(WorldLifecycle, ShutdownTerminatesLastToFirstOnceAndSendsNothingAfterwards) {
    auto world = MakeWorld();
    Car a("a"), b("b"), c("c");
    a.object.Create({&a.component});
    b.object.Create({&b.component});
    c.object.Create({&c.component});
    world->StartLevel();
    log.clear();
    engine.calls.clear();

    world->OnSceneUnloaded();
    world->Dispose(); // the application quitting afterwards shuts down nothing more
    EXPECT_EQ(log, (std::vector<std::string>{"c:Destroy", "b:Destroy", "a:Destroy"}));
    // A single StopTimer ends the run; no SortData1 is sent per object, although each one gets its
    // Destroy hook.
    EXPECT_EQ(engine.Names(), (std::vector<std::string>{"StopTimer"}));
    EXPECT_TRUE(a.object.isDisposed);

    engine.calls.clear();
    log.clear();
    // The object was already disposed by the shutdown, so this must neither repeat its Destroy
    // hook nor send a remove request.
    b.object.Destroyed(); // the scene object going away later
    world->Frame();
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(WorldLifecycle, RequestsCarryTheObjectIdInShortLivedRecords) {
    auto world = MakeWorld();
    Car a("a");
    a.object.Create({&a.component});
    world->StartLevel();
    engine.calls.clear();
    log.clear();

    a.object.ResetObject();
    a.object.SetPosition({1, 2, 3}, {0, 0, 0, 1}, true);
    a.object.Destroy();
    a.object.Destroy(); // a second call sends a second request; the list dropped it once
    ASSERT_EQ(engine.Names(), (std::vector<std::string>{"SortData6", "SortData7", "SortData1", "SortData1"}));
    for (const auto& call : engine.calls)
        EXPECT_EQ(call.id, a.object.Id());
    const d_set_position_data& p = engine.calls[1].position;
    EXPECT_EQ(p.reset, 1);
    // The OR is zero only if all three reserved bytes are zero, so stray memory in the record
    // would be noticed.
    EXPECT_EQ(p.reserved[0] | p.reserved[1] | p.reserved[2], 0);
    EXPECT_EQ(p.pos.y, 2.0f);
    EXPECT_EQ(p.rot.w, 1.0f);
    // Destroy takes the object off the list at once, and the Destroy hook runs a single time
    // despite the two requests.
    EXPECT_TRUE(world->_objects.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"a:Destroy"}));
}

TEST_F(WorldLifecycle, InvalidColliderIsNeitherRegisteredNorRemoved) {
    auto world = MakeWorld();
    world->StartLevel();
    engine.calls.clear();
    TestCollider broken;
    broken.valid = false;
    broken.Create();
    // The invalid collider was never registered, so removing it must send nothing either.
    broken.Destroyed();
    TestCollider box;
    box.Create();
    box.Destroyed();
    // The second call is ignored, which leaves one SortData4 and one SortData5 for this collider.
    // This differs from FObject::Destroy, which sends a request each time.
    box.Destroyed();
    EXPECT_EQ(engine.Names(), (std::vector<std::string>{"SortData4", "SortData5"}));
    EXPECT_EQ(engine.calls[1].id, box.Id());
}

TEST_F(WorldLifecycle, TimeScaleOutsideRangeIsIgnored) {
    auto world = MakeWorld();
    engine.calls.clear();
    // One value below the range and one above it; both leave the current scale at 1. The 0.1 set
    // further down is accepted.
    for (float s : {0.05f, 1.5f})
        FWorld::SetTimeScale(s);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(FWorld::GetTimeScale(), 1.0f);
    FWorld::SetTimeScale(0.1f);
    // Before the level starts no frame job can be running, so the scale goes to the engine
    // immediately.
    ASSERT_EQ(engine.Names(), (std::vector<std::string>{"SetValueS1"}));
    EXPECT_EQ(engine.calls[0].value, 0.1f);
    EXPECT_EQ(FWorld::GetTimeScale(), 0.1f);
    FWorld::SetTimeScale(1.0f);
}

// The engine's job reads its time scale when it starts on a worker; a scale sent while the job
// launched last frame may still be waiting would land a frame early or late with machine load.
TEST_F(WorldLifecycle, TimeScaleSetDuringPlayReachesTheEngineBetweenTheFrameCalls) {
    auto world = MakeWorld();
    world->StartLevel();
    world->Frame();
    engine.calls.clear();
    FWorld::SetTimeScale(0.1f);
    EXPECT_TRUE(engine.calls.empty()) << "a job may be running";
    // The getter returns the new scale at once, even though the engine has not received it yet.
    EXPECT_EQ(FWorld::GetTimeScale(), 0.1f);
    world->Frame();
    world->Frame();
    // The pending scale is sent once, after the first frame's ConvertValue and before its
    // ConvertValue2; the second frame does not repeat it.
    ASSERT_EQ(engine.Names(), (std::vector<std::string>{"ConvertValue", "SetValueS1", "ConvertValue2",
                                                        "ConvertValue", "ConvertValue2"}));
    EXPECT_EQ(engine.calls[1].value, 0.1f);
    FWorld::SetTimeScale(1.0f);
}

TEST_F(WorldLifecycle, ObjectDestroyedBeforeStartOnlyLeavesTheQueue) {
    auto world = MakeWorld();
    Car a("a");
    a.object.Create({&a.component});
    engine.calls.clear();
    a.object.Destroyed();
    EXPECT_TRUE(world->_objects.empty());
    // The remove request is sent even though the object was never registered with SortData0.
    EXPECT_EQ(engine.Names(), (std::vector<std::string>{"SortData1"}));
    EXPECT_TRUE(log.empty()); // Terminate does nothing before the start
}

} // namespace

// Every command's refusal is read back from the engine: a refused object or collider is left out
// (no frame steps, no remove request) while the rest of the level starts; a refused request is
// reported. Each report counts as an error of the run.
TEST_F(WorldLifecycle, RefusedCommandsAreReportedAndTheirObjectsLeftOut) {
    auto world = MakeWorld();
    Car a("a"), b("b");
    TestCollider bad, good;
    a.object.Create({&a.component});
    b.object.Create({&b.component});
    bad.Create();
    good.Create();
    // A non-empty string refuses the call. The codes match the digit in the SortData names: 0
    // registers object a, 4 registers collider bad, and 6 is a reset, refused for any object.
    engine.refuse = [&](const BridgeTest::Call& c) -> std::string {
        if ((c.code == 0 && c.id == a.object.Id()) || (c.code == 4 && c.id == bad.Id()) || c.code == 6)
            return "Bad record: edge node 9999 out of range";
        return "";
    };
    // The failure count outlives a single test, so it is cleared here to make the count below
    // exact, and again at the end so later tests start from zero.
    NorvikEngine::Host::Failures::Reset();
    ::testing::internal::CaptureStderr();
    world->StartLevel();
    b.object.ResetObject();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(world->isStarted);
    EXPECT_EQ(world->_objects, (std::vector<FObject*>{&b.object}));
    EXPECT_EQ(world->_staticColliders, (std::vector<FStaticCollider*>{&good}));
    // Holds the two refusals met while starting: object a and collider bad. The refused reset
    // comes after the start and goes to stderr instead.
    ASSERT_EQ(world->loadErrors.size(), 2u);
    EXPECT_EQ(world->loadErrors[0],
              "engine refused object '(no scene node)': Bad record: edge node 9999 out of range");
    EXPECT_NE(world->loadErrors[1].find("engine refused collider"), std::string::npos);
    EXPECT_NE(err.find("error: engine refused the reset of '(no scene node)': Bad record"),
              std::string::npos);
    // Three reports: one object, one collider and one reset.
    EXPECT_EQ(NorvikEngine::Host::Failures::count(), 3);
    EXPECT_TRUE(a.object.isDisposed);
    EXPECT_TRUE(bad.isDisposed);
    EXPECT_EQ(a.component.freed, 1); // its set-up buffers were freed all the same

    engine.calls.clear();
    log.clear();
    world->Frame();
    // rfind with position 0 matches only at the start of the line, so this checks that each hook
    // came from b.
    for (const std::string& line : log)
        EXPECT_EQ(line.rfind("b:", 0), 0u) << line;
    a.object.Destroyed(); // the refused object's scene object going away sends nothing
    bad.Destroyed();
    EXPECT_EQ(engine.Names(), (std::vector<std::string>{"ConvertValue", "ConvertValue2"}));
    NorvikEngine::Host::Failures::Reset();
}
