#include "bridge/FWorld.h"

#include "bridge/NativeValue.h"

#include "host/Time.h"

#include <algorithm>
#include <exception>

namespace NorvikEngine::Bridge {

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
    SetValueS1(timeScale);
}

void FWorld::Create() {
    _fw_i = this;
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
    if (Host::Application::isPlaying())
        Frame();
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
    FastDataSorter::SortData(NORVIK_CMD_ADD_MATERIALS, cell.GetUnsafePtr());
    cell.Dispose();
}

void FWorld::InternalRegisterObject(FObject* fObject) {
    if (isStarted) {
        ProcessRegisterObject(fObject);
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
    FastDataSorter::SortData(NORVIK_CMD_ADD_OBJECT, list->GetUnsafePtr());
    fObject->FinishConstruct();
}

void FWorld::InternalRegisterCollider(FStaticCollider* fCollider) {
    if (isStarted)
        ProcessRegisterCollider(fCollider);
    _staticColliders.push_back(fCollider);
}

void FWorld::ProcessRegisterCollider(FStaticCollider* fCollider) {
    std::unique_ptr<NativeCollection> list = fCollider->Construct();
    FastDataSorter::SortData(NORVIK_CMD_ADD_STATIC_COLLIDER, list->GetUnsafePtr());
    fCollider->FinishConstruct();
}

void FWorld::InternalRemoveObject(FObject* fObject) {
    _objects.erase(std::remove(_objects.begin(), _objects.end(), fObject), _objects.end());
    NativeValue<std::int32_t> id(fObject->Id());
    FastDataSorter::SortData(NORVIK_CMD_REMOVE_OBJECT, id.GetUnsafePtr());
    id.Dispose();
}

void FWorld::InternalResetObject(FObject* fObject) {
    NativeValue<std::int32_t> id(fObject->Id());
    FastDataSorter::SortData(NORVIK_CMD_RESET_OBJECT, id.GetUnsafePtr());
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
    FastDataSorter::SortData(NORVIK_CMD_SET_OBJECT_POSITION, cell.GetUnsafePtr());
    cell.Dispose();
}

void FWorld::InternalRemoveCollider(FStaticCollider* fCollider) {
    _staticColliders.erase(std::remove(_staticColliders.begin(), _staticColliders.end(), fCollider),
                           _staticColliders.end());
    NativeValue<std::int32_t> id(fCollider->Id());
    FastDataSorter::SortData(NORVIK_CMD_REMOVE_STATIC_COLLIDER, id.GetUnsafePtr());
    id.Dispose();
}

void FWorld::Forget(FObject* fObject) {
    _objects.erase(std::remove(_objects.begin(), _objects.end(), fObject), _objects.end());
}

void FWorld::StartLevel() {
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        FObject* object = _objects[i];
        try {
            ProcessRegisterObject(object);
        } catch (...) {
            // A broken object stays out of the level; the objects registered before it are whole.
            Forget(object);
            throw;
        }
    }
    for (FStaticCollider* collider : _staticColliders)
        ProcessRegisterCollider(collider);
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
