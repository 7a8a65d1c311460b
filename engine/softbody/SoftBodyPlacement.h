// Moving an object's soft body for the set-position request, and the validation builds' finite
// check of its nodes. Both are registered with the runtime's hooks, so the runtime never names the
// soft body.
#pragma once

#include <cstdint>

#include "math/Quaternion.h"
#include "math/float3.h"

class Object;

namespace NorvikEngine {

/// SetPosition on the object's first SoftBodyComponent; an object without one is left as it is.
void SetSoftBodyPosition(Object& object, float3 position, Quaternion rotation);
/// Fails a validation check naming the object, the node and the step when a node of any of the
/// object's soft bodies has a non-finite position or velocity.
void CheckSoftBodiesFinite(const Object& object, uint64_t step);

} // namespace NorvikEngine
