#include "bridge/FWorld.h"

#include "bridge/NativeValue.h"

#include "host/core/Application.h"
#include "host/core/Time.h"
#include "host/scene/Scene.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace NorvikEngine::Bridge {

namespace {
/// Where a message points the player: the scene node's path.
std::string PathOf(const Host::Behaviour& b) {
    return b.hasNode() ? b.node().path() : std::string("(no scene node)");
}
} // namespace

FWorld::~FWorld() {
    if (_fw_i == this)
        _fw_i = nullptr;
}

FWorld* FWorld::instance() {
    if (_fw_i == nullptr || _fw_i->IsDestroying())
        _fw_i = Host::SceneManager::FindObjectOfType<FWorld>();
    return _fw_i;
}

bool FWorld::IsStarted() {
    FWorld* world = instance();
    return world != nullptr && world->isStarted;
}

void FWorld::RegisterObject(FObject* fObject) {
    if (FWorld* world = instance())
        world->InternalRegisterObject(fObject);
}
void FWorld::RemoveObject(FObject* fObject) {
    if (FWorld* world = instance())
        world->InternalRemoveObject(fObject);
}
void FWorld::ResetObject(FObject* fObject) {
    if (FWorld* world = instance())
        world->InternalResetObject(fObject);
}
void FWorld::SetPosition(FObject* fObject, const norvik_float3& position, const norvik_quaternion& rotation,
                         bool needReset) {
    if (FWorld* world = instance())
        world->InternalSetPosition(fObject, position, rotation, needReset);
}
void FWorld::RegisterCollider(FStaticCollider* fCollider) {
    if (FWorld* world = instance())
        world->InternalRegisterCollider(fCollider);
}
void FWorld::RemoveCollider(FStaticCollider* fCollider) {
    if (FWorld* world = instance())
        world->InternalRemoveCollider(fCollider);
}

std::int32_t FWorld::GetPhysicsMaterialId(const FPhysicsMaterial* material) {
    FWorld* world = instance();
    if (material == nullptr || world == nullptr)
        return 0;
    auto& list = world->physicsMaterials;
    auto it = std::find(list.begin(), list.end(), material);
    return it == list.end() ? 0 : static_cast<std::int32_t>(it - list.begin());
}

const FPhysicsMaterial* FWorld::FindPhysicsMaterial(std::string_view name) {
    FWorld* world = instance();
    if (world == nullptr || name.empty())
        return nullptr;
    for (const FPhysicsMaterial* m : world->physicsMaterials)
        if (m != nullptr && m->name == name)
            return m;
    return nullptr;
}

void FWorld::StartWorld() {
    if (!IsStarted())
        if (FWorld* world = instance())
            world->StartLevel();
}

void FWorld::SetTimeScale(float timeScale) {
    // The engine runs trunc(33 x scale) steps per frame: below 0.1 it would run none at all.
    if (timeScale < 0.1f || timeScale > 1.0f)
        return;
    Host::Time::SetTimeScale(timeScale);
    currentTimeScale = timeScale;
    // A job launched last frame may not have started yet, and it reads the engine's scale when it
    // starts: sent now, the switch would reach that job or the next one depending on how busy the
    // machine is. While frames run it goes to the engine between the frame calls instead.
    if (IsStarted() && !instance()->isTerminating) {
        timeScalePending = true;
        return;
    }
    SetValueS1(timeScale);
}

void FWorld::Create() {
    _fw_i = this;
    timeScalePending = false; // a fresh engine application
    paused = false;
    Host::Application::SetTargetFrameRate(60);
    Host::Application::SetScreenNeverSleeps(true);
    RunTimer1();
    PrepareMaterials();
}

void FWorld::Awake() {
    Create();
    sceneUnloadedToken_ = Host::SceneManager::AddSceneUnloaded([this](Host::Scene&) { OnSceneUnloaded(); });
    quittingToken_ = Host::Application::AddQuitting([this] { DisposeWorld(); });
}

void FWorld::Update() {
    if (!Host::Application::isPlaying())
        return;
    // Slow host frames get extra world frames so the simulation keeps real time (FramePacer.h).
    // Paused, the pacer hears nothing of the time that passes, so resuming runs no catch-up frames.
    const int frames = paused ? 0 : isStarted ? pacer_.WorldFramesFor(Host::Time::unscaledDeltaTime()) : 1;
    worldFramesThisUpdate = 0;
    for (int i = 0; i < frames; ++i) {
        Frame();
        ++worldFramesThisUpdate;
    }
}

