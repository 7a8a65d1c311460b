/*
 * Turns button clicks and pointer drags into camera state. A click passes the button's index
 * through its stored action to SetActiveMode, which restyles the buttons, switches the drag area
 * and sets the controller's orbit flag. Drag events write the static CameraDrag, which the camera
 * reads in its own update.
 */
#include "shell/CameraUIControl.h"

#include "shell/CameraController.h"

#include "host/core/Analytics.h"
#include "host/scene/Scene.h"

namespace NorvikEngine::Shell {

void CameraUIButton::Init(int buttonIndex, std::function<void(int)> clickAction) {
    index = buttonIndex;
    action = std::move(clickAction);
}

void CameraUIButton::Select(int idx) {
    isSelected = idx == index;
    SetVisualActive(isSelected);
}

void CameraUIButton::SetVisualActive(bool active) {
    if (background)
        background->color = active ? activeBackgroundColor : normalBackgroundColor;
    if (icon)
        icon->color = active ? activeIconColor : normalIconColor;
}

void CameraUIButton::OnPointerClick(const Host::PointerEventData& e) {
    Host::Button::OnPointerClick(e);
    if (interactable && action)
        action(index);
}

void CameraAreaUIControl::Activate() {
    node().SetActive(true);
}

void CameraAreaUIControl::Deactivate() {
    node().SetActive(false);
}

void CameraAreaUIControl::OnBeginDrag(const Host::PointerEventData& e) {
    lastPosition = e.position;
}

void CameraAreaUIControl::OnDrag(const Host::PointerEventData& e) {
    Host::Vector2 delta = e.position - lastPosition;
    lastPosition = e.position;
    // With a limit of 2, a move of (1, 0) pixels counts as zero, while (1, 1) passes and becomes
    // (0.1, 0.1) degrees at the default sensitivity.
    if (delta.sqrMagnitude() < kMinDragSqr) // finger jitter, not a drag
        delta = Host::Vector2::zero();
    CameraUIControl::CameraDrag = delta * sensivity;
}

void CameraAreaUIControl::OnEndDrag(const Host::PointerEventData&) {
    CameraUIControl::CameraDrag = Host::Vector2::zero();
}

void CameraUIControl::Awake() {
    if (controller == nullptr)
        controller = Host::SceneManager::FindObjectOfType<CameraController>();
    // A null entry is skipped but keeps its place, so a button's position in the list is its mode
    // number.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i])
            buttons[i]->Init(static_cast<int>(i), [this](int idx) { SetActiveMode(idx); });
    // Replaces the controller's default of orbit on with chase mode and hides the drag area.
    SetActiveMode(0);
}

void CameraUIControl::SetActiveMode(int index) {
    for (CameraUIButton* b : buttons)
        if (b)
            b->Select(index);
    if (dragArea) {
        if (index == 1)
            dragArea->Activate();
        else
            dragArea->Deactivate();
    }
    if (controller)
        controller->useOrbitInTPSCameraMode = index == 1;
    // Mode changes made before the online services are initialised go unrecorded; the camera still
    // switches.
    if (Host::OnlineServices::isInitialized()) {
        Host::AnalyticsService::RecordEvent(Host::CustomEvent("CameraControl").Add("CameraMode", index));
        Host::AnalyticsClient::LogEvent("custom_change_camera", "mode", index);
    }
}

} // namespace NorvikEngine::Shell
