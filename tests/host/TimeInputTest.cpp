/*
 * Checks the clock, the input state, scripted input and pointer events frame by frame. Tests feed
 * raw events or script steps first and then call Frame, after which axes, key states and widget
 * callbacks show the effect; feeding after the frame would shift each result by one. Scripts take
 * the same route: JSON is parsed into steps, Feed applies those due at a frame number, and Frame
 * lets them act. Steering also reads the car's pose through a static hook that outlives a single
 * test.
 */
#include "HostTestSupport.h"

#include "host/app/ScriptedInput.h"
#include "host/components/UI.h"
#include "host/devices/Input.h"

#include <algorithm>
#include <fstream>
#include <optional>

using namespace NorvikEngine::Host;
using namespace NorvikEngine::Host::Testing;
using ::testing::HasSubstr;

namespace {

class TimeInputTest : public HostTest {};

TEST_F(TimeInputTest, DelayedCallsRunOnScaledOrUnscaledTime) {
    SceneManager::CreateEmptyScene();
    std::vector<std::string> fired;
    Time::SetTimeScale(0.5f);
    Time::CallDelayed([&] { fired.push_back("scaled"); }, 1.0f);
    Time::CallDelayed([&] { fired.push_back("unscaled"); }, 1.0f, true);
    for (int i = 0; i < 9; ++i)
        Frame(0.1f); // 0.9 s real, 0.45 s scaled
    EXPECT_TRUE(fired.empty());
    // The tenth frame brings real time to 1.0 s but scaled time only to 0.5 s, so just the
    // unscaled call is due.
    Frame(0.1f);
    EXPECT_EQ(fired, std::vector<std::string>{"unscaled"});
    for (int i = 0; i < 9; ++i)
        Frame(0.1f); // 1.9 s real, 0.95 s scaled
    EXPECT_EQ(fired.size(), 1u);
    // Twenty frames of 0.1 s at half speed make 1.0 s of scaled time.
    Frame(0.1f);
    EXPECT_EQ(fired.back(), "scaled");
    EXPECT_NEAR(Time::time(), 1.0f, 1e-5f);
    EXPECT_NEAR(Time::unscaledTime(), 2.0f, 1e-5f);
    EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-6f);
    EXPECT_EQ(Time::frameCount(), 20);
}

TEST_F(TimeInputTest, DelayedCallOfADestroyedOwnerIsDropped) {
    Scene& s = SceneManager::CreateEmptyScene();
    auto* r = s.CreateNode("N")->AddComponent<Recorder>();
    bool fired = false;
    r->Invoke([&] { fired = true; }, 0.2f);
    // The node goes while its call is still pending, and the 0.4 s that follow run well past the
    // 0.2 s delay.
    SceneManager::Destroy(&r->node());
    for (int i = 0; i < 4; ++i)
        Frame(0.1f);
    EXPECT_FALSE(fired);
}

