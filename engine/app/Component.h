// Base of every simulation component. An Object calls its components at fixed points of the frame
// cycle; the nine operations below keep this slot order.
#pragma once

#include <memory>

#include "math/float3.h"

class Object;

class Component {
public:
    /// Lower runs first within an object (soft body 0, engine 1, differential 2, ESC 3, wheel 4).
    virtual int GetPriority() { return 9999; }
    virtual void Start() {}
    /// Every physics step, first phase; also once after a reset.
    virtual void PhysicsUpdate() {}
    /// Every physics step, second phase, after every object's first phase of that step.
    virtual void LatePhysicsUpdate() {}
    /// Once per frame: read the game side's inputs.
    virtual void BridgeRead() {}
    /// Once per frame: write results for the game side.
    virtual void BridgeWrite() {}
    virtual void Reset() {}
    virtual void Destroy() {}
    /// Once at the end of every physics job.
    virtual void Sync() {}

    // Declared after the nine operations so their slots stay first. Components are always owned
    // through a shared pointer to their concrete class, but a virtual destructor keeps a release
    // through a base pointer correct as well.
    virtual ~Component() = default;

    /// False for a component whose PhysicsUpdate and LatePhysicsUpdate do nothing: an object made
    /// only of such components stays out of the step's passes.
    virtual bool HasStepWork() const { return true; }

    /// Body contact: grows [min, max] to hold every point the body may reach within `seconds`
    /// from now and returns true; false (leaving the box) for a component that touches no other
    /// body. Called between jobs.
    virtual bool ContactReach(float seconds, NorvikEngine::float3& min, NorvikEngine::float3& max) const {
        (void)seconds;
        (void)min;
        (void)max;
        return false;
    }
    /// Set between jobs for the coming frame: true when no other body can reach this one, so its
    /// contact search skips every other body and every other body skips it.
    virtual void SetContactAlone(bool alone) { (void)alone; }

    /// The owner's id, or -1 when the owner no longer exists.
    int GetObjectId() const;
    /// Sets owner; Object::AddComponent does the same.
    void Init(const std::shared_ptr<Object>& object);
    /// First sibling (in the owner's list order) that is a T; empty without one or without owner.
    template <class T> std::shared_ptr<T> GetComponent() const;

    std::weak_ptr<Object> owner;
};

// Object completes the template above.
#include "app/Object.h"
