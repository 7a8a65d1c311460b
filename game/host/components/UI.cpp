// Widget layout, the widgets' own pointer handling, and the event system that delivers pointer
// actions to the topmost widget under the pointer.
#include "host/components/UI.h"

#include "host/core/Application.h"
#include "host/core/Failures.h"
#include "host/devices/Input.h"
#include "host/scene/ComponentRegistry.h"
#include "host/scene/Lifecycle.h"
#include "host/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace NorvikEngine::Host {

float Canvas::ScaleFactor(int screenWidth, int screenHeight) const {
    // A reference size without area would divide by zero or flip the layout, so it counts as
    // unscaled. Otherwise 2400×1080 against 1280×720 gives min(1.875, 1.5) = 1.5.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)
        return 1.0f;
    return std::min(screenWidth / referenceResolution.x, screenHeight / referenceResolution.y);
}

void ReadUIElementSettings(UIElement& element, const SettingsReader& settings) {
    settings.Read("anchorMin", element.rect.anchorMin);
    settings.Read("anchorMax", element.rect.anchorMax);
    settings.Read("pivot", element.rect.pivot);
    settings.Read("anchoredPosition", element.rect.anchoredPosition);
    settings.Read("sizeDelta", element.rect.sizeDelta);
    settings.Read("raycastTarget", element.raycastTarget);
}

void ReadButtonSettings(Button& button, const SettingsReader& settings) {
    ReadUIElementSettings(button, settings);
    settings.Read("interactable", button.interactable);
    settings.Read("normalColor", button.normalColor);
    settings.Read("pressedColor", button.pressedColor);
    settings.Read("disabledColor", button.disabledColor);
    settings.Read("label", button.label);
}

