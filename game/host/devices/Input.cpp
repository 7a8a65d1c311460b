// Input state: fed by back ends between frames, derived into this frame's values by BeginFrame.
#include "host/devices/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

namespace NorvikEngine::Host {

namespace {
// Count is the enum's last entry, so it equals the number of keys including None and sizes the key
// arrays.
constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);

struct Axis {
    float value = 0.0f;
    float raw = 0.0f;
};

// The fed part is written by the Feed calls at any time between frames; the rest is derived in
// BeginFrame, so queries give the same answer throughout a frame. Overrides are the exception:
// they are read directly and take effect at once.
struct InputState {
    // fed
    std::array<bool, kKeys> fedDown{};
    float stickX = 0.0f, stickY = 0.0f;
    float scrollFed = 0.0f;
    Vector2 mouseFed;
    std::vector<PointerAction> actionsFed;
    std::map<std::string, float, std::less<>> overrides;
    // this frame
    std::array<bool, kKeys> held{}, prevHeld{};
    Axis horizontal, vertical;
    float scroll = 0.0f;
    Vector2 mouse;
    std::vector<PointerAction> actions;
    std::map<int, Touch> touches; ///< by finger
    std::vector<Touch> touchList;
};
InputState& I() {
    static InputState s;
    return s;
}

// A negative code turns into a huge index, so the single test against kKeys in the callers rejects
// values on both sides of the range.
std::size_t Idx(KeyCode k) {
    return static_cast<std::size_t>(k);
}

// Two keys on the same side count once, and opposite sides cancel out: A with D gives 0, A with
// LeftArrow gives -1.
float KeyAxis(KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
    auto& s = I();
    float v = 0.0f;
    if (s.held[Idx(pos1)] || s.held[Idx(pos2)])
        v += 1.0f;
    if (s.held[Idx(neg1)] || s.held[Idx(neg2)])
        v -= 1.0f;
    return v;
}

/// Moves a key-driven axis towards its target: a reversal snaps to 0 first, then it rises at
/// the sensitivity rate; with no key held it falls back at the gravity rate.
float Smooth(float current, float target, float dt) {
    // With current 0.8, target -1 and dt 0.1, the value drops to 0 here and the step below takes
    // it to -0.3 in the same frame.
    if (target != 0.0f && current != 0.0f && (target > 0.0f) != (current > 0.0f))
        current = 0.0f;
    if (target != 0.0f) {
        float step = kAxisSensitivity * dt;
        // The min and max stop the step at the target: at dt 0.1 the step is 0.3, so 0.9 rises to
        // 1 and not to 1.2.
        current = target > current ? std::min(target, current + step) : std::max(target, current - step);
    } else {
        float step = kAxisGravity * dt;
        // Stops at 0 from either side, so a released axis comes to rest instead of swinging around
        // zero.
        current = current > 0.0f ? std::max(0.0f, current - step) : std::min(0.0f, current + step);
    }
    return current;
}

const char* const kKeyNames[] = {"None",       "A",         "B",          "C",           "D",
                                 "E",          "F",         "G",          "H",           "I",
                                 "J",          "K",         "L",          "M",           "N",
                                 "O",          "P",         "Q",          "R",           "S",
                                 "T",          "U",         "V",          "W",           "X",
                                 "Y",          "Z",         "Alpha0",     "Alpha1",      "Alpha2",
                                 "Alpha3",     "Alpha4",    "Alpha5",     "Alpha6",      "Alpha7",
                                 "Alpha8",     "Alpha9",    "UpArrow",    "DownArrow",   "LeftArrow",
                                 "RightArrow", "Space",     "Return",     "Escape",      "Backspace",
                                 "Tab",        "LeftShift", "RightShift", "LeftControl", "RightControl",
                                 "F1",         "F2",        "F3",         "F4",          "F5",
                                 "F6",         "F7",        "F8",         "F9",          "F10",
                                 "F11",        "F12",       "Mouse0",     "Mouse1",      "Mouse2"};
// Checks the number of names only. Their order must follow KeyCode by hand, since both lookups use
// the position as the code.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == kKeys);
} // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    // Starts after None, which is also the answer when nothing matches. The match is exact,
    // including upper and lower case.
    for (std::size_t i = 1; i < kKeys; ++i)
        if (name == kKeyNames[i])
            return static_cast<KeyCode>(i);
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key) {
    auto i = Idx(key);
    return i < kKeys ? kKeyNames[i] : "None";
}

