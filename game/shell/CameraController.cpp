#include "shell/CameraController.h"

#include "shell/CameraUIControl.h"

#include "bridge/CarInputs.h"
#include "bridge/FWorld.h"
#include "bridge/SoftBodyComponent.h"

#include "host/Input.h"
#include "host/Scene.h"
#include "host/Time.h"

#include <algorithm>
#include <cmath>

namespace NorvikEngine::Shell {

void CameraController::Awake() {
    // The camera restores its own last rotation every frame before it smooths towards the body,
    // so it starts from the authored one.
    TPSLastRotation = node().rotation();
}

void CameraController::Initialize(Bridge::SoftBodyComponent* followed) {
    body = followed;
    isInitialized = true;
}

void CameraController::SetCameraMode(CameraMode mode) {
    useOrbitInTPSCameraMode = mode == CameraMode::OrbitTPS;
}

int CameraController::gearDirection() const {
    return Bridge::CarStatistics::CurrentGear == -1 ? -1 : 1;
}

float CameraController::SmoothAngle(float current, float target, float& velocity, float smoothTime,
                                    float deltaTime) {
    float delta = Host::Mathf::Repeat(target - current, 360.0f);
    if (delta > 180.0f)
        delta -= 360.0f;
    return Host::Mathf::SmoothDamp(current, current + delta, velocity, smoothTime, Host::Mathf::Infinity,
                                   deltaTime);
}

void CameraController::LateUpdate() {
    if (!isInitialized || body == nullptr || !Bridge::FWorld::IsStarted())
        return;
    Host::Node* origin = body->OriginPoint();
    if (origin == nullptr)
        return;
    CameraBodyFrame frame{origin->position(), origin->rotation(), body->GetVelocity()};
    CameraInputs in;
    in.frameTime = Host::Time::deltaTime();
    // A slow host frame runs several world frames (bridge/FramePacer.h): the body moved for all of them.
    in.worldFrameTime =
        Bridge::FWorld::deltaTime * static_cast<float>(std::max(1, Bridge::FWorld::worldFramesThisUpdate));
    in.scroll = Host::Input::GetAxis("Mouse ScrollWheel");
    in.drag = CameraUIControl::CameraDrag;
    in.gear = Bridge::CarStatistics::CurrentGear;
    UpdateCamera(frame, in);
}

void CameraController::UpdateCamera(const CameraBodyFrame& frame, const CameraInputs& in) {
    timeSinceSpawn += in.frameTime;
    UpdateAcceleration(frame, in);
    Place(frame, in);
    UpdateOrbit(in);
}

void CameraController::UpdateAcceleration(const CameraBodyFrame& frame, const CameraInputs& in) {
    Vector3 v = frame.rotation.Inverse() * frame.velocity;
    // The world passes a frame time of 0 in the very first update of the process; dividing by it
    // would put an infinity (or NaN) into the smoothed lean for good, so that frame adds none.
    Vector3 a = in.worldFrameTime > 0.0f ? (v - lastVelocity) / in.worldFrameTime : Vector3{};
    lastVelocity = v;
    acceleration = {0.0f, 0.0f, Host::Mathf::Clamp(a.z, -kAccelerationLimit, kAccelerationLimit)};
    acceleration_Smoothed = Host::SmoothDamp(acceleration_Smoothed, acceleration, accelerationVelocity,
                                             kAccelerationSmoothTime, Host::Mathf::Infinity, in.frameTime);
}

void CameraController::Place(const CameraBodyFrame& frame, const CameraInputs& in) {
    Host::Node& cam = node();
    cam.SetRotation(TPSLastRotation);
    const Vector3 current = cam.eulerAngles();

    int d = in.gear == -1 ? -1 : 1;
    if (d != lastDirection)
        direction = d;
    lastDirection = d;

    const Vector3 e = frame.rotation.eulerAngles();
    float turn = TPSAutoReverse && direction != 1 ? 180.0f : 0.0f;
    float t = 1.0f - TPSRotationDamping;
    if (lookBackNow) {
        turn = 180.0f;
        t = 0.0f;
    }

    // Looking back, the body's nose-up pitch is a nose-down pitch seen from the front.
    float pitch =
        TPSLockX ? SmoothAngle(current.x, turn == 180.0f ? -e.x : e.x, xVelocity, t, in.frameTime) : 0.0f;
    float yaw = 0.0f;
    if (useOrbitInTPSCameraMode) {
        if (orbitY != 0.0f)
            pitch = orbitY_Smoothed;
        if (TPSLockY)
            yaw = orbitX == 0.0f ? SmoothAngle(current.y, e.y + turn, yVelocity, t, in.frameTime)
                                 : SmoothAngle(current.y, e.y + orbitX_Smoothed, yVelocity, in.worldFrameTime,
                                               in.frameTime);
        else
            yaw = orbitX == 0.0f
                      ? 0.0f
                      : SmoothAngle(current.y, orbitX_Smoothed, yVelocity, in.worldFrameTime, in.frameTime);
    } else if (TPSLockY) {
        yaw = SmoothAngle(current.y, e.y + turn, yVelocity, t, in.frameTime);
    }
    float roll = TPSLockZ ? SmoothAngle(current.z, e.z, zVelocity, t, in.frameTime) : 0.0f;

    if (std::isnan(pitch) || std::isnan(yaw) || std::isnan(roll))
        return; // keeps the restored rotation and the last position

    const Quaternion r = Quaternion::Euler(pitch, yaw, roll);
    const float dist = std::max(TPSMinDistance, TPSDistance + zoomScroll);
    const Vector3 up = frame.rotation * Vector3::up();
    Vector3 position =
        frame.position + r * Vector3{0.0f, 0.0f, -dist} + frame.rotation * TPSOffset + up * TPSHeight;
    if (TPSDynamic)
        position += frame.rotation * acceleration_Smoothed / -20.0f;
    cam.SetPositionAndRotation(position, r);
    TPSLastRotation = cam.rotation();
}

void CameraController::UpdateOrbit(const CameraInputs& in) {
    // The first second after spawn the player's hand is often still on the screen from the menu.
    if (timeSinceSpawn < kOrbitDelay)
        return;
    orbitX += in.drag.x;
    orbitY = Host::Mathf::Clamp(orbitY - in.drag.y, minOrbitY, maxOrbitY);
    const float k = Host::Mathf::Clamp(in.worldFrameTime * orbitSmooth, 0.0f, 1.0f);
    orbitX_Smoothed += (orbitX - orbitX_Smoothed) * k;
    orbitY_Smoothed += (orbitY - orbitY_Smoothed) * k;
    zoomScroll =
        Host::Mathf::Clamp(zoomScroll + in.scroll * zoomScrollMultiplier, minimumScroll, maximumScroll);
}

void CameraCollider::Awake() {
    controller = node().GetComponent<CameraController>();
    if (controller == nullptr)
        controller = Host::SceneManager::FindObjectOfType<CameraController>();
}

} // namespace NorvikEngine::Shell
