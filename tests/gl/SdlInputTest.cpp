// SDL events into the host's input layer: keys, the mouse as pointer −1, touches as pointers with
// the smallest free id at window-pixel positions, and a (virtual) gamepad's stick and d-pad.
#include "host/gl/SdlInput.h"
#include "host/devices/Input.h"

#include <gtest/gtest.h>

#include <vector>

namespace NorvikEngine::Host::Gl {
namespace {

// Feeds hand-built SDL events, and in the gamepad test events polled from SDL itself, through an
// SdlInput and reads the outcome back from the static Input state. Each HandleEvent call also
// passes the window size, 800 by 480 here, because touches arrive as fractions of it.
// Input::BeginFrame follows each batch of events, and keys, axes and pointer actions are checked
// only after it. Input is shared by the whole process, so the fixture resets it before and after
// each test.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL counts initialisations per subsystem, so the matching quit in TearDown releases only
        // this fixture's share and leaves other SDL users in the process running.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        Input::Reset();
    }
    void TearDown() override {
        Input::Reset();
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    }
    static SDL_Event Key(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        return e;
    }
    // The id is SDL's own finger number. The tests use values such as 901 so that a pointer id
    // copied straight from it would be noticed.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
};

TEST_F(SdlInputTest, KeysAndMouseReachTheInputLayer) {
    SdlInput input;
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_d), 800, 480);
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_UP), 800, 480);
    SDL_Event repeat = Key(SDL_KEYDOWN, SDLK_r);
    repeat.key.repeat = 1; // auto-repeat is not a new press
    input.HandleEvent(repeat, 800, 480);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 120;
    click.button.y = 45;
    input.HandleEvent(click, 800, 480);
    Input::BeginFrame(1.0f / 60.0f);

    EXPECT_TRUE(Input::GetKeyDown(KeyCode::D));
    EXPECT_TRUE(Input::GetKey(KeyCode::UpArrow));
    EXPECT_FALSE(Input::GetKey(KeyCode::R));
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse0));
    // D alone gives Horizontal 1 and the up arrow alone gives Vertical 1, so letter and arrow keys
    // both feed the axes.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    ASSERT_EQ(Input::pointerActions().size(), 1u);
    EXPECT_EQ(Input::pointerActions()[0].pointerId, -1);
    EXPECT_EQ(Input::pointerActions()[0].kind, PointerAction::Kind::Down);
    // Mouse coordinates are already window pixels, so unlike touches they come through unscaled.
    EXPECT_EQ(Input::pointerActions()[0].position, Vector2(120, 45));

    // The release goes into a second frame, because GetKeyUp reports the change belonging to the
    // current frame.
    input.HandleEvent(Key(SDL_KEYUP, SDLK_d), 800, 480);
    Input::BeginFrame(1.0f / 60.0f);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::D));
    EXPECT_EQ(SdlInput::TranslateKey(SDLK_F12), KeyCode::F12);
    EXPECT_EQ(SdlInput::TranslateKey(SDLK_7), KeyCode::Alpha7);
    EXPECT_EQ(SdlInput::TranslateKey(SDLK_KP_ENTER), KeyCode::Return);
    // A key without a counterpart translates to None.
    EXPECT_EQ(SdlInput::TranslateKey(SDLK_CAPSLOCK), KeyCode::None);
}

// Two thumbs get pointers 0 and 1; a finger lifted frees its id for the next touch. Positions are
// window pixels (SDL gives 0..1).
TEST_F(SdlInputTest, TouchesBecomePointersWithSmallestFreeIds) {
    SdlInput input;
    input.HandleEvent(Finger(SDL_FINGERDOWN, 901, 0.25f, 0.5f), 800, 480);
    input.HandleEvent(Finger(SDL_FINGERDOWN, 902, 0.75f, 0.5f), 800, 480);
    input.HandleEvent(Finger(SDL_FINGERMOTION, 902, 0.8f, 0.5f), 800, 480);
    // The lift is still reported under pointer 0; only afterwards is 0 free, so finger 903 takes
    // it within the same frame while 902 keeps 1.
    input.HandleEvent(Finger(SDL_FINGERUP, 901, 0.25f, 0.5f), 800, 480);
    input.HandleEvent(Finger(SDL_FINGERDOWN, 903, 0.1f, 0.1f), 800, 480);
    input.HandleEvent(Finger(SDL_FINGERUP, 777, 0.1f, 0.1f), 800, 480); // never went down: ignored
    Input::BeginFrame(1.0f / 60.0f);

    struct Expected {
        PointerAction::Kind kind;
        int id;
        Vector2 position;
    };
    // Worked positions: 0.25 × 800 = 200 and 0.5 × 480 = 240; the move to 0.8 gives 640; the last
    // touch gives 80 and 48.
    const std::vector<Expected> expected = {
        {PointerAction::Kind::Down, 0, {200, 240}}, {PointerAction::Kind::Down, 1, {600, 240}},
        {PointerAction::Kind::Move, 1, {640, 240}}, {PointerAction::Kind::Up, 0, {200, 240}},
        {PointerAction::Kind::Down, 0, {80, 48}},
    };
    const auto& actions = Input::pointerActions();
    // Six events give five actions, since the unmatched lift adds none. The size must hold before
    // the loop indexes both lists.
    ASSERT_EQ(actions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i].kind, expected[i].kind);
        EXPECT_EQ(actions[i].pointerId, expected[i].id);
        EXPECT_NEAR(actions[i].position.x, expected[i].position.x, 1e-3f);
        EXPECT_NEAR(actions[i].position.y, expected[i].position.y, 1e-3f);
    }
}

// A virtual gamepad: the left stick drives the axes (y up), inside the dead zone it reads 0, and
// the d-pad counts as a full deflection.
TEST_F(SdlInputTest, GamepadStickAndDpadDriveTheAxes) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);
    {
        // The inner scope destroys the SdlInput before the virtual joystick is closed and
        // detached.
        SdlInput input;
        // Setting a virtual axis or button only stores a value. The updates turn it into SDL
        // events, the loop hands those to the input layer, and BeginFrame comes last so the checks
        // see them.
        auto pump = [&] {
            SDL_JoystickUpdate();
            SDL_GameControllerUpdate();
            SDL_Event e;
            while (SDL_PollEvent(&e) != 0) {
                input.HandleEvent(e, 800, 480);
            }
            Input::BeginFrame(1.0f / 60.0f);
        };
        // -16384 / 32768 is -0.5. SDL's stick y grows downwards, so -32768 must come out as +1.
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -16384);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed forward
        pump();
        EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), -0.5f, 0.01f);
        EXPECT_NEAR(Input::GetAxisRaw("Vertical"), 1.0f, 0.01f);

        // 2000 / 32768 is about 0.06, which must read as exactly 0.
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 2000); // inside the dead zone
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
        pump();
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
        EXPECT_NEAR(Input::GetAxisRaw("Vertical"), 1.0f, 0.01f) << "the stick is further out than the d-pad";
        // With the stick centred, the d-pad button still held from the previous step decides the
        // axis alone.
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
        pump();
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
    }
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
}

} // namespace
} // namespace NorvikEngine::Host::Gl