Rect UIElement::RectOf(int screenWidth, int screenHeight) const {
    Rect parentRect{0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    // The nearest ancestor with a UIElement supplies the parent rectangle through recursion, and
    // plain nodes in between are skipped. Reaching a canvas first leaves the whole screen as
    // parent.
    for (Node* n = node().parent(); n; n = n->parent()) {
        if (auto* e = n->GetComponent<UIElement>()) {
            parentRect = e->RectOf(screenWidth, screenHeight);
            break;
        }
        if (n->GetComponent<Canvas>())
            break;
    }
    Canvas* c = canvas();
    float scale = c ? c->ScaleFactor(screenWidth, screenHeight) : 1.0f;
    Vector2 aMin{parentRect.x + rect.anchorMin.x * parentRect.width,
                 parentRect.y + rect.anchorMin.y * parentRect.height};
    Vector2 aMax{parentRect.x + rect.anchorMax.x * parentRect.width,
                 parentRect.y + rect.anchorMax.y * parentRect.height};
    // The parent rectangle is already in pixels, so only sizeDelta and anchoredPosition are
    // scaled. At scale 1.5 on 1920×1080, centred anchors with size 100 and offset (10, 0) give a
    // 150-pixel square whose centre is at x 975 and left edge at 900. Anchors stretched from 0 to
    // 1 with a sizeDelta of −20 give a width of 1890.
    Vector2 size = (aMax - aMin) + rect.sizeDelta * scale;
    Vector2 ref{aMin.x + (aMax.x - aMin.x) * rect.pivot.x, aMin.y + (aMax.y - aMin.y) * rect.pivot.y};
    Vector2 pivotPos = ref + rect.anchoredPosition * scale;
    return {pivotPos.x - rect.pivot.x * size.x, pivotPos.y - rect.pivot.y * size.y, size.x, size.y};
}

// --- Button ---

void Button::OnPointerDown(const PointerEventData&) {
    if (!interactable)
        return;
    _held = true;
    onDown.Invoke();
}

void Button::OnPointerUp(const PointerEventData&) {
    // Release depends on _held and not on interactable, so a button disabled while pressed still
    // fires onUp, and each onDown that a release follows gets its match.
    if (!_held)
        return;
    // Cleared before the callbacks so that a listener asking isHeld() sees the button released.
    _held = false;
    onUp.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (interactable)
        onClick.Invoke();
}

// --- Slider ---

void Slider::SetValueWithoutNotify(float v) {
    // std::clamp needs its bounds in order; sorting them lets a slider run backwards, with
    // minValue above maxValue.
    _value = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Slider::SetValue(float v) {
    float old = _value;
    SetValueWithoutNotify(v);
    // The comparison uses the clamped value, so dragging on past an end does not notify again.
    if (_value != old)
        onValueChanged.Invoke(_value);
}

// --- LineGraph ---

float LineGraph::SampleX(std::size_t i, float width) const {
    // One sample has no spacing to divide by. With capacity 5, count 3 and width 100, the samples
    // lie at 50, 75 and 100, so a partly filled chart grows in from the right.
    if (capacity < 2)
        return width;
    // The newest sample at the right edge; older ones step left by the full chart's spacing.
    const float back = static_cast<float>(count - 1 - std::min(i, count - 1));
    return width - width * back / static_cast<float>(capacity - 1);
}

float LineGraph::ValueY(const Series& s, float v, float height) const {
    const float range = s.maxValue - s.minValue;
    // Written as a negation so that a NaN range is caught along with an empty or reversed one;
    // these and non-finite values are placed at the bottom.
    if (!(range > 0.0f) || !std::isfinite(v))
        return 0.0f;
    return height * std::clamp((v - s.minValue) / range, 0.0f, 1.0f);
}

void Slider::SetFromPointer(const PointerEventData& e) {
    if (!interactable)
        return;
    Rect r = RectOf(Screen::width(), Screen::height());
    // A slider from 0 to 10 that starts at pixel 200 and is 400 wide reads 2.5 at pixel 300. A
    // pointer outside the ends is held at the nearer one.
    float t = r.width > 0.0f ? Mathf::Clamp01((e.position.x - r.x) / r.width) : 0.0f;
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    SetFromPointer(e);
}
void Slider::OnDrag(const PointerEventData& e) {
    SetFromPointer(e);
}

// --- EventSystem ---

namespace {
constexpr float kDragThreshold = 5.0f; ///< pixels a pointer must move before a press becomes a drag

// Kept per pointer id until its Up. The widget is held weakly, so if it is destroyed between
// actions, the later ones find null and deliver nothing.
struct PointerState {
    WeakRef<UIElement> pressed;
    Vector2 last;
    Vector2 press;
    bool dragging = false;
};
std::map<int, PointerState>& Pointers() {
    static std::map<int, PointerState> p;
    return p;
}

template <class F> void Deliver(UIElement* target, F&& call) {
    if (!target)
        return;
    // The handlers are gathered before any is called, because a callback may add components to the
    // node and upset the iteration. Each call then gets its own guard.
    std::vector<PointerHandler*> handlers;
    for (auto& c : target->node().components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled())
            handlers.push_back(h);
    for (PointerHandler* h : handlers)
        Failures::Guard("pointer event", [&] { call(*h); });
}
} // namespace

UIElement* EventSystem::Raycast(Vector2 p, int w, int h) {
    // Canvases in ascending sorting order, widgets in hierarchy order: the last hit is on top.
    auto all = SceneManager::FindObjectsOfType<UIElement>();
    // The sort must be stable: it keeps the order in which widgets were found for equal sorting
    // orders, and that order decides which one is on top.
    std::stable_sort(all.begin(), all.end(), [](UIElement* a, UIElement* b) {
        Canvas* ca = a->canvas();
        Canvas* cb = b->canvas();
        return (ca ? ca->sortingOrder : 0) < (cb ? cb->sortingOrder : 0);
    });
    // The last open modal panel in the sorted order wins, so with two dialogs open only the upper
    // one takes input.
    const Node* modal = nullptr;
    for (UIElement* e : all)
        if (auto* panel = dynamic_cast<Panel*>(e); panel && panel->modal && panel->isActiveAndEnabled())
            modal = &panel->node();
    UIElement* hit = nullptr;
    for (UIElement* e : all)
        if (e->raycastTarget && e->isActiveAndEnabled() && (!modal || e->node().IsChildOf(modal)) &&
            e->RectOf(w, h).Contains(p))
            hit = e;
    return hit;
}

void EventSystem::Process(int w, int h) {
    for (const PointerAction& a : Input::pointerActions()) {
        // A Move without an earlier Down, such as a hovering mouse, creates an entry with no
        // pressed widget and so delivers nothing.
        PointerState& s = Pointers()[a.pointerId];
        PointerEventData e;
        e.pointerId = a.pointerId;
        e.position = a.position;
        switch (a.kind) {
        case PointerAction::Kind::Down: {
            s = PointerState{};
            // The widget hit here keeps receiving this pointer's moves and release even when the
            // pointer leaves it.
            s.pressed = Raycast(a.position, w, h);
            s.last = s.press = a.position;
            e.pressPosition = a.position;
            Deliver(s.pressed.get(), [&](PointerHandler& hd) { hd.OnPointerDown(e); });
            break;
        }
        case PointerAction::Kind::Move: {
            e.delta = a.position - s.last;
            e.pressPosition = s.press;
            s.last = a.position;
            UIElement* target = s.pressed.get();
            if (!target)
                break;
            // Squared lengths avoid a root: a move of (3, 4) from the press gives 25 and just
            // starts a drag. OnBeginDrag reports the press point, then this same move goes out as
            // OnDrag. Its delta covers only the last step, so the movement before the threshold
            // shows only in position minus pressPosition.
            if (!s.dragging && (a.position - s.press).sqrMagnitude() >= kDragThreshold * kDragThreshold) {
                s.dragging = true;
                PointerEventData begin = e;
                begin.position = s.press;
                begin.delta = {};
                Deliver(target, [&](PointerHandler& hd) { hd.OnBeginDrag(begin); });
            }
            if (s.dragging)
                Deliver(target, [&](PointerHandler& hd) { hd.OnDrag(e); });
            break;
        }
        case PointerAction::Kind::Up: {
            e.delta = a.position - s.last;
            e.pressPosition = s.press;
            UIElement* target = s.pressed.get();
            // Handlers see the release first, then the click, then the end of the drag. The
            // raycast comes after OnPointerUp, so widgets that it shows or hides already count.
            Deliver(target, [&](PointerHandler& hd) { hd.OnPointerUp(e); });
            UIElement* under = Raycast(a.position, w, h);
            // Releasing over a descendant of the pressed widget, such as an icon on a button,
            // still clicks it. A drag that ends there clicks too.
            if (target && under && under->node().IsChildOf(&target->node()))
                Deliver(target, [&](PointerHandler& hd) { hd.OnPointerClick(e); });
            if (target && s.dragging)
                Deliver(target, [&](PointerHandler& hd) { hd.OnEndDrag(e); });
            // Erased last because s refers into this map entry and is used until here.
            Pointers().erase(a.pointerId);
            break;
        }
        }
    }
}

void EventSystem::Reset() {
    // Presses in progress are forgotten without an Up or OnEndDrag reaching their widgets.
    Pointers().clear();
}

} // namespace NorvikEngine::Host
