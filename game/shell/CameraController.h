// The player's third-person camera. CameraController follows the soft body's origin from behind
// and above, swings round when the car reverses, can look back, lean back under acceleration and,
// in orbit mode, turn round the car as the player drags. It follows the car's heading and, gently,
// its slope, but keeps the world's up: the horizon stays level and the camera stays above the car
// whether it rolls or lands on its roof. Scenery between the car and the camera (the engine's ray
// cast) and the terrain pull the camera in or lift it, in chase and orbit mode alike. The damage
// view (key C or the HUD) turns the camera to the side of the car that is dented most. It runs
// late in the frame, after the world driver and every frame update, and only once the world has
// started. CameraCollider sits beside it on the camera object and has no effect while the game
// runs.
//
// Depends on the host's scene graph, time and input, on the bridge's FWorld (started flag and the
// fixed world frame time) and soft-body adapter (origin node and velocity), and on CarStatistics.
#pragma once

#include "host/core/Math.h"
#include "host/scene/Node.h"

#include <functional>

namespace NorvikEngine::Bridge {
class SoftBodyComponent;
}

namespace NorvikEngine::Shell {

using Host::Quaternion;
using Host::Vector2;
using Host::Vector3;

enum class CameraMode { AutoTPS = 0, OrbitTPS = 1 };

/// The followed body's frame for one camera update, world space.
struct CameraBodyFrame {
    Vector3 position;    ///< body origin, metres
    Quaternion rotation; ///< body origin orientation
    Vector3 velocity;    ///< body velocity, m/s
};

/// What one camera update reads besides the body.
struct CameraInputs {
    float frameTime = 0.0f;      ///< host frame time, s
    float worldFrameTime = 0.0f; ///< the world driver's fixed frame time, s (0 in the first update)
    float scroll = 0.0f;         ///< "Mouse ScrollWheel" axis this frame
    Vector2 drag;                ///< CameraUIControl::CameraDrag, degrees per frame
    int gear = 0;                ///< CarStatistics::CurrentGear: -1 reverse, 0 neutral, 1.. forward
    /// Free distance along the segment from → to before scenery, m (the segment's length when
    /// clear); empty: no scenery.
    std::function<float(Vector3 from, Vector3 to)> sceneryClearance;
    /// Ground height at world (x, z), m; empty or -infinity: no ground there.
    std::function<float(float x, float z)> groundHeight;
    /// The most dented side of the body, a horizontal direction in the body's axes (+z the nose);
    /// zero when the body is whole.
    Vector3 dentDirection;
};

class CameraController : public Host::Behaviour {
public:
    // --- settings ---
    bool TPSLockX = true;                ///< follow the body's pitch
    bool TPSLockY = true;                ///< follow the body's yaw
    bool TPSLockZ = false;               ///< follow the body's roll (off: the horizon stays level)
    bool TPSDynamic = false;             ///< drop back under acceleration
    bool useOrbitInTPSCameraMode = true; ///< orbit mode (the camera UI starts in chase mode)
    bool TPSAutoReverse = true;          ///< look along the travel direction in reverse
    bool lookBackNow = false;            ///< look back at once
    float TPSMinDistance = 5.0f;         ///< closest distance behind the body, m
    float TPSDistance = 6.0f;            ///< distance behind the body before zoom, m
    float TPSHeight = 2.0f;              ///< height above the body along its up axis, m
    Vector3 TPSOffset{0.0f, 0.0f, 0.2f}; ///< offset in the body's axes, m
    float TPSRotationDamping = 0.7f;     ///< [0, 1]; the angle smooth time is 1 − this, s
    float zoomScrollMultiplier = 5.0f;   ///< m per unit of the scroll axis
    float minimumScroll = 0.0f;          ///< m
    float maximumScroll = 5.0f;          ///< m
    float orbitSmooth = 40.0f;           ///< orbit follow rate, 1/s
    float minOrbitY = -15.0f;            ///< degrees
    float maxOrbitY = 70.0f;             ///< degrees
    float maxFollowPitch = 25.0f;        ///< steepest slope the chase pitch follows, degrees
    float clearance = 0.4f;              ///< kept from scenery and ground, m
    bool damageView = false;             ///< look at the most dented side (C key, the HUD)
    float damageViewPitch = 45.0f;       ///< looking down on the dent (and over a wall it hit), degrees

