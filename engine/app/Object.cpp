/*
 * Passes each simulation phase on to an object's components, one after another in list order. The
 * object holds them by shared pointer and they refer back through a weak one, so neither side
 * keeps the other alive by a cycle. After Destroy() the list is empty and the phase calls do
 * nothing.
 */
#include "app/Object.h"

#include <algorithm>

int Component::GetObjectId() const {
    auto object = owner.lock();
    return object ? object->id : -1;
}

void Component::Init(const std::shared_ptr<Object>& object) {
    owner = object;
}

void Object::AddComponent(std::shared_ptr<Component> component) {
    // Throws before the list changes if no shared pointer owns this object; it comes first because
    // the next line moves component away.
    component->owner = shared_from_this();
    components.push_back(std::move(component));
}

void Object::Start() {
    // Priorities order the drivetrain within one step: the soft body moves its nodes before the
    // engine makes torque, the differentials split it, ESC adjusts it and the wheels apply it.
    std::stable_sort(components.begin(), components.end(),
                     [](const std::shared_ptr<Component>& a, const std::shared_ptr<Component>& b) {
                         // Equal priorities keep their insertion order: priorities 2, 1, 2 run as
                         // second, first, third.
                         return a->GetPriority() < b->GetPriority();
                     });
    for (auto& component : components) {
        component->Start();
    }
}

bool Object::HasStepWork() const {
    return std::any_of(components.begin(), components.end(),
                       [](const std::shared_ptr<Component>& component) { return component->HasStepWork(); });
}

bool Object::ContactReach(float seconds, NorvikEngine::float3& min, NorvikEngine::float3& max) const {
    bool takesPart = false;
    for (const auto& component : components) {
        // No early exit, unlike HasStepWork(): each component must get its chance to widen min and
        // max.
        if (component->ContactReach(seconds, min, max)) {
            takesPart = true;
        }
    }
    return takesPart;
}

void Object::SetContactAlone(bool alone) {
    for (auto& component : components) {
        component->SetContactAlone(alone);
    }
}

void Object::PhysicsUpdate() {
    for (auto& component : components) {
        component->PhysicsUpdate();
    }
}

void Object::LatePhysicsUpdate() {
    for (auto& component : components) {
        component->LatePhysicsUpdate();
    }
}

void Object::BridgeRead() {
    for (auto& component : components) {
        component->BridgeRead();
    }
}

void Object::BridgeWrite() {
    for (auto& component : components) {
        component->BridgeWrite();
    }
}

void Object::Sync() {
    for (auto& component : components) {
        component->Sync();
    }
}

void Object::ResetObject() {
    for (auto& component : components) {
        component->Reset();
    }
    // One first phase propagates the reset state before the next frame reads it.
    for (auto& component : components) {
        component->PhysicsUpdate();
    }
}

void Object::Destroy() {
    for (auto& component : components) {
        component->Destroy();
    }
    // Released only after the loop, so a component's Destroy() can still find its siblings through
    // GetComponent().
    components.clear();
    destroyed = true;
}
