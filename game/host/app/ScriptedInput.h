// A scripted input source for tests and demos: a JSON timeline of axis values, keys and pointer
// actions by frame number (frame 1 is the first frame of the run).
//   {"steps": [
//     {"frame": 10, "axes": {"Vertical": 1.0, "Horizontal": null},   // null: back to the keys
//      "keys": {"UpArrow": true}, "press": ["R"],                      // press: down for one frame
//      "scroll": 2,
//      "pointer": [{"action": "down" | "move" | "up", "id": 0,         // id -1: the mouse
//                   "position": [x, y] | "target": "Canvas/Throttle"}]}]}  // target: widget centre
#pragma once

#include "host/devices/Input.h"

#include <nlohmann/json.hpp>

#include <cstdint>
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
    };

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
    std::vector<KeyCode> _release; ///< pressed last frame, released now
};

} // namespace NorvikEngine::Host
