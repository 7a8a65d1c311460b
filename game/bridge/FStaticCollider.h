// FStaticCollider: the game-side face of one collider of the engine's collision world. A valid
// collider registers with the world when created and unregisters when destroyed.
#pragma once

#include "bridge/HostBinding.h"
#include "bridge/NativeCollection.h"

#include <functional>
#include <memory>

namespace NorvikEngine::Bridge {

class FStaticCollider : public BridgeBehaviour {
public:
    using Action = std::function<void()>;

    bool isDisposed = false;
    Action _na; ///< after-construct action, may be empty

    ~FStaticCollider() override;

    // Virtual members in slot order.
    virtual bool IsValid() const = 0;
    virtual Action OnConstruct(NativeCollection& data) = 0;
    virtual void Dispose() {}

    std::unique_ptr<NativeCollection> Construct();
    void FinishConstruct();
    void Destroy();
    /// Gives up a collider the engine did not take: disposed, so it sends no remove request.
    void Abandon();

    /// Creation of the scene object: registers when valid.
    void Create();
    /// Destruction of the scene object: when valid and not disposed, Destroy().
    void Destroyed();

    std::int32_t Id() const { return GetInstanceID(); }

protected:
    void Awake() override { Create(); }
    void OnDestroy() override { Destroyed(); }
};

} // namespace NorvikEngine::Bridge
