/*
 * Walks the component list with a dynamic cast and moves the first soft body found; a second one
 * would stay where it is.
 */
#include "app/SoftBodyAccess.h"

#include "app/Object.h"
#include "softbody/SoftBodyComponent.h"

namespace App {

void SetSoftBodyPosition(Object& object, NorvikEngine::float3 position, NorvikEngine::Quaternion rotation) {
    for (auto& component : object.components) {
        if (auto softBody = std::dynamic_pointer_cast<NorvikEngine::SoftBodyComponent>(component)) {
            softBody->SetPosition(position, rotation);
            return;
        }
    }
}

} // namespace App
