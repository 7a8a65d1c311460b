// Sibling lookups for the drivetrain's init functions. They run while the object is still being
// built, before it owns its components' weak owner links, so they search the object directly.
#pragma once

#include <memory>

#include "app/Object.h"
#include "softbody/SoftBodyComponent.h"

namespace NorvikEngine {

/// The first soft body in the object's component list, or null.
inline SoftBodyComponent* FindSoftBody(Object& object) {
    for (const auto& component : object.components) {
        if (auto* body = dynamic_cast<SoftBodyComponent*>(component.get())) {
            return body;
        }
    }
    return nullptr;
}

} // namespace NorvikEngine
