// AnalogGauge: a needle that turns about its z axis from startAngle (value 0) to endAngle
// (maxValue), smoothed by keeping a share of the previous angle each frame.
#pragma once

#include "host/scene/Node.h"

namespace NorvikEngine::Visuals {

class AnalogGauge : public Host::Behaviour {
public:
    static constexpr const char* kNeedleName = "Needle";

    float startAngle = 574.0f;    ///< needle angle at 0, degrees about z
    float endAngle = 330.0f;      ///< needle angle at maxValue, degrees about z
    float maxValue = 1.0f;        ///< full-scale value (rpm for a rev counter)
    float needleSmoothing = 0.0f; ///< share of the previous angle kept each frame, [0, 1]
    bool lockAtStart = false;
    bool lockAtEnd = false;

    float _currentValue = 0.0f;
    float _angle = 0.0f;     ///< degrees
    float _percent = 0.0f;   ///< [0, 1]
    float _prevAngle = 0.0f; ///< degrees
    Host::Node* _needle = nullptr;

    float Value() const { return _currentValue; }
    /// Stored clamped to [0, maxValue].
    void SetValue(float value);
    /// One frame of the needle.
    void UpdateNeedle();

protected:
    void Awake() override;
    void Start() override { _angle = startAngle; }
    void Update() override { UpdateNeedle(); }
};

} // namespace NorvikEngine::Visuals