void FWorld::OnDestroy() {
    // The host destroys the scene's components before it raises the unloaded event, and this
    // world is gone by then: shut down here, before the objects' own destruction would send
    // remove requests for every one of them.
    DisposeWorld();
    Host::Application::RemoveQuitting(quittingToken_);
    Host::SceneManager::RemoveSceneUnloaded(sceneUnloadedToken_);
    if (_fw_i == this)
        _fw_i = nullptr;
}

void FWorld::PrepareMaterials() {
    std::vector<PhysicsMaterialEntry> entries = BuildMaterialEntries(physicsMaterials);
    d_material_list_data list{};
    list.count = static_cast<std::int32_t>(entries.size());
    list.entries = entries.data();
    NativeValue<d_material_list_data> cell(list);
    Request(NORVIK_CMD_ADD_MATERIALS, cell.GetUnsafePtr(), "the physics materials", *this);
    cell.Dispose();
}

void FWorld::LeaveOut(const std::string& message) {
    loadErrors.push_back(message);
    Host::Application::ReportError(message);
}

void FWorld::Request(std::int32_t code, void* record, const char* what, const Host::Behaviour& about) {
    std::string refusal = FastDataSorter::Send(code, record);
    if (!refusal.empty())
        Host::Application::ReportError("engine refused " + std::string(what) + " of '" + PathOf(about) +
                                       "': " + refusal);
}

void FWorld::InternalRegisterObject(FObject* fObject) {
    if (isStarted) {
        if (!TryRegisterObject(fObject))
            return;
        fObject->AfterInit();
        fObject->Start();
    }
    _objects.push_back(fObject);
}

void FWorld::ProcessRegisterObject(FObject* fObject) {
    fObject->Init();
    std::unique_ptr<NativeCollection> list;
    try {
        list = fObject->Construct();
    } catch (...) {
        // Nothing has reached the engine: free what the components made for their records.
        fObject->FinishConstruct();
        throw;
    }
    std::string refusal = FastDataSorter::Send(NORVIK_CMD_ADD_OBJECT, list->GetUnsafePtr());
    fObject->FinishConstruct();
    if (!refusal.empty()) // the engine discarded the object: nothing of it was registered
        throw std::runtime_error("engine refused object '" + PathOf(*fObject) + "': " + refusal);
}

bool FWorld::TryRegisterObject(FObject* fObject) {
    try {
        ProcessRegisterObject(fObject);
        return true;
    } catch (const std::exception& e) {
        // The object stays out of the level (no steps, no remove request, not drawn); the rest
        // of the level goes on without it.
        Forget(fObject);
        fObject->Abandon();
        LeaveOut(e.what());
        return false;
    }
}

void FWorld::InternalRegisterCollider(FStaticCollider* fCollider) {
    if (isStarted && !TryRegisterCollider(fCollider))
        return;
    _staticColliders.push_back(fCollider);
}

void FWorld::ProcessRegisterCollider(FStaticCollider* fCollider) {
    std::unique_ptr<NativeCollection> list = fCollider->Construct();
    std::string refusal = FastDataSorter::Send(NORVIK_CMD_ADD_STATIC_COLLIDER, list->GetUnsafePtr());
    fCollider->FinishConstruct();
    if (!refusal.empty())
        throw std::runtime_error("engine refused collider '" + PathOf(*fCollider) + "': " + refusal);
}

bool FWorld::TryRegisterCollider(FStaticCollider* fCollider) {
    try {
        ProcessRegisterCollider(fCollider);
        return true;
    } catch (const std::exception& e) {
        _staticColliders.erase(std::remove(_staticColliders.begin(), _staticColliders.end(), fCollider),
                               _staticColliders.end());
        fCollider->Abandon();
        LeaveOut(e.what());
        return false;
    }
}

void FWorld::InternalRemoveObject(FObject* fObject) {
    _objects.erase(std::remove(_objects.begin(), _objects.end(), fObject), _objects.end());
    NativeValue<std::int32_t> id(fObject->Id());
    Request(NORVIK_CMD_REMOVE_OBJECT, id.GetUnsafePtr(), "the removal", *fObject);
    id.Dispose();
}

