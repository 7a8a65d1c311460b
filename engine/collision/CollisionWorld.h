// The process-wide collision world: created on first use, applied after each step's contact phase
// and deleted with the application through the runtime's hooks, so the runtime never names it.
#pragma once

namespace NorvikEngine {
class CollisionManager;
} // namespace NorvikEngine

namespace App {

/// Creates the collision world on first use (no lock: first used on the main thread before any job).
NorvikEngine::CollisionManager* GetCollisionManager();
/// Deletes the collision world, if any, and forgets it; the next GetCollisionManager makes a new one.
void DisposeCollisionManager();
/// Applies the body contacts recorded in a step's late phase, if a collision world exists.
void ApplyBodyContacts();

} // namespace App
