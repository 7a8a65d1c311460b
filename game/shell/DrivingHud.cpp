#include "shell/DrivingHud.h"

#include "bridge/CarInputs.h"

#include "host/Scene.h"

#include <cmath>
#include <cstdio>

namespace NorvikEngine::Shell {

std::string DrivingHud::FormatSpeed(float metresPerSecond) {
    const float kmh = metresPerSecond * 3.6f;
    // Truncated like the gauges; a non-finite speed shows as 0 rather than garbage.
    const int whole = std::isfinite(kmh) ? static_cast<int>(std::fmin(std::fabs(kmh), 9999.0f)) : 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", whole);
    return buf;
}

std::string DrivingHud::FormatRpm(float rpm) {
    const int whole = std::isfinite(rpm) ? static_cast<int>(std::fmax(0.0f, std::fmin(rpm, 99999.0f))) : 0;
    return std::to_string(whole);
}

std::string DrivingHud::FormatGear(std::int32_t gear) {
    if (gear < 0)
        return "R";
    if (gear == 0)
        return "N";
    return std::to_string(gear);
}

void DrivingHud::Start() {
    if (touchControls)
        touchControls->SetActive(Host::Application::isMobilePlatform());
}

void DrivingHud::Update() {
    if (speedText)
        speedText->text = FormatSpeed(Bridge::CarStatistics::Speed) + " km/h";
    if (rpmText)
        rpmText->text = FormatRpm(Bridge::CarStatistics::RPM) + " rpm";
    if (gearText)
        gearText->text = FormatGear(Bridge::CarStatistics::CurrentGear);
}

} // namespace NorvikEngine::Shell
