#include "shell/CameraController.h"

#include "shell/CameraUIControl.h"

#include "bridge/CarInputs.h"
#include "bridge/FWorld.h"
#include "bridge/SoftBodyComponent.h"

#include "host/components/Rendering.h"
#include "host/core/Time.h"
#include "host/devices/Input.h"
#include "host/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace NorvikEngine::Shell {

void CameraController::Awake() {
    // The camera restores its own last rotation every frame before it smooths towards the body,
    // so it starts from the authored one.
    TPSLastRotation = node().rotation();
    // Held weakly: a camera freed without its OnDestroy (a torn-down scene) must not be called.
    Host::WeakRef<CameraController> self(this);
    probeToken_ = Bridge::FWorld::AddPrePhysicsQuery([self] {
        CameraController* c = self.get();
        if (c == nullptr || !c->probeWanted_)
            return;
        const Vector3 span = c->probeTo_ - c->probeFrom_;
        const float length = span.magnitude();
        const RayCastResult hit = Bridge::FWorld::RayCast(c->probeFrom_, span / length, length);
        c->probeFree_ = hit.hit != 0 ? std::clamp(hit.distance, 0.0f, length) : length;
        c->probedFrom_ = c->probeFrom_;
        c->probedTo_ = c->probeTo_;
        c->probeWanted_ = false;
    });
}

void CameraController::OnDestroy() {
    Bridge::FWorld::RemovePrePhysicsQuery(probeToken_);
}

namespace {
float TerrainHeight(float x, float z) {
    const Host::Terrain* terrain = Host::Terrain::activeTerrain();
    if (terrain == nullptr || !terrain->terrainData)
        return -Host::Mathf::Infinity;
    const Vector3 corner = terrain->node().position();
    const Vector3 size = terrain->terrainData->size;
    const float lx = x - corner.x, lz = z - corner.z;
    if (lx < 0.0f || lz < 0.0f || lx > size.x || lz > size.z)
        return -Host::Mathf::Infinity;
    return corner.y + terrain->terrainData->SampleHeight(lx, lz);
}
} // namespace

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
    in.groundHeight = TerrainHeight;
    in.sceneryClearance = [this](Vector3 from, Vector3 to) {
        const float length = (to - from).magnitude();
        // The answer for last frame's segment stands for this one while they are close.
        const bool close = probeFree_ >= 0.0f && (probedFrom_ - from).magnitude() < 1.0f &&
                           (probedTo_ - to).magnitude() < 1.5f;
        probeFrom_ = from;
        probeTo_ = to;
        probeWanted_ = length > 1e-4f;
        return close && probeFree_ < (probedTo_ - probedFrom_).magnitude() ? std::min(probeFree_, length)
                                                                           : length;
    };
    if (Host::Input::GetKeyDown(Host::KeyCode::C))
        damageView = !damageView;
    if (damageView)
        in.dentDirection = DentDirection(*body);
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

    // Heading and slope from the nose direction: unlike the body's Euler angles they keep their
    // meaning when the car lies on its side or its roof.
    const Vector3 nose = frame.rotation * Vector3::forward();
    const float flat = std::sqrt(nose.x * nose.x + nose.z * nose.z);
    if (flat > 0.2f && std::isfinite(flat))
        heading = std::atan2(nose.x, nose.z) * Host::Mathf::Rad2Deg;
    const float slope = std::clamp(-std::asin(std::clamp(nose.y, -1.0f, 1.0f)) * Host::Mathf::Rad2Deg,
                                   -maxFollowPitch, maxFollowPitch);
    const Vector3 e = frame.rotation.eulerAngles();

    float turn = TPSAutoReverse && direction != 1 ? 180.0f : 0.0f;
    float t = 1.0f - TPSRotationDamping;
    float pitchTarget = slope;
    if (damageView) {
        // From the dented side, looking down on it; a whole car shows its front.
        const Vector3 dent = in.dentDirection;
        turn =
            dent.sqrMagnitude() > 1e-6f ? std::atan2(dent.x, dent.z) * Host::Mathf::Rad2Deg + 180.0f : 180.0f;
        pitchTarget = damageViewPitch;
    } else if (lookBackNow) {
        turn = 180.0f;
        t = 0.0f;
    }
    if (!damageView && turn == 180.0f)
        pitchTarget = -slope; // looking back, the body's nose-up pitch is a nose-down pitch

    float pitch =
        TPSLockX || damageView ? SmoothAngle(current.x, pitchTarget, xVelocity, t, in.frameTime) : 0.0f;
    float yaw = 0.0f;
    if (useOrbitInTPSCameraMode && !damageView) {
        if (orbitY != 0.0f)
            pitch = orbitY_Smoothed;
        if (TPSLockY)
            yaw = orbitX == 0.0f ? SmoothAngle(current.y, heading + turn, yVelocity, t, in.frameTime)
                                 : SmoothAngle(current.y, heading + orbitX_Smoothed, yVelocity,
                                               in.worldFrameTime, in.frameTime);
        else
            yaw = orbitX == 0.0f
                      ? 0.0f
                      : SmoothAngle(current.y, orbitX_Smoothed, yVelocity, in.worldFrameTime, in.frameTime);
    } else if (TPSLockY || damageView) {
        yaw = SmoothAngle(current.y, heading + turn, yVelocity, t, in.frameTime);
    }
    float roll = TPSLockZ ? SmoothAngle(current.z, e.z, zVelocity, t, in.frameTime) : 0.0f;

    if (std::isnan(pitch) || std::isnan(yaw) || std::isnan(roll) || !std::isfinite(frame.position.x))
        return; // keeps the restored rotation and the last position

    const Quaternion r = Quaternion::Euler(pitch, yaw, roll);
    const float dist = std::max(TPSMinDistance, TPSDistance + zoomScroll);
    // Offsets turn with the heading only and rise along the world's up, so a car on its roof
    // does not put the camera under the ground.
    const Quaternion level = Quaternion::Euler(0.0f, heading, 0.0f);
    Vector3 position =
        frame.position + r * Vector3{0.0f, 0.0f, -dist} + level * TPSOffset + Vector3::up() * TPSHeight;
    if (TPSDynamic)
        position += level * acceleration_Smoothed / -20.0f;
    Vector3 pivot = frame.position + Vector3::up() * kPivotHeight;
    if (damageView) {
        // Scenery is probed from the dented end, so the wall the car hit keeps the camera on the
        // car's side of it, looking down on the dent.
        Vector3 toDent = frame.rotation * in.dentDirection;
        toDent.y = 0.0f;
        if (toDent.sqrMagnitude() > 1e-6f)
            pivot += toDent.normalized() * kDentReach;
    }
    position = Unobstructed(pivot, position, in);
    cam.SetPositionAndRotation(position, r);
    TPSLastRotation = cam.rotation();
}