TEST_F(TimeInputTest, KeyAxesRiseFallAndSnapThroughZeroOnReversal) {
    SceneManager::CreateEmptyScene();
    Input::FeedKey(KeyCode::RightArrow, true);
    Frame(0.1f);
    // The axis rises at 3 per second, so 0.1 s gives 0.3, while the raw value jumps straight to
    // the target.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-6f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f); // clamped at the target
    Input::FeedKey(KeyCode::RightArrow, false);
    Input::FeedKey(KeyCode::A, true); // reversal: from 1 straight to 0, then towards −1
    Frame(0.1f);
    // Without the snap through zero the axis would still be at 1 − 0.3 = 0.7.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-6f);
    Input::FeedKey(KeyCode::A, false);
    Frame(0.05f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.15f, 1e-6f); // falls back at 3/s
    Input::FeedGamepad(0.0f, -0.4f);
    Frame(0.1f);
    // A ramped axis would only have reached −0.3 after this frame.
    EXPECT_NEAR(Input::GetAxis("Vertical"), -0.4f, 1e-6f); // the stick is used as it stands
    Input::FeedScroll(2.0f);
    Frame();
    // Each wheel unit counts as 0.1. The scroll belongs to one frame, so it is gone in the next.
    EXPECT_NEAR(Input::GetAxis("Mouse ScrollWheel"), 0.2f, 1e-6f);
    Frame();
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(TimeInputTest, ScriptedInputDrivesKeysAxesAndWidgetsByFrame) {
    Scene& s = SceneManager::CreateEmptyScene();
    Node* canvas = s.CreateNode("Canvas");
    canvas->AddComponent<Canvas>();
    auto* button = canvas->CreateChild("Play")->AddComponent<Button>();
    int clicks = 0, downs = 0;
    button->onClick.AddListener([&] { ++clicks; });
    button->onDown.AddListener([&] { ++downs; });

    // Steps are sparse: an axis keeps its scripted value through the frames between until a null
    // releases it.
    auto script = ScriptedInput::Parse(nlohmann::json::parse(R"({"steps": [
        {"frame": 1, "axes": {"Vertical": 0.7}, "press": ["R"]},
        {"frame": 3, "pointer": [{"action": "down", "target": "Canvas/Play"}]},
        {"frame": 4, "pointer": [{"action": "up", "target": "Canvas/Play"}], "axes": {"Vertical": null}}
    ]})"),
                                       "script");
    std::vector<bool> rDown;
    for (std::int64_t f = 1; f <= 4; ++f) {
        // Fed before the frame it is meant for, so that frame already sees the input.
        script.Feed(f);
        Frame();
        rDown.push_back(Input::GetKeyDown(KeyCode::R));
        if (f == 3) {
            EXPECT_EQ(downs, 1);
            EXPECT_TRUE(button->isHeld());
            // A press alone is not a click; that waits for the release in frame 4.
            EXPECT_EQ(clicks, 0);
        }
        if (f <= 3) {
            // Exact from the first frame on, so a scripted axis skips the ramp that keys go
            // through.
            EXPECT_EQ(Input::GetAxis("Vertical"), 0.7f);
        }
    }
    EXPECT_EQ(rDown, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);

    // Scripts with mistakes say where.
    EXPECT_THROW(
        {
            try {
                // The inner handler checks the message and throws again, so that the outer macro
                // still sees the exception.
                ScriptedInput::Parse(
                    nlohmann::json::parse(R"({"steps": [{"frame": 1}, {"frame": 2, "keys": {"Rr": true}}]})"),
                    "s.json");
            } catch (const std::runtime_error& e) {
                // Steps are numbered from 0: the mistake is in the second one.
                EXPECT_THAT(e.what(), HasSubstr("s.json: step 1: keys: unknown key 'Rr'"));
                throw;
            }
        },
        std::runtime_error);
    auto missing = ScriptedInput::Parse(
        nlohmann::json::parse(
            R"({"steps": [{"frame": 1, "pointer": [{"action": "down", "target": "Canvas/Nope"}]}]})"),
        "s.json");
    // Parsing accepted this script; a target is looked up only when its step is fed, so a wrong
    // path shows up here.
    EXPECT_THROW(missing.Feed(1), std::runtime_error);
}

TEST_F(TimeInputTest, SteeringTowardAPointTurnsTheShortWayAndClamps) {
    using Pose = ScriptedInput::DrivenPose;
    // Angles are measured from +z towards +x, and positive means right. In the seam case the nose
    // points at about −3.042 and the target lies at about +3.042; the plain difference of 6.084
    // becomes −0.199 once a full turn is taken off.
    const struct {
        const char* what;
        Pose pose;
        // World x and z; height plays no part.
        Vector2 target;
        float error; ///< from the nose to the point's bearing, radians
    } cases[] = {
        {"straight ahead", {{0, 0, 0}, {0, 0, 1}}, {0, 50}, 0.0f},
        {"ahead on the right", {{0, 0, 0}, {0, 0, 1}}, {10, 10}, 0.25f * Mathf::PI},
        {"ahead on the left", {{0, 0, 0}, {0, 0, 1}}, {-10, 10}, -0.25f * Mathf::PI},
        {"behind on the right", {{0, 0, 0}, {0, 0, 1}}, {10, -10}, 0.75f * Mathf::PI},
        {"heading +x, the point at -z is to its right", {{5, 2, 5}, {1, 0, 0}}, {5, -100}, 0.5f * Mathf::PI},
        {"across the +-180 seam the short way", {{0, 0, 0}, {-0.1f, 0, -1}}, {1, -10}, -0.1993f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ScriptedInput::SteeringToward(c.pose, c.target),
                    std::clamp(c.error * ScriptedInput::kSteerPerRadian, -1.0f, 1.0f), 0.002f)
            << c.what;
    // A heading swinging towards the point already turns the wheel back.
    const Pose right{{0, 0, 0}, {0, 0, 1}};
    // The third argument is how far the heading has just turned to the right, and it takes some
    // steering off. The strict comparison would fail if both results sat at the clamp.
    EXPECT_LT(ScriptedInput::SteeringToward(right, {10, 10}, 0.01f),
              ScriptedInput::SteeringToward(right, {10, 10}));
}

TEST_F(TimeInputTest, SteerToDrivesTheHorizontalAxisUntilStopped) {
    SceneManager::CreateEmptyScene();
    std::optional<ScriptedInput::DrivenPose> pose;
    // The hook reads the local pose by reference, so assigning to pose is enough to move the car
    // for the next Feed.
    ScriptedInput::drivenPose = [&] { return pose; };
    auto script = ScriptedInput::Parse(nlohmann::json::parse(R"({"steps": [
        {"frame": 1, "steerTo": [10, 10]},
        {"frame": 4, "steerTo": null}
    ]})"),
                                       "script");
    script.Feed(1); // no car yet: held straight
    Frame();
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    pose = ScriptedInput::DrivenPose{{0, 0, 0}, {0, 0, 1}};
    script.Feed(2);
    Frame();
    const float first = Input::GetAxis("Horizontal");
    // The point lies 45° to the right of the nose, hence a clearly positive axis.
    EXPECT_GT(first, 0.5f);
    pose->forward = {0.01f, 0, 1}; // the car turned a little towards the point
    script.Feed(3);
    Frame();
    // The remaining angle shrank and the nose is swinging towards the point; both reduce the
    // steering without reversing it.
    EXPECT_LT(Input::GetAxis("Horizontal"), first);
    EXPECT_GT(Input::GetAxis("Horizontal"), 0.0f);
    pose->forward = {1, 0, 1}; // put down facing the point (a reset): no swing to steer against
    // Frame 3 is fed again because frame 4 would already end the steering.
    script.Feed(3);
    Frame();
    // The nose now points straight at the target. Had the 45° jump counted as a swing, the axis
    // would be pushed to the left.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.0f, 1e-5f);
    script.Feed(4);
    Frame();
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f); // back to the keys, none held
    // The hook refers to a local of this test, so it must be cleared before the function returns.
    ScriptedInput::drivenPose = nullptr;

    // A bare number is neither a point nor the null that stops steering, and it is refused while
    // parsing.
    EXPECT_THROW(
        ScriptedInput::Parse(nlohmann::json::parse(R"({"steps": [{"frame": 1, "steerTo": 3}]})"), "s"),
        std::runtime_error);
}

