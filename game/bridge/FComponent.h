// FComponent: the game-side face of one engine component. Subclasses add their set-up record to
// the object's record list when it is built and exchange data with their engine counterpart every
// frame; the owning FObject calls the non-virtual steps below in the world's fixed order.
#pragma once

#include "bridge/HostBinding.h"
#include "bridge/NativeCollection.h"

#include <functional>

namespace NorvikEngine::Bridge {

class FObject;

class FComponent : public BridgeBehaviour {
public:
    using Action = std::function<void()>;

    FObject* obj = nullptr; ///< owning object, set by Init
    Action _na;             ///< after-construct action returned by OnConstruct, may be empty

    void Init(FObject* object) {
        obj = object;
        OnInit(object);
    }
    void Construct(NativeCollection& data) { _na = OnConstruct(data); }
    void FinishConstruct() {
        if (_na)
            _na();
    }
    void AfterInit() { OnAfterInit(); }
    void Start() { OnStart(); }
    void BeforePhysicsTick() { OnBeforePhysicsTick(); }
    void BeforeTick() { OnBeforeTick(); }
    void Tick(float dt) { OnTick(dt); }
    void LateTick(float dt) { OnLateTick(dt); }
    void Destroy() { OnComponentDestroy(); }

protected:
    /// Leaves the owning object's list, so that it never steps a component that is gone (a
    /// merged mesh's source, a part destroyed in play).
    void OnDestroy() override;

    // Hooks in their fixed slot order; all empty in the base.
    virtual Action OnConstruct(NativeCollection& data);
    virtual void OnInit(FObject* object);
    virtual void OnAfterInit() {}
    virtual void OnStart() {}
    virtual void OnBeforePhysicsTick() {}
    virtual void OnBeforeTick() {}
    virtual void OnTick(float dt);
    virtual void OnComponentDestroy() {}
    virtual void OnLateTick(float dt);

private:
    friend class FObject;
    FObject* owner_ = nullptr; ///< the object whose list holds this component, from its creation
};

} // namespace NorvikEngine::Bridge