void FWorld::InternalResetObject(FObject* fObject) {
    NativeValue<std::int32_t> id(fObject->Id());
    Request(NORVIK_CMD_RESET_OBJECT, id.GetUnsafePtr(), "the reset", *fObject);
    id.Dispose();
}

void FWorld::InternalSetPosition(FObject* fObject, const norvik_float3& position,
                                 const norvik_quaternion& rotation, bool needReset) {
    d_set_position_data record{};
    record.id = fObject->Id();
    record.reset = needReset ? 1 : 0;
    record.pos = position;
    record.rot = rotation;
    NativeValue<d_set_position_data> cell(record);
    Request(NORVIK_CMD_SET_OBJECT_POSITION, cell.GetUnsafePtr(), "the new position", *fObject);
    cell.Dispose();
}

void FWorld::InternalRemoveCollider(FStaticCollider* fCollider) {
    _staticColliders.erase(std::remove(_staticColliders.begin(), _staticColliders.end(), fCollider),
                           _staticColliders.end());
    NativeValue<std::int32_t> id(fCollider->Id());
    Request(NORVIK_CMD_REMOVE_STATIC_COLLIDER, id.GetUnsafePtr(), "the removal", *fCollider);
    id.Dispose();
}

int FWorld::AddPrePhysicsQuery(std::function<void()> query) {
    prePhysicsQueries_.emplace_back(++nextQueryToken_, std::move(query));
    return nextQueryToken_;
}

void FWorld::RemovePrePhysicsQuery(int token) {
    std::erase_if(prePhysicsQueries_, [token](const auto& q) { return q.first == token; });
}

RayCastResult FWorld::RayCast(Vector3 origin, Vector3 direction, float maxDistance) {
    const EngineApi& api = EngineApi::Current();
    if (api.PhysicsRayCast == nullptr)
        return RayCastResult{};
    const norvik_ray ray{ToFloat3(origin), ToFloat3(direction)};
    return api.PhysicsRayCast(&ray, maxDistance);
}

void FWorld::Forget(FObject* fObject) {
    _objects.erase(std::remove(_objects.begin(), _objects.end(), fObject), _objects.end());
}

void FWorld::StartLevel() {
    for (std::size_t i = 0; i < _objects.size();)
        i += TryRegisterObject(_objects[i]) ? 1 : 0; // a left-out object leaves the list
    for (std::size_t i = 0; i < _staticColliders.size();)
        i += TryRegisterCollider(_staticColliders[i]) ? 1 : 0;
    for (FObject* object : _objects)
        object->AfterInit();
    RunTimer2();
    for (FObject* object : _objects)
        object->Start();
    isStarted = true;
}

void FWorld::Frame() {
    // After shutdown the engine has no application and the objects may be gone: no more frames.
    if (!isStarted || isTerminating)
        return;
    currentDt = deltaTime;
    ConvertValue(deltaTime);
    // The physics job has finished: queries of the collision world are safe until ConvertValue2.
    const auto queries = prePhysicsQueries_; // a query may remove itself
    for (const auto& q : queries)
        q.second();
    // No job runs here: a scale set since the last frame reaches exactly the job launched below.
    if (timeScalePending) {
        timeScalePending = false;
        SetValueS1(currentTimeScale);
    }
    // Objects that register during this frame join the passes from the next frame on.
    const std::size_t count = _objects.size();
    auto each = [&](auto&& step) {
        for (std::size_t i = 0; i < count && i < _objects.size(); ++i)
            step(_objects[i]);
    };
    each([](FObject* o) { o->BeforePhysicsTick(); });
    ConvertValue2(currentDt);
    each([](FObject* o) { o->BeforeTick(); });
    each([](FObject* o) { o->Tick(deltaTime); });
    each([](FObject* o) { o->LateTick(deltaTime); });
    deltaTime = kFrameTime;
}

void FWorld::OnSceneUnloaded() {
    DisposeWorld();
}

void FWorld::DisposeWorld() {
    if (isTerminating)
        return;
    isTerminating = true;
    for (std::size_t i = _objects.size(); i-- > 0;)
        _objects[i]->Terminate();
    StopTimer();
}

} // namespace NorvikEngine::Bridge
