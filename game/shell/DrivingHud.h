// The driving HUD: speed (km/h), engine speed (rpm) and gear as text, read from CarStatistics
// every frame, and the panel of the four on-screen driving buttons, shown only on touch devices.
#pragma once

#include "host/Node.h"
#include "host/UI.h"

#include <cstdint>
#include <string>

namespace NorvikEngine::Shell {

class DrivingHud : public Host::Behaviour {
public:
    Host::Text* speedText = nullptr;
    Host::Text* rpmText = nullptr;
    Host::Text* gearText = nullptr;
    Host::Node* touchControls = nullptr; ///< throttle, brake, left and right buttons

    /// Body speed in m/s as whole km/h, at least three digits ("007").
    static std::string FormatSpeed(float metresPerSecond);
    static std::string FormatRpm(float rpm);
    /// "R" for reverse, "N" for neutral, else the forward gear's number.
    static std::string FormatGear(std::int32_t gear);

protected:
    void Start() override;
    void Update() override;
};

} // namespace NorvikEngine::Shell
