/*
 * Builds a collider's record for the world and guards its removal, with isDisposed ensuring that
 * Dispose is reached once between Destroy and Abandon.
 */
#include "bridge/FStaticCollider.h"

#include "bridge/FWorld.h"

#include <algorithm>

namespace NorvikEngine::Bridge {

FStaticCollider::~FStaticCollider() {
    if (FWorld* world = FWorld::_fw_i) {
        // Destroy returns early before the level starts, leaving the collider queued; erasing it
        // here keeps StartLevel off a dangling pointer.
        auto& list = world->_staticColliders;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void FStaticCollider::Create() {
    if (IsValid())
        FWorld::RegisterCollider(this);
}

void FStaticCollider::Destroyed() {
    if (IsValid() && !isDisposed)
        Destroy();
}

std::unique_ptr<NativeCollection> FStaticCollider::Construct() {
    auto collection = std::make_unique<NativeCollection>();
    collection->AddStruct(FObjectId{Id()});
    // Kept until FinishConstruct, which the world calls after the engine has answered.
    _na = OnConstruct(*collection);
    return collection;
}

void FStaticCollider::FinishConstruct() {
    if (_na)
        _na();
}

void FStaticCollider::Abandon() {
    if (isDisposed)
        return;
    isDisposed = true;
    Dispose();
}

void FStaticCollider::Destroy() {
    if (!IsValid() || !FWorld::IsStarted() || isDisposed)
        return;
    isDisposed = true;
    Dispose();
    FWorld::RemoveCollider(this);
}

} // namespace NorvikEngine::Bridge
