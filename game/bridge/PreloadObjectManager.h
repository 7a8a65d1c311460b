// PreloadObjectManager: holds the one asset that must be loaded before the cars are built, the
// mesh-deformation compute program that every deformed mesh copies.
#pragma once

#include "bridge/HostBinding.h"

#include "host/assets/Compute.h"

#include <memory>

namespace NorvikEngine::Bridge {

class PreloadObjectManager : public BridgeBehaviour {
public:
    /// The game's mesh-deformation program asset, used when no manager is in the scene.
    static constexpr const char* kDefaultProgram = "MeshDeform";

    std::shared_ptr<Host::ComputeProgram> obj1; ///< authored: the deformation program

    static inline PreloadObjectManager* _instance = nullptr;

    /// The manager's program; without a manager in the scene, the game's default program asset.
    static std::shared_ptr<Host::ComputeProgram> GetObject();

    ~PreloadObjectManager() override;

protected:
    void Awake() override { _instance = this; }
    void OnDestroy() override;
};

} // namespace NorvikEngine::Bridge
