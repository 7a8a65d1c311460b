// Input: named axes ("Horizontal", "Vertical" from the arrow keys / WASD and the gamepad's left
// stick, with rise and fall smoothing; "Mouse ScrollWheel"), key queries, the mouse and touches.
// Back ends (the SDL window, the scripted source) feed raw state through the `Feed*` calls before
// each frame; the frame loop then calls Input::BeginFrame, which derives this frame's values.
#pragma once

#include "host/core/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace NorvikEngine::Host {

enum class KeyCode : std::int32_t {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Mouse0,
    Mouse1,
    Mouse2,
    Count
};

/// Key from its name as written in input scripts ("R", "Space", "UpArrow", "Mouse0"); None if unknown.
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;      ///< pixels, origin top-left
    Vector2 deltaPosition; ///< pixels since the last frame
    TouchPhase phase = TouchPhase::Began;
};

/// Raw pointer action fed by a back end; the UI event system turns these into widget events.
struct PointerAction {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    int pointerId = 0; ///< -1 the mouse, ≥ 0 a finger
    Vector2 position;  ///< pixels, origin top-left
};

class Input {
public:
    /// Smoothed axis value, [-1, 1] ("Horizontal", "Vertical"); the scroll wheel's notches this
    /// frame for "Mouse ScrollWheel" (positive up, 0.1 per notch). Unknown names give 0.
    static float GetAxis(std::string_view name);
    /// Unsmoothed: −1, 0 or 1 from keys, or the stick value.
    static float GetAxisRaw(std::string_view name);
    static bool GetKey(KeyCode key);     ///< held now
    static bool GetKeyDown(KeyCode key); ///< went down this frame
    static bool GetKeyUp(KeyCode key);   ///< went up this frame
    static bool anyKey();
    static Vector2 mousePosition(); ///< pixels, origin top-left
    static int touchCount();
    static Touch GetTouch(int index);
    /// Pointer actions of this frame, in the order fed.
    static const std::vector<PointerAction>& pointerActions();

    // --- back-end side ---
    static void FeedKey(KeyCode key, bool down);
    /// Gamepad left stick and triggers, each [-1, 1] (triggers [0, 1]); x right, y up.
    static void FeedGamepad(float stickX, float stickY);
    /// Scroll wheel notches since the last frame (positive away from the user).
    static void FeedScroll(float notches);
    static void FeedMouseMove(Vector2 position);
    static void FeedPointer(PointerAction action);
    /// Sets an axis directly for this and later frames until cleared (the scripted source);
    /// bypasses smoothing: the value is taken as the smoothed value.
    static void FeedAxisOverride(std::string_view name, float value);
    static void ClearAxisOverride(std::string_view name);

    // --- loop side ---
    /// Derives this frame's values from the fed state; `unscaledDt` drives the smoothing.
    static void BeginFrame(float unscaledDt);
    static void Reset();
};

/// The usual axis smoothing: towards a held direction at 3 units/s, back to zero at 3 units/s,
/// and a reversal snaps through zero first.
inline constexpr float kAxisSensitivity = 3.0f; ///< rise rate, 1/s
inline constexpr float kAxisGravity = 3.0f;     ///< fall rate, 1/s
inline constexpr float kAxisDeadZone = 0.001f;  ///< stick values below this count as 0

} // namespace NorvikEngine::Host
