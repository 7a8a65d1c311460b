// How many world frames a host frame gets. The engine advances a fixed 0.0165 s (33 steps, times
// the time scale) per world frame, so a display that cannot keep ~60 frames per second would slow
// the whole game down: at 30 fps it would run at half speed. Frames that take longer than that
// are paid back with extra world frames in the same host frame, up to a cap, so the simulation
// keeps real time; on-time frames (a 60 Hz display, the headless loop's fixed step) get exactly one
// world frame as before. Slow motion stays on top: it scales the steps of each world frame.
#pragma once

namespace NorvikEngine::Bridge {

class FramePacer {
public:
    /// The simulated time of one world frame at time scale 1, s.
    static constexpr float kWorldFrame = 0.0165f;
    /// Host frames up to this long are on time (a 60 Hz display with its jitter), s.
    static constexpr float kOnTimeFrame = 0.0175f;
    /// World frames at most in one host frame: below 1 / (6 × 0.0165) ≈ 10 fps the game slows
    /// down rather than spending ever longer frames catching up (software rendering of the hills
    /// runs at about 14 fps).
    static constexpr int kMaxWorldFrames = 6;

    /// World frames for a host frame that took `realSeconds` of real (unscaled) time.
    int WorldFramesFor(float realSeconds);
    /// Real time owed to the simulation, s (at most one world frame after every call).
    float lag() const { return lag_; }
    void Reset() { lag_ = 0.0f; }

private:
    float lag_ = 0.0f;
};

} // namespace NorvikEngine::Bridge
