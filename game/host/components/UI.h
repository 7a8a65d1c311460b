// UI widgets as scene components: a Canvas scales a reference layout to the screen; every widget
// is a UIElement placed by anchors relative to its parent element (or the canvas). Widgets:
// Image (colour, texture, fill), Text, Button, Slider, Panel, DragArea, LineGraph. The EventSystem
// turns raw pointer actions (host/devices/Input.h) into pointer events on the topmost widget under the
// pointer and delivers them to every component on that widget's node that implements PointerHandler (so game
// components such as an on-screen pedal hear them too). A renderer draws the active widgets of each canvas in
// hierarchy order (later siblings on top), using RectOf() for placement and the node's local z rotation
// (degrees) for rotated images such as a gauge needle.
#pragma once

#include "host/components/Rendering.h"
#include "host/core/Math.h"
#include "host/scene/Node.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Host {

/// A list of callbacks (button clicks, slider changes). Listeners are called in the order added.
template <class... Args> class Event {
public:
    int AddListener(std::function<void(Args...)> fn) {
        _listeners.push_back({++_next, std::move(fn)});
        return _next;
    }
    void RemoveListener(int token) {
        std::erase_if(_listeners, [token](const auto& l) { return l.first == token; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    void Invoke(Args... args) const {
        auto copy = _listeners; // a listener may remove itself
        for (auto& l : copy)
            l.second(args...);
    }
    std::size_t listenerCount() const { return _listeners.size(); }

private:
    std::vector<std::pair<int, std::function<void(Args...)>>> _listeners;
    int _next = 0;
};

/// Placement relative to the parent rectangle, in reference pixels of the canvas (y down):
/// the anchors pick a point or a stretch of the parent (0,0 top-left, 1,1 bottom-right); the
/// pivot is the point of this rectangle that sits at anchoredPosition from the anchor point;
/// sizeDelta is the size (or, with stretched anchors, what is added to the stretched size).
struct RectLayout {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};
};

struct PointerEventData {
    int pointerId = -1;    ///< -1 the mouse, ≥ 0 a finger
    Vector2 position;      ///< screen pixels
    Vector2 delta;         ///< since the last event of this pointer, pixels
    Vector2 pressPosition; ///< where it went down, pixels
};

/// Implemented by components that want pointer events of the widget on their node.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    /// Up over the same widget that received the down.
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

/// Root of a widget tree; scales the reference resolution to the screen by the smaller ratio, so
/// layouts authored at 1280×720 fit down to phone-sized windows.
class Canvas : public Behaviour {
public:
    Vector2 referenceResolution{1280.0f, 720.0f};
    int sortingOrder = 0; ///< canvases draw in ascending order
    float ScaleFactor(int screenWidth, int screenHeight) const;
};

class UIElement : public Behaviour {
public:
    RectLayout rect;
    /// Whether the pointer can hit it (images and panels used as backdrops can opt out).
    bool raycastTarget = true;
    /// Screen rectangle in pixels for a screen of this size (via the canvas above it; the whole
    /// screen when there is no canvas).
    Rect RectOf(int screenWidth, int screenHeight) const;
    Canvas* canvas() const { return node().GetComponentInParent<Canvas>(); }
};

class SettingsReader;
/// The authored settings every widget shares, the same for the host's widgets and the game's:
/// "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta" and "raycastTarget". Fields
/// a scene leaves out keep their values.
void ReadUIElementSettings(UIElement& element, const SettingsReader& settings);

class Image : public UIElement {
public:
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    Color color = Color::white();
    std::shared_ptr<Texture> sprite; ///< null: a plain rectangle in `color`
    bool filled = false;             ///< draw only fillAmount of the image
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f; ///< [0, 1]
};

/// A plain backdrop rectangle that groups widgets. A modal panel (a dialog) takes all pointer
/// input while it is open: widgets outside it, behind or beside it, receive nothing.
class Panel : public UIElement {
public:
    Color color{0.0f, 0.0f, 0.0f, 0.6f};
    bool modal = false;
};

class Text : public UIElement {
public:
    enum class Alignment { Left, Center, Right };
    std::string text;
    float fontSize = 24.0f; ///< reference pixels
    Color color = Color::white();
    Alignment alignment = Alignment::Center;
    Text() { raycastTarget = false; }
};

class Button : public UIElement, public PointerHandler {
public:
    bool interactable = true;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Text on the button (drawn centred); may be empty when child widgets show the face.
    std::string label;

    Event<> onClick;
    Event<> onDown;
    Event<> onUp;
    /// Held by a pointer now.
    bool isHeld() const { return _held; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;

private:
    bool _held = false;
};

/// A button's authored settings, shared by every kind of button: the widget's (see
/// ReadUIElementSettings), "interactable", "normalColor", "pressedColor", "disabledColor", "label".
void ReadButtonSettings(Button& button, const SettingsReader& settings);

class Slider : public UIElement, public PointerHandler {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool interactable = true;
    Color fillColor{0.3f, 0.6f, 1.0f, 1.0f};
    Color backgroundColor{0.2f, 0.2f, 0.2f, 0.8f};

    float value() const { return _value; }
    /// Clamped to [minValue, maxValue]; onValueChanged fires when it changes.
    void SetValue(float v);
    /// Sets without notifying (for windows that show stored values).
    void SetValueWithoutNotify(float v);
    Event<float> onValueChanged;

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

private:
    void SetFromPointer(const PointerEventData& e);
    float _value = 0.0f;
};

/// An invisible area that receives drags (camera orbit).
class DragArea : public UIElement {};

/// A strip chart over a backdrop: every series is a line through `count` values spaced evenly
/// across the width with the newest at the right edge (a full chart holds `capacity`), each mapped
/// from its own [minValue, maxValue] onto the height and clamped there; bands shade the columns of
/// the samples whose flag is set (and mark them along the top); guides are level lines at values of the first
/// series' scale. The owner sizes the arrays once and rewrites them in place, so a live chart allocates
/// nothing.
class LineGraph : public UIElement {
public:
    struct Series {
        Color color = Color::white();
        float minValue = 0.0f;
        float maxValue = 1.0f;
        std::vector<float> values; ///< oldest first
    };
    struct Band {
        Color color{1.0f, 1.0f, 1.0f, 0.25f}; ///< the shade over the whole height
        /// A solid marker along the top edge, `stripe` reference pixels tall, `row` stripes down
        /// (0 for none), so that bands stay told apart where they overlap.
        Color stripeColor = Color::white();
        float stripe = 0.0f;
        int row = 0;
        std::vector<std::uint8_t> on; ///< per sample, as the series' values
    };
    Color background{0.0f, 0.0f, 0.0f, 0.5f};
    Color guideColor{1.0f, 1.0f, 1.0f, 0.25f};
    std::vector<Series> series;
    std::vector<Band> bands;
    std::vector<float> guides;
    std::size_t capacity = 0; ///< samples across the full width
    std::size_t count = 0;    ///< samples in use, at most capacity and each array's size

    LineGraph() { raycastTarget = false; }
    /// Where sample `i` (0 the oldest in use) lies across a rectangle `width` wide, from its left.
    float SampleX(std::size_t i, float width) const;
    /// Height above the bottom of a rectangle `height` tall for value `v` of series `s`, clamped.
    float ValueY(const Series& s, float v, float height) const;
};

/// Delivers pointer actions to widgets.
class EventSystem {
public:
    /// Topmost active, raycast-target widget under a screen point, or null. While a modal panel
    /// is open only widgets inside the topmost one can be hit.
    static UIElement* Raycast(Vector2 screenPosition, int screenWidth, int screenHeight);
    /// Loop side: dispatches this frame's Input::pointerActions().
    static void Process(int screenWidth, int screenHeight);
    static void Reset();
};

} // namespace NorvikEngine::Host
