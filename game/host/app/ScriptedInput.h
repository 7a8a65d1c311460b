// A scripted input source for tests and demos: a JSON timeline of axis values, keys and pointer
// actions by frame number (frame 1 is the first frame of the run).
//   {"steps": [
//     {"frame": 10, "axes": {"Vertical": 1.0, "Horizontal": null},   // null: back to the keys
//      "keys": {"UpArrow": true}, "press": ["R"],                      // press: down for one frame
//      "scroll": 2,
//      "pointer": [{"action": "down" | "move" | "up", "id": 0,         // id -1: the mouse
//                   "position": [x, y] | "target": "Canvas/Throttle"}]},  // target: widget centre
//     {"frame": 90, "steerTo": [40, -60]}]}  // from here on steers the car towards world (x, z);
//                                             // null stops (the axis goes back to the keys)
#pragma once

#include "host/devices/Input.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace NorvikEngine::Host {

class ScriptedInput {
public:
    struct Pointer {
        PointerAction::Kind kind = PointerAction::Kind::Down;
        int id = 0;
        std::optional<Vector2> position;
        std::string target; ///< widget node path, resolved when fed
    };
    struct Step {
        std::int64_t frame = 1;
        std::vector<std::pair<std::string, std::optional<float>>> axes;
        std::vector<std::pair<KeyCode, bool>> keys;
        std::vector<KeyCode> press;
        float scroll = 0.0f;
        std::vector<Pointer> pointer;
        /// Steering aim: unset leaves it as it is, a null value stops it.
        std::optional<std::optional<Vector2>> steerTo;
    };
    /// The driven car as the game sees it: its position and the direction of its nose, world.
    struct DrivenPose {
        Vector3 position;
        Vector3 forward;
    };
    /// How far the steering turns per radian between the nose and the bearing of the aim point:
    /// half a radian off (about 29 degrees) is half lock.
    static constexpr float kSteerPerRadian = 1.0f;
    /// How far it turns back per radian the heading swung since the last frame: the steering lags
    /// the input, and without this the car weaves across the line it is sent along.
    static constexpr float kSteerPerRadianPerFrame = 20.0f;
    /// More heading change in one frame than a car turns (0.5 rad, about 30 degrees): a reset.
    static constexpr float kLargestSwing = 0.5f;

    /// Where the driven car is; the game sets it. Empty, or nullopt while no car is driven: the
    /// aim holds the steering straight.
    static inline std::function<std::optional<DrivenPose>()> drivenPose;
    /// The "Horizontal" axis that turns a car at `pose` towards the world point (x, z) =
    /// (`target`.x, `target`.y), [-1, 1]; `headingSwing` is the change of the car's heading since
    /// the last frame, radians, growing as a right turn does.
    static float SteeringToward(const DrivenPose& pose, Vector2 target, float headingSwing = 0.0f);
    /// The car's heading about world up, radians: 0 along +z, growing towards +x.
    static float HeadingOf(const DrivenPose& pose);

    /// Parses a script; std::runtime_error naming `source` and the step on any problem.
    static ScriptedInput Parse(const nlohmann::json& j, const std::string& source);
    static ScriptedInput Load(const std::string& path);

    /// Feeds the input of `frame` (call before the frame begins). A pointer target that names no
    /// widget is an error (std::runtime_error) — a script that misses its button is a broken test.
    void Feed(std::int64_t frame);
    std::int64_t lastFrame() const { return _steps.empty() ? 0 : _steps.back().frame; }

private:
    std::string _source;
    std::vector<Step> _steps; ///< sorted by frame
    std::size_t _next = 0;
    std::vector<KeyCode> _release;     ///< pressed last frame, released now
    std::optional<Vector2> _steerTo;   ///< world (x, z) the steering aims at
    std::optional<float> _lastHeading; ///< the car's heading when last steered, radians
};

} // namespace NorvikEngine::Host
