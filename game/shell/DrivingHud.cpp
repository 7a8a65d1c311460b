/*
 * Shows the car's live figures and puts the on-screen controls together. On waking, the HUD first
 * fills the widget pointers the scene left null, then binds its handlers to the buttons, so
 * scene-made and built buttons take the same path. The handlers look up the camera or level
 * manager at each tap and do nothing when there is none. After that, each update only rewrites the
 * three texts from the shared car statistics.
 */
#include "shell/DrivingHud.h"

#include "shell/CameraController.h"
#include "shell/CameraUIControl.h"
#include "shell/FpsCounter.h"
#include "shell/LevelManager.h"
#include "shell/SettingsWindow.h"
#include "shell/TelemetryOverlay.h"
#include "shell/TimeControl.h"

#include "bridge/CarInputs.h"
#include "bridge/FWorld.h"

#include "visuals/CarInputController.h"

#include "host/core/Application.h"
#include "host/scene/ComponentRegistry.h"
#include "host/scene/Scene.h"

#include <cmath>
#include <cstdio>

namespace NorvikEngine::Shell {

// The sign is dropped, so backing up reads as a positive speed: -1.5 m/s is -5.4 km/h and shows as
// "005", while 27.8 m/s is 100.08 km/h and shows as "100".
std::string DrivingHud::FormatSpeed(float metresPerSecond) {
    const float kmh = metresPerSecond * 3.6f;
    // Truncated like the gauges; a non-finite speed shows as 0 rather than garbage.
    const int whole = std::isfinite(kmh) ? static_cast<int>(std::fmin(std::fabs(kmh), 9999.0f)) : 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", whole);
    return buf;
}

std::string DrivingHud::FormatRpm(float rpm) {
    // The finite test and the clamp come before the cast, because converting a NaN or a float
    // beyond the range of int is undefined. A value of -50 shows as 0, and 6499.9 as 6499.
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

namespace {
using Host::Vector2;

/// A widget on a new, still inactive child node (it wakes once its settings are in place).
template <class T>
T* AddWidget(Host::Node& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size) {
    // The caller has to activate the node once its own settings are done; until then the widget
    // stays off.
    Host::Node* n = parent.CreateChild(name);
    n->SetActive(false);
    T* w = n->AddComponent<T>();
    // One point serves as both anchors and the pivot, so the position is the gap between the same
    // corner of widget and parent: anchor {1, 1} with position {-30, -30} leaves 30 units to the
    // right and bottom edges.
    w->rect.anchorMin = w->rect.anchorMax = w->rect.pivot = anchor;
    w->rect.anchoredPosition = position;
    w->rect.sizeDelta = size;
    return w;
}

Host::Text* AddText(Host::Node& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size,
                    float fontSize, Host::Text::Alignment alignment) {
    auto* t = AddWidget<Host::Text>(parent, name, anchor, position, size);
    t->fontSize = fontSize;
    t->alignment = alignment;
    return t;
}

/// A backdrop image filling its parent widget, drawn over the parent but not hit by the pointer.
Host::Image* AddFill(Host::Node& parent, Host::Color color) {
    auto* img = AddWidget<Host::Image>(parent, "Background", {0.0f, 0.0f}, {}, {});
    // With the anchors on opposite corners and a zero sizeDelta, the image takes the parent's full
    // size and follows it.
    img->rect.anchorMax = {1.0f, 1.0f};
    img->raycastTarget = false;
    img->color = color;
    return img;
}

Visuals::MobileInputButton* AddPedal(Host::Node& parent, const char* name, const char* label, Vector2 anchor,
                                     Vector2 position) {
    auto* b = AddWidget<Visuals::MobileInputButton>(parent, name, anchor, position, {150.0f, 150.0f});
    b->label = label;
    b->normalColor = {1.0f, 1.0f, 1.0f, 0.35f};
    b->pressedColor = {1.0f, 1.0f, 1.0f, 0.7f};
    b->node().SetActive(true);
    return b;
}
} // namespace

void DrivingHud::Awake() {
    // Has to run before the bindings below, which read the button pointers that it fills in.
    if (buildMissingWidgets)
        BuildWidgets();
    _bindings.Bind(resetButton, [this] { OnReset(); });
    _bindings.Bind(resetAllButton, [this] { OnResetAll(); });
    _bindings.Bind(garageButton, [this] { OnGarage(); });
    _bindings.Bind(damageButton, [this] { OnDamageView(); });
}

void DrivingHud::OnDamageView() {
    if (auto* camera = Host::SceneManager::FindObjectOfType<CameraController>())
        camera->damageView = !camera->damageView;
}

void DrivingHud::OnReset() {
    // As the R key: only a started world has a car to move.
    if (!Bridge::FWorld::IsStarted())
        return;
    if (auto* level = Host::SceneManager::FindObjectOfType<LevelManager>())
        level->Restart();
}

void DrivingHud::OnResetAll() {
    if (!Bridge::FWorld::IsStarted())
        return;
    if (auto* level = Host::SceneManager::FindObjectOfType<LevelManager>())
        level->ResetAll();
}

void DrivingHud::OnGarage() {
    // Unlike the two resets, this does not ask for a started world, so the player can leave a
    // track whose world never came up.
    auto* level = Host::SceneManager::FindObjectOfType<LevelManager>();
    if (!level)
        return;
    // Once: a second tap would dispose the world again and queue a second menu load.
    if (garageButton)
        garageButton->interactable = false;
    level->LoadGarage();
}

void DrivingHud::BuildWidgets() {
    Host::Node& root = node();
    // A canvas already on this node or above it is used as it is; a second one is not added.
    if (!root.GetComponentInParent<Host::Canvas>())
        root.AddComponent<Host::Canvas>();
    const auto left = Host::Text::Alignment::Left;
    if (!speedText)
        speedText = AddText(root, "Speed", {0.0f, 0.0f}, {24.0f, 16.0f}, {320.0f, 60.0f}, 48.0f, left);
    if (!rpmText)
        rpmText = AddText(root, "Rpm", {0.0f, 0.0f}, {24.0f, 76.0f}, {320.0f, 40.0f}, 28.0f, left);
    if (!gearText)
        gearText = AddText(root, "Gear", {0.0f, 0.0f}, {24.0f, 116.0f}, {320.0f, 50.0f}, 40.0f, left);
    // AddText leaves its nodes inactive, so the texts are woken here by name. A name that is not
    // found or a node already active is passed over.
    for (const char* name : {"Speed", "Rpm", "Gear"})
        if (Host::Node* made = root.Find(name); made && !made->activeSelf())
            made->SetActive(true);

    // Touch controls set by the scene skip this whole block, including the hand-over to the car
    // input, so their wiring is up to the scene.
    if (!touchControls) {
        touchControls = root.CreateChild("TouchControls");
        auto* throttle = AddPedal(*touchControls, "Throttle", "GAS", {1.0f, 1.0f}, {-30.0f, -30.0f});
        // The brake sits 170 units left of the throttle: the 150 of a pedal's width and a gap of
        // 20. The steering pair is spaced the same way.
        auto* brake = AddPedal(*touchControls, "Brake", "BRAKE", {1.0f, 1.0f}, {-200.0f, -30.0f});
        auto* steerLeft = AddPedal(*touchControls, "SteerLeft", "<", {0.0f, 1.0f}, {30.0f, -30.0f});
        auto* steerRight = AddPedal(*touchControls, "SteerRight", ">", {0.0f, 1.0f}, {200.0f, -30.0f});
        // With no player input in the scene, the pedals are still built but handed to nothing.
        if (auto* input = Visuals::CarInputController::FindPlayerInput())
            input->AdoptTouchButtons({throttle, brake, steerLeft, steerRight});
    }

    if (!Host::SceneManager::FindObjectOfType<CameraUIControl>(true)) {
        Host::Node* cameraUi = root.CreateChild("CameraControls");
        // Held inactive until the buttons and the drag area are in place, because the control
        // reads them when it wakes.
        cameraUi->SetActive(false);
        auto* area = AddWidget<CameraAreaUIControl>(*cameraUi, "DragArea", {0.5f, 0.5f}, {0.0f, -40.0f},
                                                    {900.0f, 420.0f});
        auto* control = cameraUi->AddComponent<CameraUIControl>();
        const char* labels[] = {"CHASE", "ORBIT"};
        for (int i = 0; i < 2; ++i) {
            // Counted from the right edge: CHASE (i = 0) lands at -20 - 120 = -140 and ORBIT (i =
            // 1) at -20, so the 110 wide buttons stand 10 apart.
            auto* b = AddWidget<CameraUIButton>(*cameraUi, labels[i], {1.0f, 0.0f},
                                                {-20.0f - 120.0f * static_cast<float>(1 - i), 20.0f},
                                                {110.0f, 50.0f});
            b->background = AddFill(b->node(), b->normalBackgroundColor);
            Host::Text* label = AddText(b->node(), "Label", {0.5f, 0.5f}, {}, {110.0f, 50.0f}, 22.0f,
                                        Host::Text::Alignment::Center);
            label->text = labels[i];
            b->icon = nullptr;
            b->background->node().SetActive(true);
            label->node().SetActive(true);
            b->node().SetActive(true);
            control->buttons.push_back(b);
        }
        area->node().SetActive(true);
        control->dragArea = area;
        cameraUi->SetActive(true); // wakes the control: it wires the buttons and selects chase mode
    }
    BuildTrackControls();
    if (!Host::SceneManager::FindObjectOfType<TelemetryOverlay>(true))
        root.CreateChild("TelemetryOverlay")->AddComponent<TelemetryOverlay>();
}

// Lays out one row around the centre in steps of 140: damage at -280, slow motion at -140, reset
// at 0, garage at 140 and reset all at 280. Buttons are 130 wide, which leaves gaps of 10. A
// button the scene supplied is not built, and its place in the row stays empty.
void DrivingHud::BuildTrackControls() {
    // Top centre, above the camera's drag area so that a tap is never taken for an orbit drag.
    constexpr Vector2 kSize{130.0f, 50.0f};
    constexpr float kTop = 20.0f;
    constexpr float kStep = 140.0f; // reference pixels between button centres
    auto addButtonAt = [&](const char* name, const char* label, float x, float y) {
        auto* b = AddWidget<Host::Button>(node(), name, {0.5f, 0.0f}, {x, y}, kSize);
        b->label = label;
        b->node().SetActive(true);
        return b;
    };
    auto addButton = [&](const char* name, const char* label, float x) {
        return addButtonAt(name, label, x, kTop);
    };
    // Looked up before the block below adds a TimeControl of its own, which a later search could
    // take for the scene's. When the scene has one, no slow motion button is built and damage
    // moves in to -140.
    const bool authoredTimeControl = Host::SceneManager::FindObjectOfType<TimeControl>(true) != nullptr;
    if (!damageButton)
        damageButton = addButton("DamageView", "DAMAGE", authoredTimeControl ? -kStep : -2.0f * kStep);
    if (!authoredTimeControl) {
        Host::Node* slow = node().CreateChild("SlowMotion");
        slow->SetActive(false);
        auto* face = slow->AddComponent<Host::Image>(); // the pointer's target; TimeControl hears it
        face->rect.anchorMin = face->rect.anchorMax = face->rect.pivot = {0.5f, 0.0f};
        face->rect.anchoredPosition = {-kStep, kTop};
        face->rect.sizeDelta = kSize;
        auto* control = slow->AddComponent<TimeControl>();
        control->backgroundImage = face;
        control->text =
            AddText(*slow, "Label", {0.5f, 0.5f}, {}, kSize, 22.0f, Host::Text::Alignment::Center);
        control->text->text = "SLOW-MO";
        control->text->node().SetActive(true);
        control->normalBackgroundColor = {0.1f, 0.1f, 0.1f, 0.6f};
        control->activeBackgroundColor = {1.0f, 0.55f, 0.1f, 0.9f};
        control->normalTextColor = Host::Color::white();
        control->activeTextColor = Host::Color::black();
        slow->SetActive(true); // wakes the control with its colours in place
    }
    if (!resetButton)
        resetButton = addButton("Reset", "RESET", 0.0f);
    if (!garageButton)
        garageButton = addButton("Garage", "GARAGE", kStep);
    if (!resetAllButton)
        resetAllButton = addButton("ResetAll", "RESET ALL", 2.0f * kStep);
    // The replay lives above the shell: the HUD knows it only by its registered name.
    if (auto replay = Host::ComponentRegistry::Create("ReplayDirector")) {
        // The row above spans 20 to 70 from the top, so a button at 80 clears it by 10.
        if (!replayButton)
            replayButton = addButtonAt("Replay", "REPLAY", 0.0f, kTop + 60.0f); // under RESET
        // Added only after the button is built, so replayButton is already set when the component
        // comes to wire it. Ownership moves to the node.
        node().AddComponent(std::move(replay));
    }
}

void DrivingHud::Start() {
    // Applies to scene-made and built controls alike, and overrides whichever state they were left
    // in.
    if (touchControls)
        touchControls->SetActive(Host::Application::isMobilePlatform());
    // The frame-rate meter in the top left corner, under the gear, when the player asked for it
    // in Settings (the meter itself always runs: the level flow reports its figures).
    FpsCounter* meter = FpsCounter::_instance;
    // A text the meter already has is kept, and a HUD told not to build widgets adds none here
    // either.
    if (buildMissingWidgets && meter && !meter->fpsDisplayText && SettingsWindow::IsFpsMeterShown()) {
        meter->fpsDisplayText = AddText(node(), "FrameRate", {0.0f, 0.0f}, {24.0f, 170.0f}, {240.0f, 30.0f},
                                        20.0f, Host::Text::Alignment::Left);
        // Stands in until the meter's first sample, which takes at least a second.
        meter->fpsDisplayText->text = "-- fps";
        meter->fpsDisplayText->node().SetActive(true);
    }
}

// A text can still be null here when building is turned off and the scene gave none, hence the
// checks.
void DrivingHud::Update() {
    if (speedText)
        speedText->text = FormatSpeed(Bridge::CarStatistics::Speed) + " km/h";
    if (rpmText)
        rpmText->text = FormatRpm(Bridge::CarStatistics::RPM) + " rpm";
    if (gearText)
        gearText->text = FormatGear(Bridge::CarStatistics::CurrentGear);
}

} // namespace NorvikEngine::Shell
