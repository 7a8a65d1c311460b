/*
 * Carries an object's lifecycle from the scene node to its components. Awake gathers the enabled
 * components and Create registers the object. The world then drives Init, Construct and
 * FinishConstruct around the add request, followed by AfterInit, Start and the frame passes.
 * isDisposed is the shared switch: once set, the frame passes return at once and the components
 * are not destroyed again.
 */
#include "bridge/FObject.h"

#include "bridge/FWorld.h"

#include <algorithm>

namespace NorvikEngine::Bridge {

FObject::~FObject() {
    for (FComponent* c : _components)
        c->owner_ = nullptr;
    // Reads the pointer directly, since instance() could search the scene for a world during
    // teardown.
    if (FWorld* world = FWorld::_fw_i)
        world->Forget(this);
}

void FObject::Create(std::vector<FComponent*> components) {
    _components = std::move(components);
    for (FComponent* c : _components)
        c->owner_ = this;
    // Must come last: a started world runs Init and Construct inside this call, so the list and
    // owners have to be in place.
    FWorld::RegisterObject(this);
}

void FObject::Awake() {
    std::vector<FComponent*> components;
    for (FComponent* c : node().GetComponentsInChildren<FComponent>())
        if (c->enabled())
            components.push_back(c);
    Create(std::move(components));
}

void FObject::Destroyed() {
    // A disposed object only leaves the world's list; no remove request is sent for it.
    if (!isDisposed)
        Destroy();
    else if (FWorld* world = FWorld::_fw_i)
        world->Forget(this);
}

void FObject::ForgetComponent(FComponent* component) {
    _components.erase(std::remove(_components.begin(), _components.end(), component), _components.end());
}

void FObject::Init() {
    for (FComponent* c : _components)
        c->Init(this);
}

void FObject::AfterInit() {
    for (FComponent* c : _components)
        c->AfterInit();
}

std::unique_ptr<NativeCollection> FObject::Construct() {
    auto collection = std::make_unique<NativeCollection>();
    // The id leads the record, ahead of whatever the components add; later remove, reset and move
    // requests name the object by the same id.
    collection->AddStruct(FObjectId{Id()});
    for (FComponent* c : _components)
        c->Construct(*collection);
    return collection;
}

void FObject::FinishConstruct() {
    for (FComponent* c : _components)
        c->FinishConstruct();
}

void FObject::Start() {
    for (FComponent* c : _components)
        c->Start();
}

void FObject::BeforePhysicsTick() {
    if (isDisposed)
        return;
    for (FComponent* c : _components)
        c->BeforePhysicsTick();
}

void FObject::BeforeTick() {
    if (isDisposed)
        return;
    for (FComponent* c : _components)
        c->BeforeTick();
}

void FObject::Tick(float dt) {
    if (isDisposed)
        return;
    for (FComponent* c : _components)
        c->Tick(dt);
}

void FObject::LateTick(float deltaTime) {
    if (isDisposed)
        return;
    for (FComponent* c : _components)
        c->LateTick(deltaTime);
}

void FObject::Terminate() {
    if (!FWorld::IsStarted() || isDisposed)
        return;
    // Set before the components are destroyed, so a repeated call returns early.
    isDisposed = true;
    for (FComponent* c : _components)
        c->Destroy();
}

void FObject::Abandon() {
    // Unlike Terminate, this does not ask whether the world has started: StartLevel sets isStarted
    // only after registration, so a refusal there arrives while it is still false.
    if (isDisposed)
        return;
    isDisposed = true;
    for (FComponent* c : _components)
        c->Destroy();
    if (hasNode())
        node().SetActive(false);
}

void FObject::Destroy() {
    // The engine lets go of the object first: the removal waits for the running step, which may
    // still read this object's exchange buffers, and only then are they freed.
    FWorld::RemoveObject(this);
    Terminate();
}

void FObject::ResetObject() {
    FWorld::ResetObject(this);
    ++restores_;
}

void FObject::SetPosition(const norvik_float3& position, const norvik_quaternion& rotation, bool needReset) {
    FWorld::SetPosition(this, position, rotation, needReset);
    // A plain move keeps the count; only a move with reset restores the built shape.
    if (needReset)
        ++restores_;
}

} // namespace NorvikEngine::Bridge
