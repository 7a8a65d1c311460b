#include "app/SoftBodyAccess.h"

#include "app/Object.h"

namespace App {

void SetSoftBodyPosition(Object&, NorvikEngine::float3, NorvikEngine::Quaternion) {}

} // namespace App
