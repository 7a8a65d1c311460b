/*
 * Translates SDL events into calls on Input for keys, mouse, touch, scroll wheel and one game
 * controller. HandleEvent takes one event at a time and keeps only what later events need: which
 * pointer id each finger holds, the last stick position and the d-pad buttons held. Stick and
 * d-pad share one output, so a change to either goes through FeedStick, which combines them. SDL's
 * controller subsystem must be initialised before construction for a connected pad to be found.
 */
#include "host/gl/SdlInput.h"

#include <algorithm>
#include <cmath>

namespace NorvikEngine::Host::Gl {

// Opens the first controller that works and stops there. The instance id is kept because later
// axis, button and removal events identify the pad by it, not by the device index used for
// opening.
SdlInput::SdlInput() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i) == SDL_TRUE) {
            pad_ = SDL_GameControllerOpen(i);
            if (pad_ != nullptr) {
                padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
                break;
            }
        }
    }
}

SdlInput::~SdlInput() {
    if (pad_ != nullptr) {
        SDL_GameControllerClose(pad_);
    }
}

// The range checks rely on SDL and KeyCode both numbering letters, digits and F-keys
// consecutively: SDLK_c is SDLK_a + 2 and so maps to KeyCode::A + 2. Unmapped keys return None,
// which HandleEvent drops.
KeyCode SdlInput::TranslateKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    }
    switch (key) {
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_ESCAPE:
        return KeyCode::Escape;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    default:
        return KeyCode::None;
    }
}

void SdlInput::FeedStick() {
    // The d-pad counts as a full stick deflection; the analogue stick wins when it is further out.
    float x = stickX_;
    float y = stickY_;
    // Opposite directions held together cancel to 0, which leaves the stick in charge.
    float dx = (dpad_[1] ? 1.0f : 0.0f) - (dpad_[0] ? 1.0f : 0.0f);
    float dy = (dpad_[3] ? 1.0f : 0.0f) - (dpad_[2] ? 1.0f : 0.0f);
    // Each axis is decided separately. Stick x at 0.5 with d-pad right gives 1; on a tie, such as
    // stick -1 against d-pad right, the stick stays.
    if (std::fabs(dx) > std::fabs(x)) {
        x = dx;
    }
    if (std::fabs(dy) > std::fabs(y)) {
        y = dy;
    }
    Input::FeedGamepad(x, y);
}

void SdlInput::HandleEvent(const SDL_Event& event, int windowWidth, int windowHeight) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Held keys make SDL send repeated key-down events; only the real press and release are
        // passed on.
        if (event.key.repeat == 0) {
            KeyCode key = TranslateKey(event.key.keysym.sym);
            if (key != KeyCode::None) {
                Input::FeedKey(key, event.type == SDL_KEYDOWN);
            }
        }
        break;
    case SDL_MOUSEMOTION:
        // SDL can synthesise mouse events from touches. Skipping them here and in the button case
        // keeps a finger from being reported twice, since the finger events below already cover
        // it.
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
            Vector2 p(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            Input::FeedMouseMove(p);
            if ((event.motion.state & SDL_BUTTON_LMASK) != 0) {
                // Pointer id -1 stands for the mouse, clear of finger ids, which start at 0. Moves
                // are sent only while the left button is held, so they fall between a Down and an
                // Up.
                Input::FeedPointer({PointerAction::Kind::Move, -1, p});
            }
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID) {
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            Vector2 p(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            Input::FeedMouseMove(p);
            if (event.button.button == SDL_BUTTON_LEFT) {
                Input::FeedKey(KeyCode::Mouse0, down);
                Input::FeedPointer({down ? PointerAction::Kind::Down : PointerAction::Kind::Up, -1, p});
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                Input::FeedKey(KeyCode::Mouse1, down);
            } else if (event.button.button == SDL_BUTTON_MIDDLE) {
                Input::FeedKey(KeyCode::Mouse2, down);
            }
        }
        break;
    case SDL_MOUSEWHEEL: {
        float notches = event.wheel.preciseY;
        // A flipped direction means SDL reports the opposite sign, so negating it gives one
        // convention for all devices.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            notches = -notches;
        }
        Input::FeedScroll(notches);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger coordinates arrive as fractions of the window: x = 0.5 in a window 1280 wide
        // becomes 640, the same scale as mouse positions.
        Vector2 p(event.tfinger.x * static_cast<float>(windowWidth),
                  event.tfinger.y * static_cast<float>(windowHeight));
        auto it = fingers_.find(event.tfinger.fingerId);
        if (event.type == SDL_FINGERDOWN && it == fingers_.end()) {
            // Smallest free pointer id, so two-thumb play keeps ids 0 and 1.
            int id = 0;
            // If fingers hold ids 0 and 1 and the first lifts, the next touch gets 0 again.
            while (std::any_of(fingers_.begin(), fingers_.end(),
                               [&](const auto& f) { return f.second == id; })) {
                ++id;
            }
            it = fingers_.emplace(event.tfinger.fingerId, id).first;
        }
        // A move or release from a finger whose press was not recorded has no pointer id and is
        // ignored.
        if (it == fingers_.end()) {
            break;
        }
        PointerAction::Kind kind = event.type == SDL_FINGERDOWN ? PointerAction::Kind::Down
                                   : event.type == SDL_FINGERUP ? PointerAction::Kind::Up
                                                                : PointerAction::Kind::Move;
        Input::FeedPointer({kind, it->second, p});
        if (event.type == SDL_FINGERUP) {
            // Erased only after the Up has been fed, since that call reads the id from this entry.
            fingers_.erase(it);
        }
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // For this event which is a device index, whereas in the removal event it is an instance
        // id. A pad that is already open keeps its place.
        if (pad_ == nullptr && SDL_IsGameController(event.cdevice.which) == SDL_TRUE) {
            pad_ = SDL_GameControllerOpen(event.cdevice.which);
            if (pad_ != nullptr) {
                padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
            }
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ != nullptr && event.cdevice.which == padId_) {
            SDL_GameControllerClose(pad_);
            pad_ = nullptr;
            padId_ = -1;
            // No further events come from a removed pad, so without this reset its last deflection
            // would stay in force. Clearing pad_ lets the next added controller take over.
            stickX_ = stickY_ = 0.0f;
            std::fill(std::begin(dpad_), std::end(dpad_), false);
            FeedStick();
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (pad_ != nullptr && event.caxis.which == padId_) {
            // SDL's axis runs from -32768 to 32767, so full negative falls just below -1 and is
            // clamped.
            float v = std::max(-1.0f, static_cast<float>(event.caxis.value) / 32767.0f);
            // Thumbsticks rest a little off centre; a small dead zone keeps the car straight.
            if (std::fabs(v) < 0.12f) {
                v = 0.0f;
            }
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                stickX_ = v;
                FeedStick();
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                stickY_ = -v; // SDL's y grows downwards; the axis is positive up
                FeedStick();
            }
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (pad_ != nullptr && event.cbutton.which == padId_) {
            bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            switch (event.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                dpad_[0] = down;
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                dpad_[1] = down;
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                dpad_[2] = down;
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_UP:
                dpad_[3] = down;
                break;
            case SDL_CONTROLLER_BUTTON_A:
                Input::FeedKey(KeyCode::Space, down);
                break;
            case SDL_CONTROLLER_BUTTON_START:
                Input::FeedKey(KeyCode::Escape, down);
                break;
            default:
                break;
            }
            // Runs after any button of this pad; for buttons other than the d-pad it feeds the
            // same values again.
            FeedStick();
        }
        break;
    default:
        break;
    }
}

} // namespace NorvikEngine::Host::Gl
