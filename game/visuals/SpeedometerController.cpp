/*
 * Step eases the shown values towards CarStatistics and writes them to whichever widgets are set;
 * Start shows neutral first, which matches lastGear's initial 0, so the icon is touched again only
 * when the gear changes.
 */
#include "visuals/SpeedometerController.h"

#include "bridge/CarInputs.h"

#include "host/core/Math.h"
#include "host/core/Time.h"

#include <cstdio>
#include <cstdlib>

namespace NorvikEngine::Visuals {

using Bridge::CarStatistics;
using Host::Mathf::Clamp;

void SpeedometerController::Update() {
    Step(Host::Time::deltaTime());
}

void SpeedometerController::Step(float dt) {
    // At damping 10 and dt 0.02 s this closes a fifth of the gap; from 0.1 s on the clamp lands on
    // the target without overshooting.
    lastRpm += (CarStatistics::RPM - lastRpm) * Clamp(dt * rpmDamping, 0.0f, 1.0f);
    if (rpmGauge)
        rpmGauge->SetValue(std::max(0.0f, std::min(lastRpm, rpmGauge->maxValue)));

    lastSpeed += (CarStatistics::Speed * 3.6f - lastSpeed) * Clamp(dt * speedDamping, 0.0f, 1.0f);
    if (speedText)
        speedText->text = FormatSpeed(static_cast<int>(lastSpeed)); // truncated towards zero

    if (CarStatistics::CurrentGear != lastGear) {
        SetGear(CarStatistics::CurrentGear);
        lastGear = CarStatistics::CurrentGear;
    }
}

// With 7 icons, reverse gives 0, neutral 1, first gear 2, and sixth gear stays on the last icon,
// 6.
int SpeedometerController::GearIconIndex(int gear, int count) {
    if (count <= 0)
        return -1;
    if (gear < 0)
        return 0;
    if (gear == 0)
        return count > 1 ? 1 : count - 1;
    return gear + 1 < count ? gear + 1 : count - 1;
}

void SpeedometerController::SetGear(int gear) {
    const int index = GearIconIndex(gear, static_cast<int>(gearImages.size()));
    if (gearIcon && index >= 0)
        gearIcon->sprite = gearImages[static_cast<std::size_t>(index)];
}

std::string SpeedometerController::FormatSpeed(int kmh) {
    char buf[16];
    // The sign stays outside the padding: -7 gives "-007".
    if (kmh < 0)
        std::snprintf(buf, sizeof buf, "-%03d", std::abs(kmh));
    else
        std::snprintf(buf, sizeof buf, "%03d", kmh);
    return buf;
}

} // namespace NorvikEngine::Visuals