    // --- state ---
    float zoomScroll = 0.0f;      ///< added to TPSDistance, m
    float orbitX = 0.0f;          ///< orbit yaw, degrees, unbounded
    float orbitY = 0.0f;          ///< orbit pitch, degrees, [minOrbitY, maxOrbitY]
    float orbitX_Smoothed = 0.0f; ///< degrees
    float orbitY_Smoothed = 0.0f; ///< degrees
    float timeSinceSpawn = 0.0f;  ///< s of camera updates since the level started
    float xVelocity = 0.0f;       ///< pitch smoothing velocity, degrees/s
    float yVelocity = 0.0f;       ///< yaw smoothing velocity, degrees/s
    float zVelocity = 0.0f;       ///< roll smoothing velocity, degrees/s
    Quaternion TPSLastRotation;   ///< the rotation the camera gave itself last
    Vector3 lastVelocity;         ///< body velocity in its own axes, m/s
    Vector3 acceleration;         ///< forward acceleration in the body's axes, m/s², |z| ≤ 10
    Vector3 acceleration_Smoothed;
    Vector3 accelerationVelocity; ///< smoothing velocity of acceleration_Smoothed, m/s³
    int direction = 1;            ///< 1 forward, -1 reverse
    int lastDirection = 1;
    float heading = 0.0f; ///< the body's last well-defined heading (nose not vertical), degrees
    Bridge::SoftBodyComponent* body = nullptr;
    bool isInitialized = false;

    static constexpr float kOrbitDelay = 1.0f;             ///< drag and zoom ignored this long after spawn, s
    static constexpr float kAccelerationLimit = 10.0f;     ///< m/s²
    static constexpr float kAccelerationSmoothTime = 0.3f; ///< s
    static constexpr float kPivotHeight = 1.0f;    ///< scenery is probed from this high above the body, m
    static constexpr float kMinimumPull = 0.3f;    ///< closest the scenery pulls the camera to the pivot, m
    static constexpr float kDentThreshold = 0.02f; ///< node displacement that counts as a dent, m
    static constexpr float kDentReach = 1.5f;      ///< from the body origin towards the dented end, m

    void Initialize(Bridge::SoftBodyComponent* followed);
    void SetCameraMode(CameraMode mode);
    int gearDirection() const;

    /// One camera update (steps 1–4) with the body and inputs given; LateUpdate gathers them.
    void UpdateCamera(const CameraBodyFrame& frame, const CameraInputs& in);

    /// Critically damped move from `current` towards `target` by the shortest way round, degrees.
    static float SmoothAngle(float current, float target, float& velocity, float smoothTime, float deltaTime);

    /// The most dented side of `body` as a horizontal direction in its axes; zero when whole.
    static Vector3 DentDirection(const Bridge::SoftBodyComponent& body);

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void UpdateAcceleration(const CameraBodyFrame& frame, const CameraInputs& in);
    void Place(const CameraBodyFrame& frame, const CameraInputs& in);
    /// The camera position pulled in before scenery and lifted above the ground.
    Vector3 Unobstructed(Vector3 pivot, Vector3 desired, const CameraInputs& in) const;
    void UpdateOrbit(const CameraInputs& in);

    // The engine's ray cast may run only while no physics job does: the segment asked for in one
    // frame is cast in the world's next pre-physics window, and its answer used from then on.
    int probeToken_ = -1;
    Vector3 probeFrom_, probeTo_;
    bool probeWanted_ = false;
    float probeFree_ = -1.0f; ///< free distance of the last cast segment, m; < 0 none yet
    Vector3 probedFrom_, probedTo_;
};

/// Sits on the camera object next to the controller; has no effect while the game runs.
class CameraCollider : public Host::Behaviour {
public:
    CameraController* controller = nullptr;

protected:
    void Awake() override;
};

} // namespace NorvikEngine::Shell
