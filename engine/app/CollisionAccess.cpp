/*
 * Keeps one process-wide collision world behind a file-local pointer: the first call that needs it
 * creates it, a dispose call deletes it, and a later need creates a fresh one. The ray cast and
 * the two command handlers check their input and throw std::runtime_error before they reach the
 * world. Both handlers also wait for the physics job first, because its steps work on the same
 * world.
 */
#include "app/CollisionAccess.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/Application.h"
#include "app/CommandDispatcher.h"
#include "collision/CollisionManager.h"
#include "math/Ray.h"
#include "norvik/norvik_records_collision.h"

namespace App {
namespace {

NorvikEngine::CollisionManager* collisionManager = nullptr;
// Most cells one ray cast may march through.
constexpr double MAX_RAY_STEPS = 1 << 20;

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

// Tests the pointer instead of calling GetCollisionManager, so a step run without a collision
// world does nothing and creates none.
void ApplyBodyContacts() {
    if (collisionManager) {
        collisionManager->ApplyBodyContacts();
    }
}

RayCastResult CastRay(const norvik_ray* ray, float maxDistance) {
    if (!ray) {
        throw std::runtime_error("PhysicsRayCast: null ray");
    }
    const NorvikEngine::Ray r(*ray);
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(r.origin[axis]) || !std::isfinite(r.direction[axis])) {
            throw std::runtime_error("PhysicsRayCast: the ray's origin or direction is not finite");
        }
    }
    // The cast marches in steps of the direction's length; a tiny step over a long distance
    // would hold the frame for minutes. A zero direction is a miss.
    const double length = static_cast<double>(r.direction.length());
    // NaN needs its own test because every ordered comparison with it is false. The quotient is
    // the step count: with a direction 0.001 long, maxDistance 1000 gives about 1,000,000 steps
    // and passes the limit of 1,048,576, while 2000 gives about 2,000,000 and throws. An infinite
    // maxDistance throws for any direction of finite, non-zero length. The length > 0 test keeps a
    // zero direction from dividing by zero.
    if (std::isnan(maxDistance) ||
        (length > 0.0 && static_cast<double>(maxDistance) / length > MAX_RAY_STEPS)) {
        throw std::runtime_error("PhysicsRayCast: maxDistance " + std::to_string(maxDistance) +
                                 " takes more than " + std::to_string(MAX_RAY_STEPS) +
                                 " steps of the direction's length " + std::to_string(r.direction.length()));
    }
    NorvikEngine::HitData hit; // zero vectors, distance 0, id -1
    RayCastResult result{};
    // On a miss nothing is copied from hit, so the caller gets the value-initialised result, not
    // hit's id of -1. The hit field is set only here and tells the two cases apart.
    if (GetCollisionManager()->RayCast(r, maxDistance, hit)) {
        result.point = hit.point;
        result.normal = hit.normal;
        result.distance = hit.distance;
        result.id = hit.id;
        result.hit = 1;
    }
    return result;
}

} // namespace App

namespace NorvikEngine {

void AddPhysicMaterialsCommandProcess(void* materialList) {
    if (!materialList) {
        throw std::runtime_error("Command 3: null record");
    }
    App::GetApp()->SyncPhysicsThread();
    const auto* list = static_cast<const d_material_list_data*>(materialList);
    const auto* entries = static_cast<const d_physics_material_entry_data*>(list->entries);
    // A count of 0 or less is accepted even with null entries: neither loop runs and no material
    // is added.
    if (list->count > 0 && entries == nullptr) {
        throw std::runtime_error("Materials: count " + std::to_string(list->count) + " but entries is null");
    }
    // Every entry is checked before any is added, so a bad list adds nothing.
    for (int i = 0; i < list->count; ++i) {
        const d_physics_material_entry_data& e = entries[i];
        const std::pair<const char*, float> fields[] = {{"StaticFriction", e.StaticFriction},
                                                        {"DynamicFriction", e.DynamicFriction},
                                                        {"sVelocity", e.sVelocity},
                                                        {"Adhesion", e.Adhesion},
                                                        {"FluidFriction", e.FluidFriction}};
        for (const auto& [name, value] : fields) {
            if (!std::isfinite(value)) {
                throw std::runtime_error("Materials: entry " + std::to_string(i) + " " + name + " is " +
                                         std::to_string(value));
            }
        }
    }
    // Fetched only after the whole list has passed, so a rejected list does not create a collision
    // world either.
    CollisionManager* world = App::GetCollisionManager();
    // Materials take their indices in list order.
    for (int i = 0; i < list->count; ++i) {
        physics_material material;
        material.StaticFriction = entries[i].StaticFriction;
        material.DynamicFriction = entries[i].DynamicFriction;
        material.sVelocity = entries[i].sVelocity;
        material.Adhesion = entries[i].Adhesion;
        material.FluidFriction = entries[i].FluidFriction;
        world->AddPhysicsMaterial(material);
    }
}

void RemoveStaticColliderCommandProcess(void* colliderId) {
    if (!colliderId) {
        throw std::runtime_error("Command 5: null record");
    }
    App::GetApp()->SyncPhysicsThread();
    // The record is a bare 32-bit id, not a struct. The removal must follow the wait above, or a
    // running job could still be using the collider.
    App::GetCollisionManager()->RemoveStaticCollider(*static_cast<const int32_t*>(colliderId));
}

} // namespace NorvikEngine
