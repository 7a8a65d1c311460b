// The shell's component registrations, and the one call that registers every component of the
// game. A program or test that loads the game's scenes calls RegisterGameComponents first.
#pragma once

namespace NorvikEngine::Shell {

/// Level flow, cameras, loading screen, frame counter and the driving HUD.
void RegisterLevelComponents();
/// Menus, car and map selection, settings, privacy, analytics and time control.
void RegisterMenuComponents();
/// Every component the game's scenes use (the bridge's, the presentation's and the shell's),
/// and the resolver that fills the car slot with the chosen car. Registering again is harmless.
void RegisterGameComponents();

} // namespace NorvikEngine::Shell
