// Fixed timing of the simulation, shared by every native component.
#pragma once

namespace NorvikEngine {

/// Length of one physics step, s. Every component integrates with this constant; the step is fixed
/// so that results do not depend on the host's frame rate.
inline constexpr float PHYSICS_STEP = 0.0005f;

/// Steps of one physics job at time scale 1: 33 × 0.0005 s = 0.0165 s, the game side's frame time.
inline constexpr int STEPS_PER_FRAME = 33;

/// Largest time scale the engine accepts: 330 steps per frame. Beyond it one frame's job would
/// take longer than the frames it stands for, and infinity would never end.
inline constexpr float MAX_TIME_SCALE = 10.0f;

} // namespace NorvikEngine
