// The engine's one simulation instance and the App namespace's process-wide state.
//
// The application owns the object table, the time scale and mode, and the physics job: a pool
// task launched at the end of each frame's second call that advances every object in fixed steps
// while the game runs its own frame, and that the next frame's first call waits for.
//
// Threads: every function here is called on the host's main thread. The main thread touches
// objects only while no job runs; each entry point that does first waits for the job.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/FramePlan.h"
#include "app/Object.h"
#include "math/Quaternion.h"
#include "math/float3.h"

namespace Utils {
class Task;
class ThreadPool;
} // namespace Utils

namespace App {

struct GameContext {
    /// Set while an application is being destroyed (and after, until the next is constructed):
    /// object requests then return at once. Release store, acquire load.
    std::atomic<bool> isDisposing{false};
};

class Application {
public:
    Application();
    /// Sets isDisposing, waits for the physics job, releases the job and the objects.
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Waits for the job, stores frameTime, drops destroyed objects, then (once started)
    /// BridgeWrite on each.
    void Update(float frameTime);
    /// Waits for any job; once started, BridgeRead on each object and launches the next job.
    void FinishUpdate(float frameTime);
    /// Starts every object in table order, then launches the first job.
    void Start();
    /// Object::Sync on every object in table order. A job takes each object's snapshot once at its
    /// end, each from its own state alone, so there in any order.
    void Sync();
    /// Blocks until the most recent job has finished; returns at once when it has.
    void SyncPhysicsThread();
    /// Waits for any running job, takes over the requested time mode, then launches a new job
    /// without waiting for it.
    void ResumePhysicsThread();
    /// The job body, run on a pool worker.
    void RunPhysicsJob();
    /// One step's first phase: Object::PhysicsUpdate in parallel on every object that may touch
    /// another body this frame (see PlanFrame).
    void DoPhysicsUpdate();
    /// One step's second phase, after the first phase's barrier: Object::LatePhysicsUpdate on the
    /// same objects, then, after that phase's barrier, the step-end hook (the collision world
    /// applies body contacts).
    void DoHalfPhysicsUpdate();
    /// Number of steps the next job runs; advances timeAccumulator in accumulated mode.
    int ComputeStepCount();

    void RegisterObject(std::shared_ptr<Object> object);
    void DisposeObject(int id);
    void ResetObject(int id);
    void SetObjectPosition(int id, NorvikEngine::float3 position, NorvikEngine::Quaternion rotation,
                           bool reset);
    /// First object in table order with this id, or empty.
    std::shared_ptr<Object> GetObject(int id);
    /// Waits for the job, destroys every object in table order and empties the table.
    void Destroy();

    /// Simulation time scale, unclamped; a job reads it once, at its start. Atomic because the
    /// main thread may store it while a job runs.
    std::atomic<float> timeScale{1.0f};
    /// true: each job runs trunc(33 × timeScale) steps; false: steps follow accumulated frame time.
    /// Read by the running job; changed only between jobs, from requestedFixedFrameMode.
    bool fixedFrameMode = true;
    /// The mode SetTimeMode asked for; taken over when the next job is launched.
    bool requestedFixedFrameMode = true;
    /// From StartApplication on, a newly registered object is started at once.
    bool started = false;
    /// Size of objects.
    int objectCount = 0;
    /// The object table in registration order.
    std::vector<std::shared_ptr<Object>> objects;
    /// Frame time given to the last Update, s.
    float frameTime = 0.0f;
    /// Simulated time not yet consumed by whole steps, s (accumulated mode only).
    float timeAccumulator = 0.0f;
    /// The most recently launched physics job.
    std::shared_ptr<Utils::Task> physicsTask;

private:
    /// ResumePhysicsThread once the application is started; before, no job may step the objects.
    void ResumeIfStarted();
    /// After step `step` of the frame, in validation builds: the check hook on every shared object
    /// (nothing in release).
    void ValidateStep(int step);
    /// Steps run by this application's jobs (counted by validation builds only).
    uint64_t stepsRun = 0;
    // The objects each step pass runs over, rebuilt only after the table changes, so that a step
    // allocates nothing. Raw pointers: the table keeps the objects alive, and the main thread
    // changes it only while no job runs.
    void PrepareStepFunctions();
    void ReleaseStepFunctions();
    std::vector<Object*> stepObjects;
    /// The other objects: they take only the end-of-job snapshot.
    std::vector<Object*> idleObjects;
    bool stepFunctionsValid = false;

    /// Splits the step objects for a frame of `steps` steps into those that may touch another
    /// body (stepped with barriers) and those that cannot (stepped alone), and tells each which.
    void PlanFrame(int steps);
    /// Every step of the frame for one object out of every other's reach, with no barrier, then
    /// its end-of-job snapshot (Object::Sync).
    void StepAlone(Object& object, int steps);
    /// Every step of the frame for the objects that may touch: two passes with a barrier after
    /// each, and the body contacts after the second.
    void StepShared(int steps);
    std::vector<Object*> sharedObjects;
    std::vector<Object*> aloneObjects;
    std::vector<ContactReach> reaches;
    std::vector<int32_t> reachOrder;
    std::vector<uint8_t> reachShared;
    int frameSteps = 0;
    /// stepsRun when the frame began; the frame's tasks read it, none writes it.
    uint64_t frameFirstStep = 0;
};

Application* GetApp();
Utils::ThreadPool* GetThreadPool();
GameContext* GetGameContext();

/// Creates the worker pool if none exists.
void CreateThreadPool();
/// Destroys the pool (joins its workers). Nothing in the engine calls it.
void DisposeThreadPool();
/// Deletes any existing application (without Destroy), then makes a fresh one.
void CreateApplication();
void StartApplication();
void UpdateApplication(float frameTime);
void FinishUpdateApplication(float frameTime);
void SetTimeScale(float scale);
void SetTimeMode(bool fixed);
/// Destroy() on the application, then the dispose hook (the collision world goes), then deletes the
/// application.
void DisposeApplication();
/// Passes the command to NorvikEngine::ProcessExternCommand when an application exists.
void ProcessExternCommand(int code, void* record);

} // namespace App
