/*
 * Hands out the compute program of the registered manager, or loads the default asset when there
 * is no manager or it has no program.
 */
#include "bridge/PreloadObjectManager.h"

#include "host/core/Resources.h"

namespace NorvikEngine::Bridge {

std::shared_ptr<Host::ComputeProgram> PreloadObjectManager::GetObject() {
    if (_instance != nullptr && _instance->obj1)
        return _instance->obj1;
    return Host::Assets::Load<Host::ComputeProgram>(kDefaultProgram);
}

PreloadObjectManager::~PreloadObjectManager() {
    // A later Awake may have registered another manager, which must stay registered.
    if (_instance == this)
        _instance = nullptr;
}

void PreloadObjectManager::OnDestroy() {
    if (_instance == this)
        _instance = nullptr;
}

} // namespace NorvikEngine::Bridge
