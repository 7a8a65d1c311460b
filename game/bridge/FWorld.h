// FWorld: the game side's one driver of the engine. It creates the engine application when its
// scene object is created, sends the physics materials, queues the scene's objects and static
// colliders until the level starts, registers them, and then runs the frame protocol every host
// frame: ConvertValue, the objects' pre-physics pass, ConvertValue2, then the frame passes while
// the engine simulates on its workers. Main thread only.
#pragma once

#include "bridge/EngineApi.h"
#include "bridge/FObject.h"
#include "bridge/FPhysicsMaterial.h"
#include "bridge/FStaticCollider.h"
#include "bridge/FrameOrder.h"
#include "bridge/FramePacer.h"
#include "bridge/HostBinding.h"

#include "norvik_engine.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace NorvikEngine::Bridge {

class FWorld : public BridgeBehaviour {
public:
    /// Authored materials; the list order fixes each material's engine index.
    std::vector<const FPhysicsMaterial*> physicsMaterials;
    /// Materials authored inline in the world's scene settings (physicsMaterials points at them).
    std::vector<std::unique_ptr<FPhysicsMaterial>> ownedMaterials;
    std::vector<FObject*> _objects;                 ///< registration order
    std::vector<FStaticCollider*> _staticColliders; ///< registration order
    bool isTerminating = false;
    bool isStarted = false;
    /// Why objects or colliders of this level were left out (one message each, naming the scene
    /// node); the loading screen shows them and the run ends with a failure status.
    std::vector<std::string> loadErrors;

    static inline FWorld* _fw_i = nullptr;
    /// Fixed frame time, s: 0 until the end of the first world update of the process, then 0.0165.
    static inline float deltaTime = 0.0f;
    /// deltaTime as it was at the start of the current update, s.
    static inline float currentDt = 0.0f;
    /// Time scale last accepted by SetTimeScale, [0.1, 1].
    static inline float currentTimeScale = 1.0f;
    /// currentTimeScale is still to be sent to the engine at the next frame's first call.
    static inline bool timeScalePending = false;
    /// The frame time after the first update: 33 engine steps of 0.0005 s.
    static constexpr float kFrameTime = 0.0165f;
    static_assert(kFrameTime == FramePacer::kWorldFrame);
    /// World frames run in the current host frame: more than one when the host frame was slow.
    static inline int worldFramesThisUpdate = 0;
    /// While set no world frame runs and the engine is not called: the results of its last job
    /// wait in the engine, and the drive goes on from exactly there once it is cleared (the
    /// instant replay shows recorded frames meanwhile). A new world starts unpaused.
    static inline bool paused = false;

    /// Runs its frame after the input and game logic of the host frame (FrameOrder.h), wherever
    /// the scene file puts it.
    FWorld() { SetExecutionOrder(FrameOrder::kWorldDriver); }
    ~FWorld() override;

    static FWorld* instance();
    static bool IsStarted();

    static void RegisterObject(FObject* fObject);
    static void RemoveObject(FObject* fObject);
    static void ResetObject(FObject* fObject);
    static void SetPosition(FObject* fObject, const norvik_float3& position,
                            const norvik_quaternion& rotation, bool needReset);
    static void RegisterCollider(FStaticCollider* fCollider);
    static void RemoveCollider(FStaticCollider* fCollider);
    static std::int32_t GetPhysicsMaterialId(const FPhysicsMaterial* material);
    /// The material of the current world's list with this name; null when there is none.
    static const FPhysicsMaterial* FindPhysicsMaterial(std::string_view name);
    static void StartWorld();
    static float GetTimeScale() { return currentTimeScale; }
    /// Calls `query` in every world frame while no physics job runs (after ConvertValue, before
    /// the objects' pre-physics pass): the only time the engine's ray cast may be used. Returns a
    /// token for RemovePrePhysicsQuery.
    static int AddPrePhysicsQuery(std::function<void()> query);
    static void RemovePrePhysicsQuery(int token);
    /// The engine's ray cast into the static scenery (not the terrain); only inside a
    /// pre-physics query. A miss, or no engine to ask, has hit 0.
    static RayCastResult RayCast(Vector3 origin, Vector3 direction, float maxDistance);
    /// Host time scale at once; the engine's from the next frame's physics job on (sent between
    /// the frame calls while the level runs, at once before it starts).
    static void SetTimeScale(float timeScale);

    /// Creation of the world's scene object.
    void Create();
    void StartLevel();
    /// One world update (the per-frame callback, once the host is in play mode).
    void Frame();
    void OnSceneUnloaded();
    void Dispose() { DisposeWorld(); }
    void DisposeWorld();

    /// Drops a destroyed object from the lists without a request (it was disposed already).
    void Forget(FObject* fObject);

    // The engine's exports, as the world sees them.
    static void RunTimer1() { EngineApi::Current().RunTimer1(); }
    static void RunTimer2() { EngineApi::Current().RunTimer2(); }
    static void ConvertValue(float dt) { EngineApi::Current().ConvertValue(dt); }
    static void ConvertValue2(float dt) { EngineApi::Current().ConvertValue2(dt); }
    static void StopTimer() { EngineApi::Current().StopTimer(); }
    static void SetValueS1(float scale) { EngineApi::Current().SetValueS1(scale); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    FramePacer pacer_;
    static inline std::vector<std::pair<int, std::function<void()>>> prePhysicsQueries_;
    static inline int nextQueryToken_ = 0;
    int sceneUnloadedToken_ = -1;
    int quittingToken_ = -1;

    void InternalRegisterObject(FObject* fObject);
    void InternalRemoveObject(FObject* fObject);
    void InternalResetObject(FObject* fObject);
    void InternalSetPosition(FObject* fObject, const norvik_float3& position,
                             const norvik_quaternion& rotation, bool needReset);
    void InternalRegisterCollider(FStaticCollider* fCollider);
    void InternalRemoveCollider(FStaticCollider* fCollider);
    void PrepareMaterials();
    void ProcessRegisterObject(FObject* fObject);
    void ProcessRegisterCollider(FStaticCollider* fCollider);
    /// Registers one object; on failure it is left out of the level and false is returned.
    bool TryRegisterObject(FObject* fObject);
    bool TryRegisterCollider(FStaticCollider* fCollider);
    void LeaveOut(const std::string& message);
    /// Sends a single-record request; a refusal is reported with the node it was about.
    void Request(std::int32_t code, void* record, const char* what, const Host::Behaviour& about);
};

} // namespace NorvikEngine::Bridge
