// SpeedometerController: the driving screen's gauges. Reads CarStatistics every frame, smooths
// engine speed and body speed, drives the rev counter's needle, the three-digit speed (km/h) and
// the gear icon.
#pragma once

#include "visuals/AnalogGauge.h"

#include "host/components/Rendering.h"
#include "host/components/UI.h"

#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Visuals {

class SpeedometerController : public Host::Behaviour {
public:
    AnalogGauge* rpmGauge = nullptr;
    Host::Image* gearIcon = nullptr;
    Host::Text* speedText = nullptr;
    float speedDamping = 10.0f; ///< 1/s
    float rpmDamping = 10.0f;   ///< 1/s
    /// Icons: 0 reverse, 1 neutral, 2 onwards first, second, … gear.
    std::vector<std::shared_ptr<Host::Texture>> gearImages;
    float lastRpm = 0.0f;   ///< smoothed engine speed, rpm
    float lastSpeed = 0.0f; ///< smoothed body speed, km/h
    int lastGear = 0;

    /// Shows the icon of `gear` (-1 reverse, 0 neutral, 1.. forward).
    void SetGear(int gear);
    /// Icon index of `gear` for `count` icons (-1 when there is none).
    static int GearIconIndex(int gear, int count);
    /// At least three digits, zero-padded: 7 → "007".
    static std::string FormatSpeed(int kmh);
    /// One frame of `dt` seconds.
    void Step(float dt);

protected:
    void Start() override { SetGear(0); }
    void Update() override;
};

} // namespace NorvikEngine::Visuals
