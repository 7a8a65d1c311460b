// The traffic driver's rules, apart from the scene: where a car on a closed centre line aims, how
// fast it wants to go, and the pedals and steering that get it there.
#pragma once

#include "bridge/CarInputs.h"

#include "host/core/Math.h"

#include <cstddef>
#include <vector>

namespace NorvikEngine::Visuals {

/// What the driver sees of its car in one frame, on the ground plane (x, z).
struct DriverView {
    Host::Vector2 position;    ///< m
    Host::Vector2 forward;     ///< the nose's horizontal direction (need not be unit length)
    float forwardSpeed = 0.0f; ///< m/s along the nose, negative backing up
    int gear = 1;              ///< -1 reverse, 0 neutral, 1.. forward
    float gapAhead = 1e9f;     ///< m to the nearest car in the lane ahead
};

struct DriverTuning {
    float cruiseSpeed = 0.0f;    ///< m/s; 0 parks the car
    float lookAhead = 9.0f;      ///< m of centre line ahead of the nearest point, at least
    float lookAheadTime = 0.7f;  ///< s of travel added to the look-ahead
    float fullLockAngle = 0.35f; ///< rad of heading error that asks for full steering
    float followGap = 9.0f;      ///< m to a car ahead at which the driver stops
    float clearGap = 30.0f;      ///< m to a car ahead from which it drives at cruise speed
    float passWait = 3.0f;       ///< s stuck behind a car before going round it
    float passDistance = 40.0f;  ///< m driven beside the centre line while going round
    float passOffset = 3.2f;     ///< m to the left of the centre line while going round
};

/// The pedal that holds a stopped car: the engine selects reverse when the brake passes half
/// travel at a standstill, so a parked or waiting car stays just below that.
constexpr float kHoldingBrake = 0.45f;

/// Index of the centre-line point nearest to `p`, searched from `hint` over the whole loop.
std::size_t NearestPoint(const std::vector<Host::Vector2>& line, Host::Vector2 p, std::size_t hint);

/// The point `distance` metres along the closed line from point `from`.
Host::Vector2 PointAlong(const std::vector<Host::Vector2>& line, std::size_t from, float distance);

/// The point `distance` metres along the line from point `from`, moved `offset` metres to the left
/// of the line's direction there (the side a car goes round a stopped one).
Host::Vector2 PointBeside(const std::vector<Host::Vector2>& line, std::size_t from, float distance,
                          float offset);

/// Signed angle from `from` to `to` on the ground plane, rad: positive turns right (towards +x
/// when facing +z), as the steering input counts right.
float HeadingError(Host::Vector2 from, Host::Vector2 to);

/// The speed the driver wants: cruise, less in a bend (large heading error), easing to a stop
/// behind a car ahead.
float DesiredSpeed(const DriverTuning& tuning, float headingError, float gapAhead);

/// One frame of driving towards `aim` at `desiredSpeed`.
Bridge::CarControls Drive(const DriverTuning& tuning, const DriverView& view, Host::Vector2 aim,
                          float desiredSpeed);

} // namespace NorvikEngine::Visuals
