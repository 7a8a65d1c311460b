// A simulated thing: an id chosen by the game side and an ordered list of components.
#pragma once

#include <memory>
#include <vector>

#include "app/Component.h"

class Object : public std::enable_shared_from_this<Object> {
public:
    /// Sets the component's owner and appends it. Throws std::bad_weak_ptr unless this object is
    /// owned by a shared pointer.
    void AddComponent(std::shared_ptr<Component> component);
    /// Sorts components by ascending priority, then starts each in that order.
    void Start();
    void PhysicsUpdate();
    void LatePhysicsUpdate();
    void BridgeRead();
    void BridgeWrite();
    void Sync();
    /// True when any component has step work (see Component::HasStepWork).
    bool HasStepWork() const;
    /// The union of the components' contact reaches (see Component::ContactReach); false when no
    /// component takes part in body contact.
    bool ContactReach(float seconds, NorvikEngine::float3& min, NorvikEngine::float3& max) const;
    /// SetContactAlone on every component.
    void SetContactAlone(bool alone);
    /// Reset() on every component, then one PhysicsUpdate() on every component.
    void ResetObject();
    /// Destroy() on every component, then releases them and sets destroyed.
    void Destroy();

    /// Every component that is a T, in list order.
    template <class T> std::vector<std::shared_ptr<T>> GetComponents() const {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& component : components) {
            if (auto typed = std::dynamic_pointer_cast<T>(component)) {
                found.push_back(std::move(typed));
            }
        }
        return found;
    }

    /// The game side's id for this object (set by the record of type id 0).
    int id = 0;
    /// Set by Destroy(); the application drops the object at its next update.
    bool destroyed = false;
    /// In insertion order until Start(), then in priority order.
    std::vector<std::shared_ptr<Component>> components;
};

template <class T> std::shared_ptr<T> Component::GetComponent() const {
    auto object = owner.lock();
    if (!object) {
        return {};
    }
    for (const auto& component : object->components) {
        if (auto typed = std::dynamic_pointer_cast<T>(component)) {
            return typed;
        }
    }
    return {};
}
