#include "shell/TelemetryOverlay.h"

#include "shell/LevelManager.h"

#include "bridge/FWorld.h"
#include "bridge/SoftBodyComponent.h"

#include "host/core/Preferences.h"
#include "host/devices/Input.h"
#include "host/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace NorvikEngine::Shell {

namespace {

using Host::Color;
using Host::Vector2;
using History = Telemetry::TelemetryHistory;

// Down the left side under the HUD's texts and the frame-rate meter, clear of the track controls,
// the camera buttons and the gauges on the right, and above the on-screen steering buttons.
constexpr float kLeft = 24.0f; ///< reference pixels
constexpr float kTop = 210.0f;
constexpr float kWidth = 420.0f; ///< chart width
constexpr float kHeight = 72.0f; ///< chart height
constexpr float kGap = 6.0f;     ///< between charts
constexpr float kCaptionHeight = 22.0f;

// A faint shade, so that the lines stay readable through long stretches of wheelspin, and a solid
// marker row along the top of each chart per system.
const Color kTraction{1.0f, 0.55f, 0.1f, 1.0f};
const Color kAntiLock{0.2f, 0.85f, 1.0f, 1.0f};
constexpr float kShade = 0.14f; ///< alpha
constexpr float kStripe = 5.0f; ///< reference pixels

template <class T> T* AddWidget(Host::Node& parent, const char* name, Vector2 position, Vector2 size) {
    Host::Node* n = parent.CreateChild(name);
    T* w = n->AddComponent<T>();
    w->rect.anchorMin = w->rect.anchorMax = w->rect.pivot = {0.0f, 0.0f};
    w->rect.anchoredPosition = position;
    w->rect.sizeDelta = size;
    return w;
}

Host::LineGraph::Series Line(Color color, float lo, float hi) {
    Host::LineGraph::Series s;
    s.color = color;
    s.minValue = lo;
    s.maxValue = hi;
    s.values.assign(History::kCapacity, 0.0f);
    return s;
}

/// The smallest multiple of `step` at least `floor` that holds every value: a chart's range grows
/// with what it shows and never cuts the line off.
float RangeFor(float largest, float step, float floor) {
    return std::max(floor, std::ceil(largest / step) * step);
}

} // namespace

bool TelemetryOverlay::IsStoredShown() {
    return Host::Preferences::GetInt(kShownKey, 0) != 0;
}

void TelemetryOverlay::SetShown(bool shown) {
    _shown = shown;
    Host::Preferences::SetInt(kShownKey, shown ? 1 : 0);
    if (_panel)
        _panel->SetActive(shown);
    if (shown)
        Refresh();
}

void TelemetryOverlay::Awake() {
    Build();
    _shown = IsStoredShown();
    _panel->SetActive(_shown);
}

void TelemetryOverlay::Build() {
    _panel = node().CreateChild("TelemetryCharts");
    _panel->SetActive(false);
    const char* names[ChartCount] = {"SpeedChart", "EngineChart", "AccelerationChart", "SlipChart"};
    for (int c = 0; c < ChartCount; ++c) {
        const float y = kTop + static_cast<float>(c) * (kHeight + kGap);
        auto* chart = AddWidget<Host::LineGraph>(*_panel, names[c], {kLeft, y}, {kWidth, kHeight});
        chart->capacity = History::kCapacity;
        chart->background = {0.03f, 0.03f, 0.05f, 0.72f};
        int row = 0;
        for (const Color mark : {kTraction, kAntiLock}) {
            Host::LineGraph::Band band;
            band.color = {mark.r, mark.g, mark.b, kShade};
            band.stripeColor = mark;
            band.stripe = kStripe;
            band.row = row++;
            band.on.assign(History::kCapacity, 0);
            chart->bands.push_back(std::move(band));
        }
        auto* caption = AddWidget<Host::Text>(chart->node(), "Caption", {8.0f, 2.0f * kStripe},
                                              {kWidth - 16.0f, kCaptionHeight});
        caption->fontSize = 17.0f;
        caption->alignment = Host::Text::Alignment::Left;
        caption->color = {1.0f, 1.0f, 1.0f, 0.9f};
        caption->text.reserve(96);
        _charts[static_cast<std::size_t>(c)] = chart;
        _captions[static_cast<std::size_t>(c)] = caption;
    }
    _charts[Speed]->series = {Line({0.95f, 0.95f, 0.95f, 1.0f}, 0.0f, 100.0f)};
    _charts[Engine]->series = {Line({1.0f, 0.45f, 0.2f, 1.0f}, 0.0f, 7000.0f),
                               Line({1.0f, 0.9f, 0.3f, 1.0f}, -1.5f, 7.5f)};
    _charts[Acceleration]->series = {Line({0.3f, 0.9f, 1.0f, 1.0f}, -1.5f, 1.5f),
                                     Line({1.0f, 0.4f, 0.9f, 1.0f}, -1.5f, 1.5f)};
    _charts[Acceleration]->guides = {0.0f};
    _charts[Slip]->series = {
        Line({0.4f, 1.0f, 0.4f, 1.0f}, 0.0f, 5.0f), Line({0.2f, 0.7f, 1.0f, 1.0f}, 0.0f, 5.0f),
        Line({1.0f, 0.8f, 0.2f, 1.0f}, 0.0f, 5.0f), Line({1.0f, 0.35f, 0.35f, 1.0f}, 0.0f, 5.0f)};
    auto* legend = AddWidget<Host::Text>(*_panel, "Legend", {kLeft, kTop + 4.0f * (kHeight + kGap)},
                                         {kWidth, kCaptionHeight});
    legend->fontSize = 16.0f;
    legend->alignment = Host::Text::Alignment::Left;
    legend->color = {1.0f, 1.0f, 1.0f, 0.75f};
    legend->text = "last 10 s   orange: traction control   cyan: anti-lock   T hides";
}

