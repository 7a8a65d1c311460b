// The state of one car in figures a driver or a tuner reads: where its body frame is and how it
// moves, its attitude, the drivetrain, each wheel, the stability control's activity, the body's
// permanent deformation and whether every node is finite.
//
// Computed from the values the engine publishes into the exchange buffers and nothing else
// (CarReadings), so the game's adapters (CarProbe) and a tool that drives the engine through its
// exports alone produce the same figures. Depends on the engine's public header and host math.
#pragma once

#include "host/core/Math.h"

#include "norvik_engine.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace NorvikEngine::Telemetry {

using Host::Quaternion;
using Host::Vector3;

/// One wheel's published values and its place in the car.
struct WheelReadings {
    float treadSpeed = 0.0f;    ///< m/s
    float appliedTorque = 0.0f; ///< drive torque of the last step, N·m
    norvik_float3 slip{};       ///< mean slip velocity of the frame, m/s
    norvik_float3 force{};      ///< mean contact normal force of the frame, N
    norvik_float3 hitPoint{};   ///< contact point, world m; zero in the air
    std::int32_t hubA = 0;      ///< first axle node
    std::int32_t hubB = 0;      ///< second axle node
    bool braked = false;        ///< has a brake (brake type other than 0)
};

/// Everything the engine published for one car in one frame, plus the car's fixed description.
struct CarReadings {
    std::span<const norvik_float3> nodes; ///< published node positions, world metres
    std::span<const norvik_float3> rest;  ///< skeleton rest positions, body frame metres
    SB_Axis axis{};                       ///< skeleton axis nodes
    norvik_float3 velocity{};             ///< published velocity of node 0, m/s
    float rpm = 0.0f;                     ///< engine speed, rpm
    float clutchTorque = 0.0f;            ///< torque through the clutch, N·m
    std::int32_t gear = 0;                ///< -1 reverse, 0 neutral, 1.. forward
    float throttle = 0.0f;                ///< as the engine read it, [0, 1]
    float brake = 0.0f;                   ///< as the engine read it, [0, 1]
    float steering = 0.0f;                ///< as the steering read it, [-1, 1]
    std::span<const WheelReadings> wheels;
    bool hasEsc = false;
    bool tcEnabled = false;
    bool absEnabled = false;
    float escForwardSpeed = 0.0f; ///< the stability control's body speed, m/s
    float absMinSpeed = 0.5f;     ///< anti-lock's lowest working body speed, m/s
};

struct WheelSample {
    float speed = 0.0f;   ///< tread speed, m/s
    float slip = 0.0f;    ///< magnitude of the mean slip velocity, m/s
    bool contact = false; ///< pressed on the ground this frame
    float toe = 0.0f;     ///< yaw of the axle in the body frame, degrees (0 = square to the body)
    float camber = 0.0f;  ///< tilt of the axle out of the body's horizontal plane, degrees
};

struct CarSample {
    Vector3 position;           ///< body frame origin, world metres
    Quaternion rotation;        ///< body frame orientation
    Vector3 velocity;           ///< m/s
    float speedKmh = 0.0f;      ///< |velocity|, km/h
    float forwardKmh = 0.0f;    ///< velocity along the nose, km/h (negative backing up)
    float yaw = 0.0f;           ///< heading of the nose about world up, degrees, 0 = +Z, 90 = +X
    float pitch = 0.0f;         ///< nose above the horizon, degrees
    float roll = 0.0f;          ///< roof leaning towards the car's right, degrees, ±180 on the roof
    float upY = 1.0f;           ///< vertical component of the roof axis: 1 upright, < 0 on the roof
    float lateralG = 0.0f;      ///< acceleration towards the car's right, horizontal, g
    float longitudinalG = 0.0f; ///< acceleration along the nose, horizontal, g (negative braking)
    float rpm = 0.0f;           ///< rpm
    std::int32_t gear = 0;      ///< -1 reverse, 0 neutral, 1.. forward
    float clutchTorque = 0.0f;  ///< N·m
    float throttle = 0.0f, brake = 0.0f, steering = 0.0f;
    std::vector<WheelSample> wheels;
    bool tractionControlActive = false; ///< some driven wheel spins and traction control acts on it
    bool antiLockActive = false;        ///< some braked wheel locks and anti-lock acts on it
    float deformation = 0.0f;           ///< largest permanent dent of the body so far, metres
    bool finite = true;                 ///< every published node position is finite
};

/// Turns each frame's readings of one car into a sample. Keeps what the figures need from earlier
/// frames: the body's last positions (for the acceleration) and a short history of every body
/// node's dent.
class CarStateTracker {
public:
    /// A displacement counts as permanent once it has held this long (elastic ringing after an
    /// impact dies out well within it), frames.
    static constexpr int kPermanentFrames = 30;
    /// The acceleration is the second difference of the body's centroid over 2 × this many frames:
    /// the published velocity is one node's and rings with the lattice from frame to frame, while
    /// the centroid of every body node moves as the car does.
    static constexpr int kAccelerationFrames = 5;
    /// Farther than a car can move in one frame (600 m/s): the car was put somewhere, m.
    static constexpr double kLargestFrameMove = 10.0;
    static constexpr float kGravity = 9.8f; ///< m/s²

    /// `simulatedDt`: simulated time since the previous readings, s (0: no yaw rate this time).
    CarSample Update(const CarReadings& readings, float simulatedDt);
    /// The same into `sample`, whose wheel list keeps its storage (no allocation once it has held
    /// this car's wheels).
    void Update(const CarReadings& readings, float simulatedDt, CarSample& sample);
    /// Forgets the history (a reset car starts over).
    void Clear();

private:
    static constexpr int kCentroids = 2 * kAccelerationFrames + 1;
    std::array<std::array<double, 3>, kCentroids> centroids_{}; ///< last body centroids, world m
    std::array<double, kCentroids> times_{};                    ///< simulated time of each, s
    double time_ = 0.0;
    int centroidCount_ = 0, centroidNext_ = 0;
    int filled_ = 0, next_ = 0;
    std::vector<std::array<float, kPermanentFrames>> dents_; ///< per body node, ring of displacements
    float deformation_ = 0.0f;
};

/// Nodes before the first axle node are the body shell; the rest are running gear.
int BodyNodeCount(std::size_t nodeCount, std::span<const WheelReadings> wheels);

} // namespace NorvikEngine::Telemetry