TEST_F(TimeInputTest, PointerGoesToTheTopmostWidgetAndDragsAfterTheThreshold) {
    Scene& s = SceneManager::CreateEmptyScene();
    Node* canvas = s.CreateNode("Canvas");
    canvas->AddComponent<Canvas>();
    auto* below = canvas->CreateChild("Below")->AddComponent<Button>();
    auto* above = canvas->CreateChild("Above")->AddComponent<Button>(); // later sibling draws on top
    int belowClicks = 0, aboveClicks = 0;
    below->onClick.AddListener([&] { ++belowClicks; });
    above->onClick.AddListener([&] { ++aboveClicks; });
    // The middle of a 1280×720 screen, where both widgets lie on top of each other.
    Vector2 centre{640, 360};
    EXPECT_EQ(EventSystem::Raycast(centre, 1280, 720), above);
    Input::FeedPointer({PointerAction::Kind::Down, 0, centre});
    Frame();
    Input::FeedPointer({PointerAction::Kind::Up, 0, centre});
    Frame();
    EXPECT_EQ(aboveClicks, 1);
    EXPECT_EQ(belowClicks, 0);
    // Released off the widget: no click.
    Input::FeedPointer({PointerAction::Kind::Down, 0, centre});
    // Both events are queued for one frame and handled in order, so the release is judged by where
    // it happens, not where the press began.
    Input::FeedPointer({PointerAction::Kind::Up, 0, {10, 10}});
    Frame();
    EXPECT_EQ(aboveClicks, 1);

    // Anchors scale with the canvas: a 100×100 centred widget on a 640×360 screen is 50×50.
    Rect r = above->RectOf(640, 360);
    EXPECT_FLOAT_EQ(r.width, 50.0f);
    // The screen's middle, 320, less half the width of 50.
    EXPECT_FLOAT_EQ(r.x, 295.0f);
}

} // namespace

// Files the fuzzer found or that sit at the parser's limits: each is refused with a message
// naming the file, none escapes as another kind of exception.
TEST_F(TimeInputTest, ScriptFilesThatAreNotScriptsAreRefusedNamingTheFile) {
    // Nesting this deep must end in an ordinary refusal and not exhaust the stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "[";
    // The first two hold numbers beyond the range of a double, one bare and one inside an
    // otherwise well-formed script.
    for (const std::string& text :
         {std::string("850e322"), std::string(R"({"steps": [{"frame": 1e400}]})"), deep}) {
        // Cut short so that a failure does not print all 100000 brackets.
        SCOPED_TRACE(text.substr(0, 40));
        const auto file = data / "script.json";
        std::ofstream(file, std::ios::trunc) << text;
        try {
            ScriptedInput::Load(file.string());
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            // The JSON library's own exceptions do not derive from std::runtime_error, so one
            // passing through Load unconverted would miss this handler and fail the test.
            EXPECT_THAT(e.what(), ::testing::HasSubstr(file.string() + ": not valid JSON"));
        }
    }
}
