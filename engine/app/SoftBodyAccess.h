// Moving an object's soft body for the set-position request, kept apart so the runtime depends
// on the soft-body subsystem only here.
#pragma once

#include "math/Quaternion.h"
#include "math/float3.h"

class Object;

namespace App {

/// SetPosition on the object's first SoftBodyComponent; an object without one is left as it is.
void SetSoftBodyPosition(Object& object, NorvikEngine::float3 position, NorvikEngine::Quaternion rotation);

} // namespace App
