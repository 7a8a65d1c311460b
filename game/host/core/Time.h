// Frame time, time scale and delayed calls. The frame loop (host/app/HostApp.h) advances it once per
// frame with the real (unscaled) frame time; game code reads it.
#pragma once

#include <cstdint>
#include <functional>

namespace NorvikEngine::Host {

class HostObject;

class Time {
public:
    /// Scaled frame time, s: unscaledDeltaTime × timeScale.
    static float deltaTime();
    /// Real frame time, s (the headless loop uses a fixed value, see HostApp).
    static float unscaledDeltaTime();
    /// Multiplier of scaled time, [0, 100]; 1 is real time. The game's slow motion sets 0.1.
    static float timeScale();
    static void SetTimeScale(float scale);
    /// Scaled seconds since the loop started (start of the current frame).
    static float time();
    /// Real seconds since the loop started (start of the current frame).
    static float unscaledTime();
    /// Real seconds since start-up, read now (wall clock in the windowed loop, loop time headless).
    static float realtimeSinceStartup();
    /// Frames begun since the loop started; 0 before the first frame, 1 during it.
    static std::int64_t frameCount();

    /// Calls `fn` once `seconds` of scaled (or unscaled) time have passed, at the point in the
    /// frame where delayed calls run (after Update, before LateUpdate). With an owner the call
    /// is dropped if the owner is destroyed first. Returns a token for Cancel.
    static int CallDelayed(std::function<void()> fn, float seconds, bool unscaled = false,
                           const HostObject* owner = nullptr);
    static void Cancel(int token);

    /// Loop side: begins a frame of `unscaledDt` seconds.
    static void BeginFrame(float unscaledDt);
    /// Loop side: runs the delayed calls that are due.
    static void RunDelayedCalls();
    /// Loop side: resets everything (new run or test).
    static void Reset();
};

} // namespace NorvikEngine::Host
