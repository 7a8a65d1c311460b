// The commands that change the collision world: 3 adds the physics materials, 5 removes a static
// collider. Both register themselves with the command channel.
#pragma once

namespace NorvikEngine {

void AddPhysicMaterialsCommandProcess(void* materialList);
void RemoveStaticColliderCommandProcess(void* colliderId);

} // namespace NorvikEngine
