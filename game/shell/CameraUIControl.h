// The camera's on-screen controls: two mode buttons (automatic chase, orbit) and a transparent
// drag area that feeds the orbit. CameraUIControl wires the buttons to the scene's camera and
// holds the drag of the current frame in the static CameraDrag, which the camera reads.
#pragma once

#include "host/components/UI.h"
#include "host/core/Math.h"

#include <functional>
#include <vector>

namespace NorvikEngine::Shell {

class CameraController;

/// A mode button: a host button whose background and icon images show whether it is selected.
class CameraUIButton : public Host::Button {
public:
    Host::Image* background = nullptr;
    Host::Image* icon = nullptr;
    Host::Color normalBackgroundColor{0.1f, 0.1f, 0.1f, 0.6f};
    Host::Color activeBackgroundColor{1.0f, 0.55f, 0.1f, 0.9f};
    Host::Color normalIconColor = Host::Color::white();
    Host::Color activeIconColor = Host::Color::black();
    bool isSelected = false;
    int index = 0;
    std::function<void(int)> action;

    void Init(int buttonIndex, std::function<void(int)> clickAction);
    void Select(int idx);
    void SetVisualActive(bool active);

    void OnPointerClick(const Host::PointerEventData& e) override;
};

/// The transparent area that turns drags into orbit input.
class CameraAreaUIControl : public Host::DragArea, public Host::PointerHandler {
public:
    float sensivity = 0.1f;     ///< degrees per pixel of drag
    Host::Vector2 lastPosition; ///< pixels

    /// Drags shorter than this between two events count as none, pixels².
    static constexpr float kMinDragSqr = 2.0f;

    void Activate();
    void Deactivate();

    void OnBeginDrag(const Host::PointerEventData& e) override;
    void OnDrag(const Host::PointerEventData& e) override;
    void OnEndDrag(const Host::PointerEventData& e) override;
};

class CameraUIControl : public Host::Behaviour {
public:
    /// The drag of the last drag event, scaled by the area's sensitivity; (0, 0) when no drag runs.
    static inline Host::Vector2 CameraDrag;

    std::vector<CameraUIButton*> buttons; ///< index 0 chase, 1 orbit
    CameraAreaUIControl* dragArea = nullptr;
    CameraController* controller = nullptr;

    void SetActiveMode(int index);

protected:
    void Awake() override;
};

} // namespace NorvikEngine::Shell
