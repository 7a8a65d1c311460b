// The player's third-person camera. CameraController follows the soft body's origin from behind
// and above, swings round when the car reverses, can look back, lean back under acceleration and,
// in orbit mode, turn round the car as the player drags. It runs late in the frame, after the world
// driver and every frame update, and only once the world has started. CameraCollider sits beside it
// on the camera object and has no effect while the game runs.
//
// Depends on the host's scene graph, time and input, on the bridge's FWorld (started flag and the
// fixed world frame time) and soft-body adapter (origin node and velocity), and on CarStatistics.
#pragma once

#include "host/Math.h"
#include "host/Node.h"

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
};

class CameraController : public Host::Behaviour {
public:
    // --- settings ---
    bool TPSLockX = true;                ///< follow the body's pitch
    bool TPSLockY = true;                ///< follow the body's yaw
    bool TPSLockZ = true;                ///< follow the body's roll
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
    Bridge::SoftBodyComponent* body = nullptr;
    bool isInitialized = false;

    static constexpr float kOrbitDelay = 1.0f;             ///< drag and zoom ignored this long after spawn, s
    static constexpr float kAccelerationLimit = 10.0f;     ///< m/s²
    static constexpr float kAccelerationSmoothTime = 0.3f; ///< s

    void Initialize(Bridge::SoftBodyComponent* followed);
    void SetCameraMode(CameraMode mode);
    int gearDirection() const;

    /// One camera update (steps 1–4) with the body and inputs given; LateUpdate gathers them.
    void UpdateCamera(const CameraBodyFrame& frame, const CameraInputs& in);

    /// Critically damped move from `current` towards `target` by the shortest way round, degrees.
    static float SmoothAngle(float current, float target, float& velocity, float smoothTime, float deltaTime);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void UpdateAcceleration(const CameraBodyFrame& frame, const CameraInputs& in);
    void Place(const CameraBodyFrame& frame, const CameraInputs& in);
    void UpdateOrbit(const CameraInputs& in);
};

/// Sits on the camera object next to the controller; has no effect while the game runs.
class CameraCollider : public Host::Behaviour {
public:
    CameraController* controller = nullptr;

protected:
    void Awake() override;
};

} // namespace NorvikEngine::Shell
