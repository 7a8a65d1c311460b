#include "visuals/TrafficRules.h"

#include <algorithm>
#include <cmath>

namespace NorvikEngine::Visuals {

using Host::Vector2;

std::size_t NearestPoint(const std::vector<Vector2>& line, Vector2 p, std::size_t hint) {
    std::size_t best = hint < line.size() ? hint : 0;
    float bestD = line.empty() ? 0.0f : (line[best] - p).sqrMagnitude();
    for (std::size_t i = 0; i < line.size(); ++i) {
        const float d = (line[i] - p).sqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

Vector2 PointAlong(const std::vector<Vector2>& line, std::size_t from, float distance) {
    if (line.empty())
        return {};
    std::size_t i = from % line.size();
    Vector2 at = line[i];
    // A closed line: at most one lap, so a degenerate line cannot loop for ever.
    for (std::size_t step = 0; step < line.size(); ++step) {
        const Vector2 next = line[(i + 1) % line.size()];
        const float length = (next - at).magnitude();
        if (length >= distance)
            return length > 0.0f ? at + (next - at) * (distance / length) : at;
        distance -= length;
        at = next;
        i = (i + 1) % line.size();
    }
    return at;
}

Vector2 PointBeside(const std::vector<Vector2>& line, std::size_t from, float distance, float offset) {
    const Vector2 at = PointAlong(line, from, distance);
    const Vector2 ahead = PointAlong(line, from, distance + 1.0f) - at;
    const float length = ahead.magnitude();
    if (length < 1e-6f)
        return at;
    // Facing +z the right is +x, so the left of (x, z) is (-z, x).
    return at + Vector2{-ahead.y, ahead.x} * (offset / length);
}

float HeadingError(Vector2 from, Vector2 to) {
    const float cross = from.x * to.y - from.y * to.x;
    const float dot = from.x * to.x + from.y * to.y;
    return std::atan2(-cross, dot);
}

float DesiredSpeed(const DriverTuning& tuning, float headingError, float gapAhead) {
    const float bend = std::clamp(1.0f - 1.2f * std::fabs(headingError), 0.35f, 1.0f);
    const float traffic =
        std::clamp((gapAhead - tuning.followGap) / (tuning.clearGap - tuning.followGap), 0.0f, 1.0f);
    return tuning.cruiseSpeed * bend * traffic;
}

Bridge::CarControls Drive(const DriverTuning& tuning, const DriverView& view, Vector2 aim,
                          float desiredSpeed) {
    Bridge::CarControls c;
    if (desiredSpeed <= 0.0f) {
        // Standing: hold the car, and come out of reverse if a knock put it there.
        c.Brake = view.gear < 0 ? 0.0f : kHoldingBrake;
        c.Throttle = view.gear < 0 ? 1.0f : 0.0f;
        return c;
    }
    const float error = HeadingError(view.forward, aim - view.position);
    c.Steering = std::clamp(error / tuning.fullLockAngle, -1.0f, 1.0f);
    if (view.gear < 0) {
        // A knock left it in reverse: the throttle brakes it there, then selects a forward gear.
        c.Throttle = 1.0f;
        return c;
    }
    const float speedError = desiredSpeed - view.forwardSpeed;
    c.Throttle = std::clamp(0.3f * speedError, 0.0f, 1.0f);
    c.Brake = std::clamp(-0.25f * speedError, 0.0f, 1.0f);
    // Near a standstill a hard brake would select reverse.
    if (view.forwardSpeed < 1.5f)
        c.Brake = std::min(c.Brake, kHoldingBrake);
    return c;
}

} // namespace NorvikEngine::Visuals
