// The bridge's component registrations.
#pragma once

namespace NorvikEngine::Bridge {

/// Registers the world driver, game-side objects, colliders, soft bodies and drivetrain parts
/// under their class names with their authored settings.
void RegisterComponents();

} // namespace NorvikEngine::Bridge
