// Scripted input timeline.
#include "host/app/ScriptedInput.h"

#include "host/components/UI.h"
#include "host/core/Application.h"
#include "host/core/ContentLimits.h"
#include "host/core/JsonConvert.h"
#include "host/core/Resources.h"
#include "host/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace NorvikEngine::Host {

namespace {
// Parse passes only the field name as `where`, because its own handler puts the source and step in
// front. Refusing KeyCode::None here means the timeline never holds a key that stands for nothing.
KeyCode Key(const std::string& name, const std::string& where) {
    KeyCode k = KeyCodeFromName(name);
    if (k == KeyCode::None)
        throw std::runtime_error(where + ": unknown key '" + name + "'");
    return k;
}
} // namespace

ScriptedInput ScriptedInput::Parse(const nlohmann::json& j, const std::string& source) {
    ScriptedInput s;
    s._source = source;
    if (!j.is_object() || !j.contains("steps") || !j["steps"].is_array())
        throw std::runtime_error(source + ": expected {\"steps\": [...]}");
    const auto& steps = j["steps"];
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& st = steps[i];
        std::string where = source + ": step " + std::to_string(i);
        // Everything thrown while reading a step, including by the FromJson conversions, is caught
        // below and thrown again with the step's place in the file, as in "demo.json: step 2:
        // frame: must be 1 or more".
        try {
            if (!st.is_object())
                throw std::runtime_error("expected an object");
            Step step;
            // Walking the fields that are present, rather than asking for known ones, is what lets
            // a misspelt field be rejected at the end of the chain. Fields left out keep the
            // defaults of Step, so a step without "frame" runs on frame 1.
            for (auto it = st.begin(); it != st.end(); ++it) {
                const std::string& k = it.key();
                const auto& v = it.value();
                if (k == "frame") {
                    step.frame = FromJson<std::int64_t>(v);
                    if (step.frame < 1)
                        throw std::runtime_error("frame: must be 1 or more");
                } else if (k == "axes") {
                    if (!v.is_object())
                        throw std::runtime_error("axes: expected an object");
                    // A null value is kept as an empty optional, which Feed turns into clearing
                    // the override; a number, 0 included, becomes an override.
                    for (auto a = v.begin(); a != v.end(); ++a)
                        step.axes.emplace_back(a.key(), a.value().is_null() ? std::optional<float>()
                                                                            : FromJson<float>(a.value()));
                } else if (k == "keys") {
                    if (!v.is_object())
                        throw std::runtime_error("keys: expected an object of key: true/false");
                    for (auto a = v.begin(); a != v.end(); ++a)
                        step.keys.emplace_back(Key(a.key(), "keys"), FromJson<bool>(a.value()));
                } else if (k == "press") {
                    for (auto& name : FromJson<std::vector<std::string>>(v))
                        step.press.push_back(Key(name, "press"));
                } else if (k == "steerTo") {
                    // Null sets the outer optional and leaves the inner one empty, which Feed
                    // reads as "stop steering". A step without the field leaves the outer one
                    // empty too, and the current aim goes on.
                    step.steerTo = v.is_null() ? std::optional<Vector2>() : FromJson<Vector2>(v);
                } else if (k == "scroll") {
                    step.scroll = FromJson<float>(v);
                } else if (k == "pointer") {
                    if (!v.is_array())
                        throw std::runtime_error("pointer: expected an array");
                    for (const auto& p : v) {
                        Pointer ptr;
                        if (!p.is_object() || !p.contains("action"))
                            throw std::runtime_error("pointer: each action needs \"action\"");
                        std::string action = FromJson<std::string>(p["action"]);
                        if (action == "down")
                            ptr.kind = PointerAction::Kind::Down;
                        else if (action == "move")
                            ptr.kind = PointerAction::Kind::Move;
                        else if (action == "up")
                            ptr.kind = PointerAction::Kind::Up;
                        else
                            throw std::runtime_error("pointer: action must be down, move or up");
                        if (p.contains("id"))
                            ptr.id = FromJson<int>(p["id"]);
                        if (p.contains("position"))
                            ptr.position = FromJson<Vector2>(p["position"]);
                        if (p.contains("target"))
                            ptr.target = FromJson<std::string>(p["target"]);
                        // Feed looks up the target whenever the position is missing, so one of the
                        // two must be there. If both are given the position wins and the target is
                        // never looked up.
                        if (!ptr.position && ptr.target.empty())
                            throw std::runtime_error("pointer: give a position or a target");
                        step.pointer.push_back(ptr);
                    }
                } else {
                    throw std::runtime_error("unknown field '" + k + "'");
                }
            }
            s._steps.push_back(std::move(step));
        } catch (const std::exception& e) {
            throw std::runtime_error(where + ": " + e.what());
        }
    }
    // Feed walks the steps once from front to back, so they must be in frame order. The stable
    // sort keeps steps of the same frame in file order, so the later one in the file is also fed
    // later.
    std::stable_sort(s._steps.begin(), s._steps.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
    return s;
}

ScriptedInput ScriptedInput::Load(const std::string& path) {
    auto bytes = ReadFileBytes(path);
    auto j = ContentLimits::ParseJson(bytes.begin(), bytes.end(), false);
    // A syntax error shows up as a discarded value, which is turned into an error here so that it
    // names the path.
    if (j.is_discarded())
        throw std::runtime_error(path + ": not valid JSON");
    return Parse(j, path);
}

