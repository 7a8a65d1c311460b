// The frame-rate meter: samples the frame rate once a second of real time so that the level flow
// can report minimum, maximum and average frame rates with its analytics, and shows each sample
// in its text when the player turned the meter on.
#pragma once

#include "host/components/UI.h"
#include "host/scene/Node.h"

#include <limits>

namespace NorvikEngine::Shell {

class FpsCounter : public Host::Behaviour {
public:
    static constexpr float kNoSample = std::numeric_limits<float>::max(); ///< minFPS before a sample

    Host::Text* fpsDisplayText = nullptr; ///< shows each sample when set (the Settings toggle)
    int frameCount = 0;                   ///< frames since the last sample
    float deltaTime = 0.0f;               ///< unscaled s since the last sample
    float minFPS = kNoSample;             ///< frames/s
    float maxFPS = 0.0f;                  ///< frames/s, kept across resets
    float totalFPS = 0.0f;                ///< sum of samples, frames/s
    int sampleCount = 0;

    static inline FpsCounter* _instance = nullptr;

    ~FpsCounter() override;

    void InternalResetTimers();
    static void ResetTimers();
    /// Resets the live meter after `seconds` of game time (the loading frames are not counted).
    static void ResetTimersAfterTime(float seconds);
    static float GetAverageFPS();
    static float GetMinFPS();
    static float GetMaxFPS();

    /// One frame of `unscaledDt` real seconds (Update passes the host's unscaled frame time).
    void Tick(float unscaledDt);

protected:
    void Awake() override { _instance = this; }
    void Update() override;
    void OnDestroy() override;
};

} // namespace NorvikEngine::Shell
