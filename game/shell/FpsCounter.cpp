/*
 * Counts frames and real time until a second has gone by, then turns them into one sample that
 * feeds the minimum, maximum and sum. The static functions reach the meter through the shared
 * instance pointer, set on waking, and fall back to neutral values when there is none.
 */
#include "shell/FpsCounter.h"

#include "host/core/Time.h"

#include <algorithm>
#include <cstdio>

namespace NorvikEngine::Shell {

FpsCounter::~FpsCounter() {
    // A newer meter may have taken over the pointer on waking; only the current one clears it.
    if (_instance == this)
        _instance = nullptr;
}

void FpsCounter::OnDestroy() {
    if (_instance == this)
        _instance = nullptr;
}

void FpsCounter::Update() {
    Tick(Host::Time::unscaledDeltaTime());
}

void FpsCounter::Tick(float unscaledDt) {
    ++frameCount;
    deltaTime += unscaledDt;
    if (deltaTime >= 1.0f) {
        // Divides by the time really elapsed, which may exceed a second: 50 frames in 1.25 s give
        // 40.
        const float fps = static_cast<float>(frameCount) / deltaTime;
        totalFPS += fps;
        ++sampleCount;
        minFPS = std::min(minFPS, fps);
        maxFPS = std::max(maxFPS, fps);
        frameCount = 0;
        deltaTime = 0.0f;
        if (fpsDisplayText) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.0f fps", static_cast<double>(fps));
            fpsDisplayText->text = buf;
        }
    }
}

void FpsCounter::InternalResetTimers() {
    frameCount = 0;
    totalFPS = 0.0f;
    sampleCount = 0;
    deltaTime = 0.0f;
    // The largest float, so the next sample always replaces it as the minimum.
    minFPS = kNoSample;
}

void FpsCounter::ResetTimers() {
    if (_instance)
        _instance->InternalResetTimers();
}

void FpsCounter::ResetTimersAfterTime(float seconds) {
    if (FpsCounter* meter = _instance)
        Host::Time::CallDelayed([meter] { meter->InternalResetTimers(); }, seconds, false, meter);
}

float FpsCounter::GetAverageFPS() {
    // Guards the division before the first sample and after a reset.
    if (!_instance || _instance->sampleCount == 0)
        return 0.0f;
    return _instance->totalFPS / static_cast<float>(_instance->sampleCount);
}

float FpsCounter::GetMinFPS() {
    return _instance ? _instance->minFPS : kNoSample;
}

float FpsCounter::GetMaxFPS() {
    return _instance ? _instance->maxFPS : 0.0f;
}

} // namespace NorvikEngine::Shell