float Input::GetAxis(std::string_view name) {
    auto& s = I();
    // An override is looked up before the built-in names, so it can replace an axis or supply one
    // that is otherwise unknown.
    if (auto it = s.overrides.find(name); it != s.overrides.end())
        return it->second;
    if (name == "Horizontal")
        return s.horizontal.value;
    if (name == "Vertical")
        return s.vertical.value;
    if (name == "Mouse ScrollWheel")
        return s.scroll;
    return 0.0f;
}

float Input::GetAxisRaw(std::string_view name) {
    auto& s = I();
    // The same override serves the raw value, so both queries agree while one is set.
    if (auto it = s.overrides.find(name); it != s.overrides.end())
        return it->second;
    if (name == "Horizontal")
        return s.horizontal.raw;
    if (name == "Vertical")
        return s.vertical.raw;
    if (name == "Mouse ScrollWheel")
        return s.scroll;
    return 0.0f;
}

bool Input::GetKey(KeyCode key) {
    return Idx(key) < kKeys && I().held[Idx(key)];
}
bool Input::GetKeyDown(KeyCode key) {
    // True for the one frame in which the key is held but was not in the previous frame; GetKeyUp
    // is the mirror case.
    return Idx(key) < kKeys && I().held[Idx(key)] && !I().prevHeld[Idx(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    return Idx(key) < kKeys && !I().held[Idx(key)] && I().prevHeld[Idx(key)];
}
bool Input::anyKey() {
    for (bool b : I().held)
        if (b)
            return true;
    return false;
}
Vector2 Input::mousePosition() {
    return I().mouse;
}
int Input::touchCount() {
    return static_cast<int>(I().touchList.size());
}
Touch Input::GetTouch(int index) {
    // Throws std::out_of_range for an index outside 0 to touchCount() - 1; a negative one becomes
    // huge in the cast.
    return I().touchList.at(static_cast<std::size_t>(index));
}
const std::vector<PointerAction>& Input::pointerActions() {
    return I().actions;
}

void Input::FeedKey(KeyCode key, bool down) {
    // None is refused so that it can never count as held, which anyKey would otherwise report.
    if (Idx(key) < kKeys && key != KeyCode::None)
        I().fedDown[Idx(key)] = down;
}
void Input::FeedGamepad(float stickX, float stickY) {
    // The position stays in force until the next feed, so a back end has to report the return to
    // centre as well.
    I().stickX = std::clamp(stickX, -1.0f, 1.0f);
    I().stickY = std::clamp(stickY, -1.0f, 1.0f);
}
void Input::FeedScroll(float notches) {
    // Adds up, since several wheel events can arrive between two frames; BeginFrame empties the
    // sum.
    I().scrollFed += notches;
}
void Input::FeedMouseMove(Vector2 position) {
    I().mouseFed = position;
}
void Input::FeedPointer(PointerAction action) {
    I().actionsFed.push_back(action);
    // Mouse actions also move the mouse position; fingers leave it alone.
    if (action.pointerId < 0)
        I().mouseFed = action.position;
}
void Input::FeedAxisOverride(std::string_view name, float value) {
    I().overrides[std::string(name)] = value;
}
void Input::ClearAxisOverride(std::string_view name) {
    if (auto it = I().overrides.find(name); it != I().overrides.end())
        I().overrides.erase(it);
}

void Input::BeginFrame(float unscaledDt) {
    auto& s = I();
    // Has to come before `held` is overwritten, because the down and up queries compare the two.
    s.prevHeld = s.held;
    // A copy, so a key stays held over later frames until its release is fed. The mouse loop below
    // writes both arrays for the same reason: changing `held` alone would lose the button on the
    // next frame.
    s.held = s.fedDown;
    // A pointer down of the mouse also holds Mouse0 (for code that polls the button).
    for (const auto& a : s.actionsFed)
        if (a.pointerId < 0 && a.kind != PointerAction::Kind::Move)
            s.held[Idx(KeyCode::Mouse0)] = s.fedDown[Idx(KeyCode::Mouse0)] =
                a.kind == PointerAction::Kind::Down;

    // Reads `held`, so it must follow the key update above.
    float kh = KeyAxis(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D);
    float kv = KeyAxis(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W);
    // The stick, when pushed, wins over the keys and is used as it stands (sticks are analogue).
    if (std::fabs(s.stickX) > kAxisDeadZone) {
        // Storing the stick in the smoothed value too means that, once it is released, the axis
        // falls from there: from 0.6 it takes 0.2 s to reach 0.
        s.horizontal.raw = s.horizontal.value = s.stickX;
    } else {
        s.horizontal.raw = kh;
        s.horizontal.value = Smooth(s.horizontal.value, kh, unscaledDt);
    }
    if (std::fabs(s.stickY) > kAxisDeadZone) {
        s.vertical.raw = s.vertical.value = s.stickY;
    } else {
        s.vertical.raw = kv;
        s.vertical.value = Smooth(s.vertical.value, kv, unscaledDt);
    }
    // Three notches fed since the last frame give 0.3.
    s.scroll = s.scrollFed * 0.1f;
    s.scrollFed = 0.0f;
    s.mouse = s.mouseFed;

    // Touches: fingers (pointer id ≥ 0) through their phases.
    for (auto it = s.touches.begin(); it != s.touches.end();) {
        // A finished touch stays listed for the frame in which it ended and is removed at the
        // start of the next.
        if (it->second.phase == TouchPhase::Ended || it->second.phase == TouchPhase::Canceled) {
            it = s.touches.erase(it);
        } else {
            // The default for a finger without actions this frame. Clearing the delta lets the
            // moves below add up from zero.
            it->second.phase = TouchPhase::Stationary;
            it->second.deltaPosition = {};
            ++it;
        }
    }
    for (const auto& a : s.actionsFed) {
        if (a.pointerId < 0)
            continue;
        // Creates the entry for a finger not yet known.
        Touch& t = s.touches[a.pointerId];
        t.fingerId = a.pointerId;
        switch (a.kind) {
        case PointerAction::Kind::Down:
            t.phase = TouchPhase::Began;
            t.deltaPosition = {};
            break;
        case PointerAction::Kind::Move:
            // A finger that lands and moves within one frame still reports Began, so its start is
            // not missed.
            if (t.phase != TouchPhase::Began)
                t.phase = TouchPhase::Moved;
            // Sums all moves of the frame: from x 10 to 14 and then 20 gives 4 + 6 = 10. It needs
            // the old position, which is why that is updated after the switch.
            t.deltaPosition += a.position - t.position;
            break;
        case PointerAction::Kind::Up:
            t.phase = TouchPhase::Ended;
            break;
        }
        t.position = a.position;
    }
    // Rebuilt from the map each frame, so GetTouch indexes run in order of finger id and may shift
    // when a finger leaves.
    s.touchList.clear();
    for (auto& [id, t] : s.touches)
        s.touchList.push_back(t);
    // Moved only now because the loops above still read the fed actions. The clear that follows is
    // needed since a moved-from vector has no guaranteed contents.
    s.actions = std::move(s.actionsFed);
    s.actionsFed.clear();
}

void Input::Reset() {
    // Also forgets held keys, overrides and actions fed but not yet processed.
    I() = InputState{};
}

} // namespace NorvikEngine::Host
