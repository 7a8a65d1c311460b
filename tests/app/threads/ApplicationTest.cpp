#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Application.h"
#include "app/CommandDispatcher.h"
#include "app/LastError.h"
#include "app/ThreadPool.h"
#include "collision/CollisionManager.h"
#include "norvik/norvik_records_collision.h"
#include "norvik/norvik_records_core.h"

namespace {

/// Shared by every object of one test: checks the barrier between the two phases of a step.
struct StepProbe {
    int objectCount = 0;
    std::atomic<int> firstPhases{0};
    std::atomic<int> latePhases{0};
    std::atomic<int> violations{0};
};

/// Counts its calls. Each counter is touched only by the thread that runs its object, which the
/// job's waits order against the main thread.
class CountingComponent : public Component {
public:
    explicit CountingComponent(StepProbe* stepProbe = nullptr, int spinPerStep = 0)
        : probe(stepProbe), spin(spinPerStep) {}

    void Start() override { starts++; }
    void PhysicsUpdate() override {
        if (probe) {
            // Step k's first phase starts only after every object's late phase of step k - 1.
            if (probe->latePhases.load() != physics * probe->objectCount) {
                probe->violations++;
            }
        }
        if (stepThread != std::thread::id{} && stepThread != std::this_thread::get_id()) {
            threadChanges++;
        }
        stepThread = std::this_thread::get_id();
        volatile int work = 0;
        for (int i = 0; i < spin; ++i) {
            work = work + i;
        }
        physics++;
        if (probe) {
            probe->firstPhases++;
        }
    }
    void LatePhysicsUpdate() override {
        if (probe) {
            if (probe->firstPhases.load() != (late + 1) * probe->objectCount) {
                probe->violations++;
            }
        }
        late++;
        if (probe) {
            probe->latePhases++;
        }
    }
    bool ContactReach(float, NorvikEngine::float3& min, NorvikEngine::float3& max) const override {
        if (!contact) {
            return false;
        }
        min = reachMin;
        max = reachMax;
        return true;
    }
    void SetContactAlone(bool alone) override { aloneFrames += alone ? 1 : 0; }
    /// Takes part in body contact with this box as its reach over every frame.
    void Reach(NorvikEngine::float3 min, NorvikEngine::float3 max) {
        contact = true;
        reachMin = min;
        reachMax = max;
    }
    void BridgeRead() override { reads++; }
    void BridgeWrite() override { writes++; }
    void Reset() override { resets++; }
    void Destroy() override {
        destroys++;
        physicsAtDestroy = physics;
    }
    void Sync() override {
        syncs++;
        // The snapshot follows the job's last step of this object.
        stepsAtSync = physics;
        stepThread = {};
    }

    StepProbe* probe;
    bool contact = false;
    NorvikEngine::float3 reachMin, reachMax;
    /// Jobs that stepped the object alone.
    int aloneFrames = 0;
    /// The thread of the job's earlier steps, and how often a later step ran on another thread.
    std::thread::id stepThread;
    int threadChanges = 0;
    int spin;
    int starts = 0, physics = 0, late = 0, reads = 0, writes = 0, resets = 0, destroys = 0, syncs = 0;
    int physicsAtDestroy = -1;
    int stepsAtSync = -1;
};

class ApplicationTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        App::DisposeThreadPool();
        const std::string workers = std::to_string(GetParam());
        setenv("NORVIK_WORKERS", workers.c_str(), 1);
        testing::internal::CaptureStdout();
        App::CreateThreadPool();
        testing::internal::GetCapturedStdout();
        unsetenv("NORVIK_WORKERS");
        ASSERT_EQ(App::GetThreadPool()->WorkerCount(), GetParam());
        App::CreateApplication();
        app = App::GetApp();
    }
    void TearDown() override { App::DisposeApplication(); }

    std::shared_ptr<CountingComponent> AddObject(int id, StepProbe* probe = nullptr, int spin = 0) {
        auto object = std::make_shared<Object>();
        object->id = id;
        auto component = std::make_shared<CountingComponent>(probe, spin);
        object->AddComponent(component);
        app->RegisterObject(object);
        return component;
    }

    void Frame() {
        App::UpdateApplication(0.0165f);
        App::FinishUpdateApplication(0.0165f);
    }

    App::Application* app = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Workers, ApplicationTest, ::testing::Values(1, 2, 8),
                         [](const auto& param) { return std::to_string(param.param) + "workers"; });

