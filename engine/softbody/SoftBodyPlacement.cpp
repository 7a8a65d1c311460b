/*
 * Finds an object's soft bodies by casting its components, to place the first one or, in
 * validating builds, to check the nodes of every one. Both functions are registered with the App
 * hooks at the end.
 */
#include "softbody/SoftBodyPlacement.h"

#include <cmath>
#include <string>

#include "app/Object.h"
#include "app/SubsystemHooks.h"
#include "app/Validation.h"
#include "softbody/SoftBodyComponent.h"

namespace NorvikEngine {

void SetSoftBodyPosition(Object& object, float3 position, Quaternion rotation) {
    for (auto& component : object.components) {
        if (auto softBody = std::dynamic_pointer_cast<SoftBodyComponent>(component)) {
            softBody->SetPosition(position, rotation);
            // Ends the search, so a second soft body in the same object keeps its place.
            return;
        }
    }
}

#if NORVIK_VALIDATING
namespace {

// A single NaN or infinite coordinate fails the whole vector.
bool Finite(const float3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// std::to_string prints six decimals, so 0.0000001 reads as 0.000000.
std::string Text(const float3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

} // namespace

void CheckSoftBodiesFinite(const Object& object, uint64_t step) {
    for (const auto& component : object.components) {
        const auto* body = dynamic_cast<const SoftBodyComponent*>(component.get());
        if (!body) {
            continue;
        }
        for (size_t i = 0; i < body->nodes.size(); ++i) {
            const node_cl& node = body->nodes[i];
            NORVIK_ASSERT(Finite(node.position) && Finite(node.velocity),
                          "soft body of object " + std::to_string(object.id) + ", node " + std::to_string(i) +
                              ", after step " + std::to_string(step) + ": position " + Text(node.position) +
                              ", velocity " + Text(node.velocity));
        }
    }
}
#else
// Keeps the same signature with an empty body, so the hook registration below compiles in either
// build.
void CheckSoftBodiesFinite(const Object&, uint64_t) {}
#endif

NORVIK_REGISTER_HOOK(App::SetPlaceObjectHook, SetSoftBodyPosition);
NORVIK_REGISTER_HOOK(App::SetCheckObjectHook, CheckSoftBodiesFinite);

} // namespace NorvikEngine
