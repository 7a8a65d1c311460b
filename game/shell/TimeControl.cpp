/*
 * Switches the world between normal and slow time from a button and colours the button to match.
 * The world's current time scale is the only record of the mode: UpdateState and OnDestroy both
 * compare it with the slow constant.
 */
#include "shell/TimeControl.h"

#include "bridge/FWorld.h"

#include "host/core/Analytics.h"

namespace NorvikEngine::Shell {

void TimeControl::Awake() {
    world = Bridge::FWorld::instance();
    SetVisualActive(false);
}

void TimeControl::OnDestroy() {
    // Any scale other than the slow one is left alone.
    if (Bridge::FWorld::currentTimeScale == kSlowTimeScale)
        Bridge::FWorld::SetTimeScale(kNormalTimeScale);
}

void TimeControl::SetVisualActive(bool active) {
    if (backgroundImage)
        backgroundImage->color = active ? activeBackgroundColor : normalBackgroundColor;
    if (iconImage)
        iconImage->color = active ? activeIconColor : normalIconColor;
    if (text)
        text->color = active ? activeTextColor : normalTextColor;
}

void TimeControl::OnPointerDown(const Host::PointerEventData&) {
    // Holding the button toggles once.
    if (!isDown)
        UpdateState();
    isDown = true;
}

void TimeControl::UpdateState() {
    // Read before the switch, because the colours and the analytics below depend on the old state.
    // From 1.0 this is false, so the scale becomes 0.1 and the button lights up.
    const bool wasSlow = Bridge::FWorld::currentTimeScale == kSlowTimeScale;
    Bridge::FWorld::SetTimeScale(wasSlow ? kNormalTimeScale : kSlowTimeScale);
    SetVisualActive(!wasSlow);
    if (Host::OnlineServices::isInitialized()) {
        Host::AnalyticsService::RecordEvent(Host::CustomEvent("TimeControl").Add("slowTimeActive", wasSlow));
        Host::AnalyticsClient::LogEvent("custom_time_control", "mode", wasSlow ? 1 : 0);
    }
}

} // namespace NorvikEngine::Shell
