// The runtime's hold on the process-wide collision world: its lifetime, the collision-world
// commands and the ray-cast export. Kept in one file so the runtime depends on the collision
// subsystem only here.
#pragma once

#include "norvik/norvik_records_core.h"

namespace App {

/// Deletes the collision world, if any, and forgets it; the next GetCollisionManager makes a new one.
void DisposeCollisionManager();
/// Applies the body contacts recorded in a step's late phase, if a collision world exists.
void ApplyBodyContacts();
/// Casts ray (required) into the collision world, creating it if needed.
RayCastResult CastRay(const norvik_ray* ray, float maxDistance);

} // namespace App