Vector3 CameraController::Unobstructed(Vector3 pivot, Vector3 desired, const CameraInputs& in) const {
    const Vector3 span = desired - pivot;
    const float length = span.magnitude();
    if (!(length > 1e-4f))
        return desired;
    const Vector3 dir = span / length;
    float free = length;
    if (in.sceneryClearance)
        free = std::min(free, in.sceneryClearance(pivot, desired));
    auto ground = [&](Vector3 p) {
        const float g = in.groundHeight ? in.groundHeight(p.x, p.z) : -Host::Mathf::Infinity;
        return std::isfinite(g) ? g : -Host::Mathf::Infinity;
    };
    // A hill behind the car: stop before the first sample of the segment inside the ground.
    constexpr int kSamples = 8;
    for (int k = 1; k <= kSamples; ++k) {
        const float along = length * static_cast<float>(k) / kSamples;
        const Vector3 p = pivot + dir * along;
        if (p.y < ground(p) + clearance) {
            free = std::min(free, along - length / kSamples);
            break;
        }
    }
    Vector3 out = free < length ? pivot + dir * std::max(free - clearance, kMinimumPull) : desired;
    out.y = std::max(out.y, ground(out) + clearance);
    return out;
}

Vector3 CameraController::DentDirection(const Bridge::SoftBodyComponent& body) {
    const auto& rest = body.GetMeshNodes();
    const auto& now = body.NodePositions();
    const SB_Axis axis = body.Axis();
    if (rest.empty() || rest.size() != now.size() || axis.Center < 0 ||
        static_cast<std::size_t>(axis.Center) >= rest.size())
        return {};
    const Quaternion toBody = body.CurrentRotation().Inverse();
    const Vector3 origin = body.CurrentPosition();
    const Vector3 centre = Bridge::ToVector3(rest[static_cast<std::size_t>(axis.Center)]);
    Vector3 sum;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const Vector3 restPos = Bridge::ToVector3(rest[i]);
        const float dent = (toBody * (now[i] - origin) - restPos).magnitude();
        if (dent < kDentThreshold || !std::isfinite(dent))
            continue;
        Vector3 side = restPos - centre;
        side.y = 0.0f;
        sum += side.normalized() * dent;
    }
    return sum.magnitude() > kDentThreshold ? sum.normalized() : Vector3{};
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