TEST_P(ApplicationTest, SixteenObjectsStepWithABarrierBetweenPhases) {
    StepProbe probe;
    probe.objectCount = 16;
    std::vector<std::shared_ptr<CountingComponent>> components;
    for (int i = 0; i < 16; ++i) {
        components.push_back(AddObject(i, &probe, 200));
        // All within reach of each other, so none may run ahead of the others.
        components.back()->Reach({0, 0, 0}, {1, 1, 1});
    }
    App::StartApplication();
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
    }
    App::UpdateApplication(0.0165f);

    EXPECT_EQ(probe.violations.load(), 0);
    for (const auto& c : components) {
        EXPECT_EQ(c->starts, 1);
        EXPECT_EQ(c->physics, 6 * 33);
        EXPECT_EQ(c->late, 6 * 33);
        EXPECT_EQ(c->syncs, 6);
        EXPECT_EQ(c->reads, 5);
        EXPECT_EQ(c->writes, 6);
    }
    EXPECT_EQ(app->frameTime, 0.0165f);
}

TEST_P(ApplicationTest, ObjectsOutOfEveryOthersReachStepAloneAndTheRestKeepTheBarrier) {
    StepProbe probe;
    probe.objectCount = 2;
    // Boxes that touch on one face are within reach (inclusive).
    auto left = AddObject(1, &probe, 200);
    left->Reach({0, 0, 0}, {1, 1, 1});
    std::vector<std::shared_ptr<CountingComponent>> apart;
    for (int i = 0; i < 6; ++i) {
        apart.push_back(AddObject(10 + i, nullptr, 200));
        const float x = 3.0f + 2.0f * static_cast<float>(i);
        apart.back()->Reach({x, 0, 0}, {x + 1.5f, 1, 1});
    }
    auto right = AddObject(2, &probe, 200);
    right->Reach({1, 0.5f, 0.5f}, {2, 2, 2});
    apart.push_back(AddObject(20, nullptr, 200)); // takes no part in body contact
    App::StartApplication();
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
    }
    App::UpdateApplication(0.0165f);

    EXPECT_EQ(probe.violations.load(), 0);
    EXPECT_EQ(left->aloneFrames, 0);
    EXPECT_EQ(right->aloneFrames, 0);
    for (const auto& c : apart) {
        EXPECT_EQ(c->aloneFrames, 6);
        // A whole frame in one task: every step of a job on the same thread.
        EXPECT_EQ(c->threadChanges, 0);
        EXPECT_EQ(c->physics, 6 * 33);
        EXPECT_EQ(c->late, 6 * 33);
    }
    EXPECT_EQ(left->physics, 6 * 33);
    EXPECT_EQ(right->late, 6 * 33);
    // One snapshot per job, after its last step, whether the object was stepped alone or not.
    apart.push_back(left);
    apart.push_back(right);
    for (const auto& c : apart) {
        EXPECT_EQ(c->syncs, 6);
        EXPECT_EQ(c->stepsAtSync, 6 * 33);
    }
}

TEST_P(ApplicationTest, TimeScaleSetsTheStepsOfTheNextJob) {
    auto c = AddObject(1);
    App::StartApplication();
    struct Case {
        float scale;
        int steps;
    };
    int expected = 33;
    for (const Case& step : {Case{0.1f, 3}, Case{0.02f, 0}, Case{0.5f, 16}, Case{1.0f, 33}}) {
        App::UpdateApplication(0.0165f);
        App::SetTimeScale(step.scale);
        App::FinishUpdateApplication(0.0165f);
        expected += step.steps;
    }
    App::UpdateApplication(0.0165f);
    EXPECT_EQ(c->physics, expected);
    EXPECT_EQ(c->syncs, 5); // a job without steps still syncs
}

