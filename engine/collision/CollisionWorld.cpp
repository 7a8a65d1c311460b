// The process-wide collision world, and the hooks that tie its contact pass and lifetime to the
// runtime's step and end.
#include "app/SubsystemHooks.h"
#include "collision/CollisionManager.h"
#include "softbody/NodeWorld.h"

namespace App {
namespace {

NorvikEngine::CollisionManager* collisionManager = nullptr;

} // namespace

NorvikEngine::CollisionManager* GetCollisionManager() {
    if (!collisionManager) {
        collisionManager = new NorvikEngine::CollisionManager();
    }
    return collisionManager;
}

void DisposeCollisionManager() {
    delete collisionManager;
    collisionManager = nullptr;
}

void ApplyBodyContacts() {
    if (collisionManager) {
        collisionManager->ApplyBodyContacts();
    }
}

// Contacts touch the nodes of two bodies, so they are applied after the late phase's barrier,
// alone. The world outlives the application's objects, which leave it when they are destroyed.
NORVIK_REGISTER_HOOK(SetStepEndHook, ApplyBodyContacts);
NORVIK_REGISTER_HOOK(SetDisposeHook, DisposeCollisionManager);

namespace {
NorvikEngine::NodeWorld* NodeWorldOfSoftBodies() {
    return GetCollisionManager();
}
} // namespace

// Soft bodies collide their nodes with this world.
NORVIK_REGISTER_HOOK(NorvikEngine::SetNodeWorldSource, NodeWorldOfSoftBodies);

} // namespace App
