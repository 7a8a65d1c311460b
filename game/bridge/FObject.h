// FObject: one simulated thing on the game side, standing for one engine Object. It gathers the
// FComponents of its scene node and active descendants when created, registers with the world, and
// forwards every lifecycle step to them in list order.
#pragma once

#include "bridge/FComponent.h"
#include "bridge/HostBinding.h"
#include "bridge/NativeCollection.h"

#include "norvik_engine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace NorvikEngine::Bridge {

class FObject : public BridgeBehaviour {
public:
    std::vector<FComponent*> _components; ///< fixed when the object is created
    bool isDisposed = false;              ///< set by Terminate; a disposed object takes no frame steps

    ~FObject() override;

    /// Creation: fixes the component list and registers with the world.
    void Create(std::vector<FComponent*> components);
    /// Destruction of the scene object: unless disposed, Destroy().
    void Destroyed();

    void Init();
    void AfterInit();
    std::unique_ptr<NativeCollection> Construct();
    void FinishConstruct();
    void Start();
    void BeforePhysicsTick();
    void BeforeTick();
    void Tick(float dt);
    void LateTick(float deltaTime);
    void Terminate();
    /// Gives up an object the engine did not take: disposed (no steps, no remove request), its
    /// components' buffers freed and its scene node hidden, so no dead body stays on screen.
    void Abandon();

    void Destroy();
    void ResetObject();
    void SetPosition(const norvik_float3& position, const norvik_quaternion& rotation, bool needReset);
    /// How often the object was asked back into the shape it was built with (a reset, or a move
    /// with reset): what was measured of its body before then no longer describes it.
    std::uint32_t restoreCount() const { return restores_; }

    std::int32_t Id() const { return GetInstanceID(); }
    /// Drops a component that is being destroyed from the list.
    void ForgetComponent(FComponent* component);

protected:
    /// Gathers the enabled FComponents of this node and its active descendants, hierarchy order.
    void Awake() override;
    void OnDestroy() override { Destroyed(); }

private:
    std::uint32_t restores_ = 0;
};

} // namespace NorvikEngine::Bridge