TEST_P(ApplicationTest, TimeModeSetWhileAJobRunsTakesEffectWithTheNextJob) {
    // The running job reads the mode: a change while it runs (a data race, seen by the thread
    // sanitizer) must wait for the next launch.
    auto c = AddObject(1, nullptr, 20000);
    App::StartApplication();
    App::SetTimeMode(false);
    App::UpdateApplication(0.0165f);
    EXPECT_EQ(c->physics, 33); // the first job kept fixed-frame mode
    EXPECT_TRUE(app->fixedFrameMode);
    App::FinishUpdateApplication(0.0165f);
    App::UpdateApplication(0.0165f);
    EXPECT_FALSE(app->fixedFrameMode);
    EXPECT_EQ(c->physics, 66); // 0.0165 s accumulated: 33 steps
}

TEST_P(ApplicationTest, AccumulatedModeRunsNothingForAZeroFrame) {
    auto c = AddObject(1);
    App::SetTimeMode(false);
    App::StartApplication(); // frameTime is still 0
    App::UpdateApplication(0.0165f);
    EXPECT_EQ(c->physics, 0);
    EXPECT_EQ(c->syncs, 0);
    App::FinishUpdateApplication(0.0f);
    App::UpdateApplication(0.0f);
    EXPECT_EQ(c->physics, 33);
    EXPECT_EQ(c->syncs, 1);
}

TEST_P(ApplicationTest, StartWithoutObjectsLaunchesOneJob) {
    EXPECT_EQ(app->physicsTask, nullptr);
    App::StartApplication();
    ASSERT_NE(app->physicsTask, nullptr);
    app->SyncPhysicsThread();
    EXPECT_TRUE(app->physicsTask->IsDone());
    EXPECT_TRUE(app->started);
}

TEST_P(ApplicationTest, ObjectRegisteredAfterStartIsStartedAtOnce) {
    auto before = AddObject(1);
    EXPECT_EQ(before->starts, 0);
    App::StartApplication();
    auto after = AddObject(2);
    EXPECT_EQ(after->starts, 1);
    EXPECT_EQ(app->objectCount, 2);
}

TEST_P(ApplicationTest, DisposeDestroysEveryMatchAndUpdateRemovesThemInOrder) {
    auto a = AddObject(1);
    AddObject(2);
    auto c = AddObject(1);
    AddObject(3);
    App::StartApplication();
    auto job = app->physicsTask;
    app->DisposeObject(1);
    EXPECT_NE(app->physicsTask, job); // a new job was launched
    app->SyncPhysicsThread();
    EXPECT_EQ(a->destroys, 1);
    EXPECT_EQ(c->destroys, 1);
    EXPECT_EQ(app->objectCount, 4); // kept until the next update
    std::weak_ptr<Object> gone = app->objects[0];

    App::UpdateApplication(0.0165f);
    ASSERT_EQ(app->objectCount, 2);
    ASSERT_EQ(app->objects.size(), 2u);
    EXPECT_EQ(app->objects[0]->id, 2);
    EXPECT_EQ(app->objects[1]->id, 3);
    App::FinishUpdateApplication(0.0165f);
    App::UpdateApplication(0.0165f);
    EXPECT_TRUE(gone.expired());
}

TEST_P(ApplicationTest, RequestsForUnknownIdsChangeNothingButLaunchAJob) {
    auto c = AddObject(1);
    App::StartApplication();
    for (int request = 0; request < 3; ++request) {
        auto job = app->physicsTask;
        if (request == 0) {
            app->DisposeObject(99);
        } else if (request == 1) {
            app->ResetObject(99);
        } else {
            app->SetObjectPosition(99, {1, 2, 3}, {0, 0, 0, 1}, true);
        }
        EXPECT_NE(app->physicsTask, job) << request;
    }
    App::UpdateApplication(0.0165f);
    EXPECT_EQ(c->destroys, 0);
    EXPECT_EQ(c->resets, 0);
    EXPECT_EQ(c->physics, 4 * 33);
}

TEST_P(ApplicationTest, RequestsReturnAtOnceWhileDisposing) {
    auto c = AddObject(1);
    App::StartApplication();
    app->SyncPhysicsThread();
    auto job = app->physicsTask;
    App::GetGameContext()->isDisposing = true;
    app->DisposeObject(1);
    app->ResetObject(1);
    app->SetObjectPosition(1, {}, {0, 0, 0, 1}, true);
    App::GetGameContext()->isDisposing = false;
    EXPECT_EQ(app->physicsTask, job);
    EXPECT_EQ(c->destroys, 0);
    EXPECT_EQ(c->resets, 0);
}

