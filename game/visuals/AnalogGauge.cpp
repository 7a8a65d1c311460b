/*
 * Turns a clamped value into a needle angle and eases towards it each frame, starting from the
 * angle kept from the last one.
 */
#include "visuals/AnalogGauge.h"

#include "host/core/Math.h"

#include <algorithm>

namespace NorvikEngine::Visuals {

using Host::Mathf::Clamp;

void AnalogGauge::Awake() {
    _needle = node().Find(kNeedleName);
    if (!_needle && node().childCount() > 0)
        _needle = node().GetChild(0);
}

void AnalogGauge::SetValue(float value) {
    // The lower bound is applied last, so a negative maxValue stores 0.
    _currentValue = std::max(0.0f, std::min(value, maxValue));
}

void AnalogGauge::UpdateNeedle() {
    // A gauge without a scale reads as empty rather than dividing by zero.
    const float p = maxValue > 0.0f ? Clamp(_currentValue / maxValue, 0.0f, 1.0f) : 0.0f;
    const float target = startAngle + p * (endAngle - startAngle);
    const float s = Clamp(needleSmoothing, 0.0f, 1.0f);
    // With angles 574 to 330, a half-scale value targets 452; smoothing 0.5 moves a needle at 574
    // to 513.
    float angle = target + (_angle - target) * s;
    if (lockAtEnd)
        angle = endAngle;
    // Tested last, so the start lock wins when both are set.
    if (lockAtStart)
        angle = startAngle;
    _percent = p;
    _prevAngle = _angle;
    _angle = angle;
    if (_needle) {
        Host::Vector3 e = _needle->localEulerAngles();
        _needle->SetLocalEulerAngles({e.x, e.y, angle});
    }
}

} // namespace NorvikEngine::Visuals
