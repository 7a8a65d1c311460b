// The live telemetry overlay of a track: strip charts of the player's car over the last ten
// seconds of play (speed; engine speed with the gear; lateral and longitudinal g; each wheel's
// slip), with the moments traction control or anti-lock worked shaded across every chart. T
// toggles it and Settings' telemetry button chooses it; both store the choice.
//
// The car is sampled (telemetry's CarProbe) in every frame in which the world ran, shown or not,
// so the charts are full the moment they appear; the history ring, the sample and the charts'
// arrays are sized when the overlay wakes, so a frame allocates nothing for it.
#pragma once

#include "telemetry/CarProbe.h"
#include "telemetry/TelemetryHistory.h"

#include "host/components/UI.h"
#include "host/scene/Node.h"

#include <array>
#include <memory>

namespace NorvikEngine::Bridge {
class SoftBodyComponent;
} // namespace NorvikEngine::Bridge

namespace NorvikEngine::Shell {

class TelemetryOverlay : public Host::Behaviour {
public:
    static constexpr const char* kShownKey = "SHOW_TELEMETRY_OVERLAY"; ///< int: 1 shows the overlay

    static bool IsStoredShown();
    bool shown() const { return _shown; }
    /// Shows or hides the charts and stores the choice.
    void SetShown(bool shown);

    const Telemetry::TelemetryHistory& history() const { return _history; }
    enum Chart { Speed, Engine, Acceleration, Slip, ChartCount };
    Host::LineGraph* chart(Chart c) const { return _charts[c]; }
    Host::Text* caption(Chart c) const { return _captions[c]; }

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Build();
    void Feed();
    void Refresh();

    bool _shown = false;
    Host::Node* _panel = nullptr;
    std::array<Host::LineGraph*, ChartCount> _charts{};
    std::array<Host::Text*, ChartCount> _captions{};
    const Bridge::SoftBodyComponent* _body = nullptr;
    std::unique_ptr<Telemetry::CarProbe> _probe;
    Telemetry::CarSample _sample;
    Telemetry::TelemetryHistory _history;
    float _lastTimeScale = 1.0f; ///< the scale the job now published ran at
};

} // namespace NorvikEngine::Shell
