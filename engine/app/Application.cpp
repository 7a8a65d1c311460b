#include "app/Application.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/CommandDispatcher.h"
#include "app/Constants.h"
#include "app/SubsystemHooks.h"
#include "app/ThreadPool.h"
#include "app/Validation.h"

namespace App {
namespace {

Application* application = nullptr;
Utils::ThreadPool* threadPool = nullptr;
GameContext gameContext;

// Truncation toward zero. The time scale is not clamped, so a NaN or an out-of-range value must
// not reach the float-to-int conversion (undefined behaviour): NaN gives no steps, and values
// beyond the int range saturate.
int TruncateSteps(float steps) {
    if (!(steps == steps)) {
        return 0;
    }
    if (steps >= 2147483648.0f) {
        return std::numeric_limits<int>::max();
    }
    if (steps <= -2147483648.0f) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(steps);
}

} // namespace

Application::Application() {
    gameContext.isDisposing.store(false, std::memory_order_release);
}

Application::~Application() {
    gameContext.isDisposing.store(true, std::memory_order_release);
    SyncPhysicsThread();
    physicsTask.reset();
    ReleaseStepFunctions();
    objects.clear();
    objectCount = 0;
}

void Application::SyncPhysicsThread() {
    if (physicsTask) {
        physicsTask->Wait();
    }
}

void Application::ResumePhysicsThread() {
    SyncPhysicsThread();
    // The mode changes only here, between jobs: a running job reads it.
    fixedFrameMode = requestedFixedFrameMode;
    if (!threadPool) {
        throw std::runtime_error("No worker pool: create it before starting the application");
    }
    // Always the same worker: with one car the whole frame runs on it, and a worker taken at
    // random would meet the car's state in another core's cache every frame.
    // Read before the job starts: the job rebuilds the list.
    const int stepping = static_cast<int>(stepFunctionsValid ? stepObjects.size() : objects.size());
    physicsTask = threadPool->RunOnFirstWorker([this] { RunPhysicsJob(); });
    // The other workers the job's first batch will use, woken from here, so that their wake-up
    // overlaps the job's set-up and its thread makes no wake-up calls.
    threadPool->WakeForBatch(stepping - 1);
}

void Application::Update(float time) {
    SyncPhysicsThread();
    frameTime = time;
    if (std::erase_if(objects, [](const std::shared_ptr<Object>& object) { return object->destroyed; }) !=
        0) {
        ReleaseStepFunctions();
    }
    objectCount = static_cast<int>(objects.size());
    // Objects that never started have nothing to publish and no inputs to take yet.
    if (!started) {
        return;
    }
    for (auto& object : objects) {
        object->BridgeWrite();
    }
}

void Application::FinishUpdate(float) {
    SyncPhysicsThread();
    if (!started) {
        return;
    }
    for (auto& object : objects) {
        object->BridgeRead();
    }
    ResumePhysicsThread();
}

void Application::Start() {
    // A second start would sort and start every object again while the first job steps them.
    if (started) {
        throw std::runtime_error("RunTimer2: the application is already started");
    }
    for (auto& object : objects) {
        object->Start();
    }
    started = true;
    ResumePhysicsThread();
}

void Application::Sync() {
    for (auto& object : objects) {
        object->Sync();
    }
}

int Application::ComputeStepCount() {
    const float scale = timeScale.load(std::memory_order_relaxed);
    if (fixedFrameMode) {
        return TruncateSteps(scale * static_cast<float>(NorvikEngine::STEPS_PER_FRAME));
    }
    if (frameTime == 0.0f) {
        return 0;
    }
    const float t = timeAccumulator + scale * frameTime;
    const int n = TruncateSteps(t / NorvikEngine::PHYSICS_STEP);
    if (n != 0) {
        timeAccumulator = t - static_cast<float>(n) * NorvikEngine::PHYSICS_STEP;
    }
    return n;
}

void Application::ReleaseStepFunctions() {
    stepObjects.clear();
    idleObjects.clear();
    sharedObjects.clear();
    aloneObjects.clear();
    stepFunctionsValid = false;
}

void Application::PrepareStepFunctions() {
    if (stepFunctionsValid) {
        return;
    }
    ReleaseStepFunctions();
    // An object without step work (the terrain, a mesh body alone) would only cost each pass
    // a claim and a call.
    for (const auto& object : objects) {
        (object->HasStepWork() ? stepObjects : idleObjects).push_back(object.get());
    }
    // Room for every split, so that planning a frame allocates nothing.
    sharedObjects.reserve(stepObjects.size());
    aloneObjects.reserve(stepObjects.size());
    reaches.reserve(stepObjects.size());
    reachOrder.reserve(stepObjects.size());
    reachShared.reserve(stepObjects.size());
    stepFunctionsValid = true;
}

void Application::PlanFrame(int steps) {
    const float seconds = static_cast<float>(steps) * NorvikEngine::PHYSICS_STEP;
    reaches.clear();
    for (const Object* object : stepObjects) {
        ContactReach reach;
        reach.min = NorvikEngine::float3(std::numeric_limits<float>::infinity());
        reach.max = NorvikEngine::float3(-std::numeric_limits<float>::infinity());
        reach.takesPart = object->ContactReach(seconds, reach.min, reach.max);
        reaches.push_back(reach);
    }
    MarkSharedReaches(reaches, reachOrder, reachShared);
    sharedObjects.clear();
    aloneObjects.clear();
    for (size_t i = 0; i < stepObjects.size(); ++i) {
        const bool shared = reachShared[i] != 0;
        stepObjects[i]->SetContactAlone(!shared);
        (shared ? sharedObjects : aloneObjects).push_back(stepObjects[i]);
    }
    frameSteps = steps;
    frameFirstStep = stepsRun;
}

void Application::StepAlone(Object& object, int steps) {
    // The same calls in the same order as the two passes of each step; no other object reads or
    // writes this one's state in between, so the barriers would change nothing.
    for (int s = 0; s < steps; ++s) {
        object.PhysicsUpdate();
        object.LatePhysicsUpdate();
#if NORVIK_VALIDATING
        RunCheckObjectHook(object, frameFirstStep + static_cast<uint64_t>(s));
#endif
    }
    // The end-of-job snapshot, taken here while the object's state is in this thread's cache;
    // it reads and writes this object alone.
    object.Sync();
}

void Application::RunPhysicsJob() {
    const bool accumulated = !fixedFrameMode;
    if (accumulated && frameTime == 0.0f) {
        return;
    }
    const int steps = ComputeStepCount();
    if (accumulated && steps == 0) {
        return;
    }
    PrepareStepFunctions();
    PlanFrame(steps);
    const int alone = static_cast<int>(aloneObjects.size());
    const int shared = static_cast<int>(sharedObjects.size());
    const int threads = threadPool->WorkerCount() + 1;
    // The bodies alone touch nothing the shared ones do, so whether their frames run before the
    // shared steps or beside them changes no bit. Beside them, the shared steps run on one
    // thread (a batch inside a batch runs inline), which pays when they are no more than one
    // thread's share of the objects; a larger group keeps the whole pool for its barriers.
    if (shared > 0 && alone > 0 && shared * threads <= alone + shared) {
        threadPool->ParallelFor(
            alone + 1,
            [](void* app, int i) {
                auto* self = static_cast<Application*>(app);
                if (i == 0) {
                    self->StepShared(self->frameSteps);
                } else {
                    self->StepAlone(*self->aloneObjects[static_cast<size_t>(i - 1)], self->frameSteps);
                }
            },
            this, alone + 1, Utils::ThreadPool::BatchEnd::Sleep);
    } else {
        // One index per object: a whole frame is long enough that each claim costs nothing, and
        // single objects balance the threads best.
        threadPool->ParallelFor(
            alone,
            [](void* app, int i) {
                auto* self = static_cast<Application*>(app);
                self->StepAlone(*self->aloneObjects[static_cast<size_t>(i)], self->frameSteps);
            },
            this, alone,
            shared == 0 ? Utils::ThreadPool::BatchEnd::Sleep : Utils::ThreadPool::BatchEnd::Poll);
        StepShared(steps);
    }
#if NORVIK_VALIDATING
    stepsRun = frameFirstStep + static_cast<uint64_t>(steps);
#endif
    // Between jobs (a reset, a move) every body is back in the others' reach.
    for (Object* object : aloneObjects) {
        object->SetContactAlone(false);
    }
    threadPool->ReleasePollers();
    for (Object* object : sharedObjects) {
        object->Sync();
    }
    for (Object* object : idleObjects) {
        object->Sync();
    }
}

void Application::StepShared(int steps) {
    if (sharedObjects.empty()) {
        return;
    }
    for (int i = 0; i < steps; ++i) {
        DoPhysicsUpdate();
        DoHalfPhysicsUpdate();
        ValidateStep(i);
    }
}

void Application::ValidateStep(int step) {
#if NORVIK_VALIDATING
    for (const Object* object : sharedObjects) {
        RunCheckObjectHook(*object, frameFirstStep + static_cast<uint64_t>(step));
    }
#else
    (void)step;
#endif
}

// Each pass is one pool batch with one index per object that may touch another, in table order: the
// job's thread and the polling workers claim blocks of objects from a shared counter and the call returns
// when all have finished, which is the barrier between the two phases. No task object or function is made per
// object and step.
void Application::DoPhysicsUpdate() {
    threadPool->ParallelFor(
        static_cast<int>(sharedObjects.size()),
        [](void* app, int i) {
            static_cast<Application*>(app)->sharedObjects[static_cast<size_t>(i)]->PhysicsUpdate();
        },
        this);
}

void Application::DoHalfPhysicsUpdate() {
    threadPool->ParallelFor(
        static_cast<int>(sharedObjects.size()),
        [](void* app, int i) {
            static_cast<Application*>(app)->sharedObjects[static_cast<size_t>(i)]->LatePhysicsUpdate();
        },
        this);
    // After the barrier: contacts touch nodes of two bodies, so they are applied here, alone.
    RunStepEndHook();
}

void Application::RegisterObject(std::shared_ptr<Object> object) {
    SyncPhysicsThread();
    if (started) {
        object->Start();
    }
    objects.push_back(std::move(object));
    ++objectCount;
    ReleaseStepFunctions();
}

void Application::DisposeObject(int id) {
    if (gameContext.isDisposing.load(std::memory_order_acquire)) {
        return;
    }
    SyncPhysicsThread();
    for (auto& object : objects) {
        if (object->id == id) {
            object->Destroy();
        }
    }
    ResumeIfStarted();
}

void Application::ResetObject(int id) {
    if (gameContext.isDisposing.load(std::memory_order_acquire)) {
        return;
    }
    SyncPhysicsThread();
    // Before the start every object still is in its start state, and its components have not
    // yet taken the values a reset returns to.
    if (!started) {
        return;
    }
    for (auto& object : objects) {
        if (object->id == id) {
            object->ResetObject();
        }
    }
    ResumePhysicsThread();
}

void Application::SetObjectPosition(int id, NorvikEngine::float3 position, NorvikEngine::Quaternion rotation,
                                    bool reset) {
    if (gameContext.isDisposing.load(std::memory_order_acquire)) {
        return;
    }
    SyncPhysicsThread();
    if (!started) {
        // The body takes its origin and orientation when it starts; there is nothing to move yet.
        throw std::runtime_error("Set position of object " + std::to_string(id) +
                                 ": the application is not started (RunTimer2 starts it)");
    }
    for (auto& object : objects) {
        if (object->id != id) {
            continue;
        }
        if (reset) {
            object->ResetObject();
        }
        RunPlaceObjectHook(*object, position, rotation);
    }
    ResumePhysicsThread();
}

void Application::ResumeIfStarted() {
    // No job runs before the start: it would step objects that never started.
    if (started) {
        ResumePhysicsThread();
    }
}

std::shared_ptr<Object> Application::GetObject(int id) {
    for (auto& object : objects) {
        if (object->id == id) {
            return object;
        }
    }
    return {};
}

void Application::Destroy() {
    SyncPhysicsThread();
    for (auto& object : objects) {
        object->Destroy();
    }
    objects.clear();
    objectCount = 0;
    ReleaseStepFunctions();
}

Application* GetApp() {
    return application;
}

Utils::ThreadPool* GetThreadPool() {
    return threadPool;
}

GameContext* GetGameContext() {
    return &gameContext;
}

void CreateThreadPool() {
    if (!threadPool) {
        threadPool = Utils::ThreadPool::DetectNumWorkersAndCreate();
    }
}

void DisposeThreadPool() {
    delete threadPool;
    threadPool = nullptr;
}

void CreateApplication() {
    if (application) {
        // The objects' components leave the collision world (which outlives the application)
        // before they are freed, so the world keeps no pointer into them.
        application->Destroy();
    }
    delete application;
    application = nullptr;
    application = new Application();
}

void StartApplication() {
    if (application) {
        application->Start();
    }
}

void UpdateApplication(float frameTime) {
    if (application) {
        application->Update(frameTime);
    }
}

void FinishUpdateApplication(float frameTime) {
    if (application) {
        application->FinishUpdate(frameTime);
    }
}

void SetTimeScale(float scale) {
    if (!application) {
        return;
    }
    // A job runs 33 x scale steps within one frame: beyond the limit (or infinity) one frame
    // would run for minutes, and NaN or a negative scale means nothing.
    if (!(scale >= 0.0f && scale <= NorvikEngine::MAX_TIME_SCALE)) {
        throw std::invalid_argument("SetValueS1: time scale " + std::to_string(scale) + " is outside [0, " +
                                    std::to_string(NorvikEngine::MAX_TIME_SCALE) + "]; kept " +
                                    std::to_string(application->timeScale.load(std::memory_order_relaxed)));
    }
    application->timeScale.store(scale, std::memory_order_relaxed);
}

void SetTimeMode(bool fixed) {
    if (application) {
        application->requestedFixedFrameMode = fixed;
    }
}

void DisposeApplication() {
    if (!application) {
        return;
    }
    application->Destroy();
    RunDisposeHook();
    delete application;
    application = nullptr;
}

void ProcessExternCommand(int code, void* record) {
    if (application) {
        NorvikEngine::ProcessExternCommand(code, record);
    }
}

} // namespace App