TEST_P(ApplicationTest, SetPositionWithResetOnAnObjectWithoutSoftBodyOnlyResets) {
    auto c = AddObject(4);
    App::StartApplication();
    app->SetObjectPosition(4, {10, 0, 0}, {0, 0, 0, 1}, true);
    app->SyncPhysicsThread();
    EXPECT_EQ(c->resets, 1);
    // The first job, the reset's own first phase, then the job the request launched.
    EXPECT_EQ(c->physics, 33 + 1 + 33);
    app->SetObjectPosition(4, {10, 0, 0}, {0, 0, 0, 1}, false);
    app->SyncPhysicsThread();
    EXPECT_EQ(c->resets, 1);
}

TEST_P(ApplicationTest, RequestsWaitForTheRunningJob) {
    auto c = AddObject(1, nullptr, 20000);
    App::StartApplication();
    app->DisposeObject(1); // the first job is still running: the request waits for all 33 steps
    EXPECT_EQ(c->physicsAtDestroy, 33);

    auto d = AddObject(2, nullptr, 20000);
    App::UpdateApplication(0.0165f);
    App::FinishUpdateApplication(0.0165f);
    app->ResetObject(2);
    app->SyncPhysicsThread();
    EXPECT_EQ(d->resets, 1);
    // The frame's job, the reset's first phase, then the job the request launched.
    EXPECT_EQ(d->physics, 33 + 1 + 33);
}

class ThrowingComponent : public Component {
public:
    void PhysicsUpdate() override { throw std::runtime_error("step failed"); }
};

TEST_P(ApplicationTest, AComponentThrowingInAStepNeitherKillsTheWorkersNorStallsTheJob) {
    NorvikEngine::ClearLastError();
    std::vector<std::shared_ptr<CountingComponent>> others;
    for (int i = 0; i < 4; ++i) {
        auto object = std::make_shared<Object>();
        object->id = i;
        if (i == 0 || i == 2) { // the job thread's own object and a queued one
            object->AddComponent(std::make_shared<ThrowingComponent>());
        }
        auto counting = std::make_shared<CountingComponent>();
        object->AddComponent(counting);
        others.push_back(counting);
        app->RegisterObject(object);
    }
    App::StartApplication();
    App::UpdateApplication(0.0165f);
    EXPECT_STREQ(NorvikEngine::GetLastError(), "step failed");
    EXPECT_EQ(others[1]->physics, 33);
    EXPECT_EQ(others[3]->physics, 33);
    EXPECT_EQ(others[1]->syncs, 1);
    NorvikEngine::ClearLastError();
}

TEST_P(ApplicationTest, CreateReplacesTheApplicationWithDefaults) {
    AddObject(1);
    App::SetTimeScale(0.3f);
    App::SetTimeMode(false);
    App::StartApplication();
    App::CreateApplication();
    app = App::GetApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->timeScale.load(), 1.0f);
    EXPECT_TRUE(app->fixedFrameMode);
    EXPECT_FALSE(app->started);
    EXPECT_EQ(app->objectCount, 0);
    EXPECT_FALSE(App::GetGameContext()->isDisposing.load());
}

TEST_P(ApplicationTest, DisposeReleasesObjectsAndTheCollisionWorld) {
    std::weak_ptr<CountingComponent> component = AddObject(1);
    d_physics_material_entry_data entries[2] = {{1, 0.5f, 6, 3, 0.01f}, {2, 0.7f, 6, 3, 0.01f}};
    d_material_list_data list{2, 0, entries};
    NorvikEngine::ProcessExternCommand(3, &list);
    EXPECT_EQ(App::GetCollisionManager()->GetPhysicsMaterialCount(), 2u);
    App::StartApplication();

    App::DisposeApplication();
    EXPECT_EQ(App::GetApp(), nullptr);
    EXPECT_TRUE(component.expired());
    EXPECT_TRUE(App::GetGameContext()->isDisposing.load());
    EXPECT_EQ(App::GetCollisionManager()->GetPhysicsMaterialCount(), 0u);

    // Without an application every free function does nothing.
    App::StartApplication();
    App::UpdateApplication(0.0165f);
    App::FinishUpdateApplication(0.0165f);
    App::SetTimeScale(2.0f);
    App::ProcessExternCommand(2, nullptr);
    App::CreateApplication();
}

} // namespace