namespace {
/// The shortest turn from heading `from` to heading `to`, radians in (-pi, pi].
float SignedRadians(float from, float to) {
    // DeltaAngle works in degrees, hence the conversions. Going from 3.0 to -3.0 gives about 0.28,
    // the short way across pi, where a plain subtraction would give -6.0.
    return Mathf::DeltaAngle(from * Mathf::Rad2Deg, to * Mathf::Rad2Deg) * Mathf::Deg2Rad;
}

// The part before the first slash names the root node and the rest is a path below it:
// "Canvas/Throttle" finds "Canvas", then "Throttle" under it. Without a slash the root itself must
// be the widget. The centre is worked out for the screen size at the time of the call, which is
// why targets are resolved in Feed and not in Parse.
Vector2 TargetCentre(const std::string& path, const std::string& where) {
    auto slash = path.find('/');
    Node* root = SceneManager::FindNode(path.substr(0, slash), true);
    Node* n = root && slash != std::string::npos ? root->Find(path.substr(slash + 1)) : root;
    UIElement* e = n ? n->GetComponent<UIElement>() : nullptr;
    if (!e)
        throw std::runtime_error(where + ": pointer target '" + path +
                                 "' is not a widget of the loaded scene");
    return e->RectOf(Screen::width(), Screen::height()).center();
}
} // namespace

// Works in three stages: release the keys pressed by the previous call, play the steps that have
// come due, then steer. Frames must not go backwards, since `_next` only moves forward and each
// step is played once.
void ScriptedInput::Feed(std::int64_t frame) {
    // The releases come before the steps, so a key that is pressed again on this frame ends up
    // down and not up.
    for (KeyCode k : _release)
        Input::FeedKey(k, false);
    _release.clear();
    // Comparing with <= plays steps whose frame was skipped: if Feed goes from 9 to 12, the steps
    // of 10, 11 and 12 are all played now, in order.
    while (_next < _steps.size() && _steps[_next].frame <= frame) {
        const Step& s = _steps[_next++];
        std::string where = _source + ": frame " + std::to_string(s.frame);
        for (auto& [name, value] : s.axes) {
            if (value)
                Input::FeedAxisOverride(name, *value);
            else
                Input::ClearAxisOverride(name);
        }
        for (auto& [key, down] : s.keys)
            Input::FeedKey(key, down);
        for (KeyCode k : s.press) {
            Input::FeedKey(k, true);
            // Remembered so that the next call lets the key go, whatever frame number that call
            // has.
            _release.push_back(k);
        }
        if (s.scroll != 0.0f)
            Input::FeedScroll(s.scroll);
        for (const Pointer& p : s.pointer) {
            PointerAction a;
            a.kind = p.kind;
            a.pointerId = p.id;
            a.position = p.position ? *p.position : TargetCentre(p.target, where);
            Input::FeedPointer(a);
        }
        // The outer optional says whether this step mentions steering at all; the inner one,
        // copied to `_steerTo`, says whether there is an aim.
        if (s.steerTo) {
            _steerTo = *s.steerTo;
            if (!_steerTo) {
                Input::ClearAxisOverride("Horizontal");
                // Forgotten so that a later aim does not measure its first swing against a heading
                // from before the stop.
                _lastHeading.reset();
            }
        }
    }
    // Runs on each call while there is an aim, not just on frames with a step, because the car
    // moves between steps. It comes after the steps, so the steering replaces a "Horizontal" value
    // that a step has just fed.
    if (_steerTo) {
        const std::optional<DrivenPose> pose = drivenPose ? drivenPose() : std::nullopt;
        float steering = 0.0f;
        if (pose) {
            const float heading = HeadingOf(*pose);
            float swing = _lastHeading ? SignedRadians(*_lastHeading, heading) : 0.0f;
            // Without this, a reset that turns the car by 1.57 rad would add a correction of 1.57
            // * 20 = 31.4 and throw the steering to full lock for a frame.
            if (std::fabs(swing) > kLargestSwing)
                swing = 0.0f; // the car was put somewhere (a reset), it did not turn
            steering = SteeringToward(*pose, *_steerTo, swing);
            _lastHeading = heading;
        } else {
            // With no car there is no heading to compare with, so the first frame of the next car
            // starts with a swing of 0. The override stays in place at 0 meanwhile, and the keys
            // do not take over.
            _lastHeading.reset();
        }
        Input::FeedAxisOverride("Horizontal", steering);
    }
}

float ScriptedInput::HeadingOf(const DrivenPose& pose) {
    // x comes first, unlike in the usual atan2(y, x), so that the angle is measured from +z: a
    // nose along +x gives pi/2. The vertical part is ignored, and the length of `forward` does not
    // matter.
    return std::atan2(pose.forward.x, pose.forward.z);
}

float ScriptedInput::SteeringToward(const DrivenPose& pose, Vector2 target, float headingSwing) {
    // The aim is a ground point whose y holds world z. The bearing uses the same argument order as
    // HeadingOf, so the two angles can be compared.
    const float bearing = std::atan2(target.x - pose.position.x, target.y - pose.position.z);
    const float error = SignedRadians(HeadingOf(pose), bearing);
    // The first term turns towards the aim and the second damps the turn under way. From the
    // origin, facing +z and aiming at (10, 10), the error is 0.785, so the steering is 0.785; if
    // the heading swung 0.02 since the last frame it drops to 0.785 - 0.4 = 0.385.
    return std::clamp(error * kSteerPerRadian - headingSwing * kSteerPerRadianPerFrame, -1.0f, 1.0f);
}

} // namespace NorvikEngine::Host