void TelemetryOverlay::Update() {
    if (Bridge::FWorld::IsStarted() && Host::Input::GetKeyDown(Host::KeyCode::T))
        SetShown(!_shown);
}

void TelemetryOverlay::LateUpdate() {
    Feed();
    if (_shown)
        Refresh();
}

void TelemetryOverlay::Feed() {
    const int frames = Bridge::FWorld::worldFramesThisUpdate;
    if (!Bridge::FWorld::IsStarted() || frames <= 0)
        return;
    const auto* level = Host::SceneManager::FindObjectOfType<LevelManager>();
    const Bridge::SoftBodyComponent* body = level ? level->softBody : nullptr;
    if (body != _body) { // another car (or none): its history starts afresh
        _body = body;
        _probe = body ? Telemetry::CarProbe::Find(*body) : nullptr;
        _history.Clear();
    }
    if (!_probe)
        return;
    // The results read now come from the last job, run at the scale set a frame earlier; a slow
    // host frame ran several world frames, of which only the last one's results are left to read.
    _probe->Sample(Telemetry::CarProbe::SimulatedFrameTime(_lastTimeScale) * static_cast<float>(frames),
                   _sample);
    _lastTimeScale = Bridge::FWorld::currentTimeScale;
    const Telemetry::HistorySample entry = Telemetry::HistorySample::From(_sample);
    // One entry per world frame keeps the ring's span at ten seconds of play.
    for (int i = 0; i < frames; ++i)
        _history.Push(entry);
}

void TelemetryOverlay::Refresh() {
    const std::size_t n = _history.size();
    float topSpeed = 0.0f, topRpm = 0.0f, topSlip = 0.0f;
    for (Host::LineGraph* chart : _charts)
        chart->count = n;
    for (std::size_t i = 0; i < n; ++i) {
        const Telemetry::HistorySample& h = _history[i];
        _charts[Speed]->series[0].values[i] = h.speedKmh;
        _charts[Engine]->series[0].values[i] = h.rpm;
        _charts[Engine]->series[1].values[i] = static_cast<float>(h.gear);
        _charts[Acceleration]->series[0].values[i] = h.lateralG;
        _charts[Acceleration]->series[1].values[i] = h.longitudinalG;
        for (std::size_t w = 0; w < Telemetry::HistorySample::kWheels; ++w) {
            _charts[Slip]->series[w].values[i] = h.slip[w];
            topSlip = std::max(topSlip, h.slip[w]);
        }
        for (Host::LineGraph* chart : _charts) {
            chart->bands[0].on[i] = h.tractionControl ? 1 : 0;
            chart->bands[1].on[i] = h.antiLock ? 1 : 0;
        }
        topSpeed = std::max(topSpeed, h.speedKmh);
        topRpm = std::max(topRpm, h.rpm);
    }
    _charts[Speed]->series[0].maxValue = RangeFor(topSpeed, 50.0f, 100.0f);
    _charts[Engine]->series[0].maxValue = RangeFor(topRpm, 1000.0f, 7000.0f);
    for (auto& s : _charts[Slip]->series)
        s.maxValue = RangeFor(topSlip, 5.0f, 5.0f);

    // Captions: the newest values, written into storage reserved when the overlay woke.
    const Telemetry::HistorySample now = n > 0 ? _history.Newest() : Telemetry::HistorySample{};
    char line[96];
    std::snprintf(line, sizeof line, "SPEED %.0f km/h  (0-%.0f)", static_cast<double>(now.speedKmh),
                  static_cast<double>(_charts[Speed]->series[0].maxValue));
    _captions[Speed]->text.assign(line);
    char gear[12];
    if (now.gear > 0)
        std::snprintf(gear, sizeof gear, "%d", static_cast<int>(now.gear));
    else
        std::snprintf(gear, sizeof gear, "%s", now.gear < 0 ? "R" : "N");
    std::snprintf(line, sizeof line, "RPM %.0f  GEAR %s", static_cast<double>(now.rpm), gear);
    _captions[Engine]->text.assign(line);
    std::snprintf(line, sizeof line, "LAT %+.2f g  LONG %+.2f g", static_cast<double>(now.lateralG),
                  static_cast<double>(now.longitudinalG));
    _captions[Acceleration]->text.assign(line);
    std::snprintf(line, sizeof line, "SLIP m/s  FL %.1f  FR %.1f  RL %.1f  RR %.1f",
                  static_cast<double>(now.slip[0]), static_cast<double>(now.slip[1]),
                  static_cast<double>(now.slip[2]), static_cast<double>(now.slip[3]));
    _captions[Slip]->text.assign(line);
}

} // namespace NorvikEngine::Shell
