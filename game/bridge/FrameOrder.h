// The order of the game's per-frame work within one host frame (the host's execution order,
// lower first). The world driver sends the cars' inputs to the engine and launches the physics
// job in its frame, so whatever writes those inputs must run before it, or the job would start
// with the previous frame's controls. What reads the engine's results for the screen runs after
// it, at the default order, and sees the results published in the same frame.
#pragma once

namespace NorvikEngine::Bridge::FrameOrder {

/// The player's controls: turned into CarInputs first.
inline constexpr int kInput = -300;
/// Game logic that decides the cars' controls or sends requests about them (game-side drivers,
/// the level's reset key), with this frame's input in hand.
inline constexpr int kGameLogic = -200;
/// The world driver's frame: results in, inputs out, physics job launched, frame passes.
inline constexpr int kWorldDriver = -100;
// 0, the default: presentation (gauges, HUD texts, wheel effects), after the world's frame.

} // namespace NorvikEngine::Bridge::FrameOrder
