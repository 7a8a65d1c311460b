#include "telemetry/CarState.h"

#include <algorithm>
#include <cmath>

namespace NorvikEngine::Telemetry {

namespace {

Vector3 V(norvik_float3 p) {
    return {p.x, p.y, p.z};
}

bool Finite(norvik_float3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

Vector3 Direction(Vector3 from, Vector3 to) {
    const Vector3 d = to - from;
    const float length = d.magnitude();
    return length > 0.00001f ? d / length : Vector3{};
}

// The stability control's own tests (evaluated on the frame's published speeds rather than every
// step): a wheel is worked on when it turns more than a quarter faster (traction) or slower
// (anti-lock) than the body moves.
float RelativeSlip(float wheel, float body) {
    return std::fabs(wheel - body) / std::max(std::fabs(body), 1.0f);
}

} // namespace

int BodyNodeCount(std::size_t nodeCount, std::span<const WheelReadings> wheels) {
    std::int64_t first = static_cast<std::int64_t>(nodeCount);
    for (const WheelReadings& w : wheels)
        first = std::min<std::int64_t>({first, w.hubA, w.hubB});
    return static_cast<int>(std::max<std::int64_t>(first, 0));
}

void CarStateTracker::Clear() {
    *this = CarStateTracker{};
}

CarSample CarStateTracker::Update(const CarReadings& r, float simulatedDt) {
    CarSample s;
    Update(r, simulatedDt, s);
    return s;
}

void CarStateTracker::Update(const CarReadings& r, float simulatedDt, CarSample& s) {
    std::vector<WheelSample> wheels = std::move(s.wheels);
    wheels.clear();
    s = CarSample{};
    s.wheels = std::move(wheels);
    const std::size_t n = r.nodes.size();
    for (const norvik_float3& p : r.nodes)
        s.finite = s.finite && Finite(p);
    const auto node = [&](std::int32_t i) {
        return i >= 0 && static_cast<std::size_t>(i) < n ? V(r.nodes[static_cast<std::size_t>(i)])
                                                         : Vector3{};
    };
    const auto restNode = [&](std::int32_t i) {
        return i >= 0 && static_cast<std::size_t>(i) < r.rest.size() ? V(r.rest[static_cast<std::size_t>(i)])
                                                                     : Vector3{};
    };

    // The body frame exactly as the soft-body adapter derives it: the skeleton's X axis node gives
    // the look direction, the Y node the roof, and the frame maps the rest Center onto the current one.
    const Vector3 center = node(r.axis.Center);
    const Vector3 side = Direction(center, node(r.axis.X));
    const Vector3 roof = Direction(center, node(r.axis.Y));
    s.rotation = Quaternion::LookRotation(side, roof) * Quaternion::AngleAxis(90.0f, Vector3::up());
    s.position = center - s.rotation * restNode(r.axis.Center);

    // Attitude from the nose (Center → Z node) and the roof, independent of how the frame is turned.
    const Vector3 nose = Direction(center, node(r.axis.Z));
    s.yaw = std::atan2(nose.x, nose.z) * Host::Mathf::Rad2Deg;
    s.pitch = std::asin(std::clamp(nose.y, -1.0f, 1.0f)) * Host::Mathf::Rad2Deg;
    const Vector3 right = Vector3::Cross(Vector3::up(), nose).normalized(); // horizontal, square to the nose
    const Vector3 level = Vector3::Cross(nose, right);                      // the roof of a level car
    s.roll = std::atan2(Vector3::Dot(roof, right), Vector3::Dot(roof, level)) * Host::Mathf::Rad2Deg;
    s.upY = roof.y;

    s.velocity = V(r.velocity);
    s.speedKmh = s.velocity.magnitude() * 3.6f;
    const float forward = Vector3::Dot(s.velocity, nose);
    s.forwardKmh = forward * 3.6f;

    // Acceleration of the body's centroid: its velocity over the last kAccelerationFrames frames
    // against that over the frames before. The path's own curvature, not speed × yaw rate, so a
    // car that slides or spins reads the grip it really has.
    const int bodyNodes = std::min(BodyNodeCount(n, r.wheels), static_cast<int>(std::min(n, r.rest.size())));
    std::array<double, 3> c{0.0, 0.0, 0.0};
    for (int i = 0; i < bodyNodes; ++i) {
        const Vector3 p = node(i);
        c[0] += p.x;
        c[1] += p.y;
        c[2] += p.z;
    }
    for (double& x : c)
        x /= std::max(bodyNodes, 1);
    if (centroidCount_ > 0) {
        // A reset or a set-position carries the car further in one frame than it could drive: the
        // path starts over there rather than reading the jump as an acceleration.
        const auto& last =
            centroids_[static_cast<std::size_t>((centroidNext_ + kCentroids - 1) % kCentroids)];
        const double jump = std::hypot(c[0] - last[0], c[1] - last[1], c[2] - last[2]);
        if (!(jump < kLargestFrameMove))
            centroidCount_ = 0;
    }
    time_ += simulatedDt;
    centroids_[static_cast<std::size_t>(centroidNext_)] = c;
    times_[static_cast<std::size_t>(centroidNext_)] = time_;
    centroidNext_ = (centroidNext_ + 1) % kCentroids;
    centroidCount_ = std::min(centroidCount_ + 1, kCentroids);
    if (centroidCount_ == kCentroids) {
        const auto at = [&](int back) { // 0 = this frame
            return static_cast<std::size_t>((centroidNext_ - 1 - back + 2 * kCentroids) % kCentroids);
        };
        const std::size_t now = at(0), mid = at(kAccelerationFrames), old = at(2 * kAccelerationFrames);
        const double t1 = times_[now] - times_[mid], t0 = times_[mid] - times_[old];
        if (t1 > 0.0 && t0 > 0.0) {
            double a[3];
            for (int k = 0; k < 3; ++k) {
                const std::size_t j = static_cast<std::size_t>(k);
                const double v1 = (centroids_[now][j] - centroids_[mid][j]) / t1;
                const double v0 = (centroids_[mid][j] - centroids_[old][j]) / t0;
                a[k] = (v1 - v0) / (0.5 * (t1 + t0));
            }
            s.lateralG = static_cast<float>((a[0] * right.x + a[1] * right.y + a[2] * right.z) / kGravity);
            const Vector3 ahead = Vector3::Cross(right, Vector3::up()); // the nose, levelled
            s.longitudinalG =
                static_cast<float>((a[0] * ahead.x + a[1] * ahead.y + a[2] * ahead.z) / kGravity);
        }
    }

    s.rpm = r.rpm;
    s.gear = r.gear;
    s.clutchTorque = r.clutchTorque;
    s.throttle = r.throttle;
    s.brake = r.brake;
    s.steering = r.steering;

    const Vector3 bodyRight = s.rotation * Vector3::right();
    const Vector3 bodyUp = s.rotation * Vector3::up();
    const Vector3 bodyForward = s.rotation * Vector3::forward();
    const float body = r.escForwardSpeed;
    for (const WheelReadings& w : r.wheels) {
        WheelSample ws;
        ws.speed = w.treadSpeed;
        ws.slip = V(w.slip).magnitude();
        ws.contact = V(w.force).sqrMagnitude() > 0.0f;
        Vector3 axle = node(w.hubB) - node(w.hubA);
        if (Vector3::Dot(axle, bodyRight) < 0.0f) // either hub may come first
            axle = axle * -1.0f;
        const float across = Vector3::Dot(axle, bodyRight), along = Vector3::Dot(axle, bodyForward);
        ws.toe = std::atan2(along, across) * Host::Mathf::Rad2Deg;
        ws.camber = std::atan2(Vector3::Dot(axle, bodyUp), std::hypot(across, along)) * Host::Mathf::Rad2Deg;
        s.wheels.push_back(ws);
        if (!r.hasEsc)
            continue;
        const float wheel = w.treadSpeed, rel = RelativeSlip(wheel, body);
        if (r.tcEnabled && w.appliedTorque != 0.0f && std::fabs(wheel) > std::fabs(body) && rel > 0.25f)
            s.tractionControlActive = true;
        if (r.absEnabled && w.braked && r.brake > 0.0f && std::fabs(body) > r.absMinSpeed &&
            std::fabs(body) > std::fabs(wheel) && rel > 0.25f)
            s.antiLockActive = true;
    }

    // Permanent deformation: each body node's displacement from its rest place in the body frame,
    // counted only at the smallest value it held over the last kPermanentFrames frames, so a dent
    // counts and the elastic flex of an impact does not.
    if (static_cast<int>(dents_.size()) != bodyNodes) {
        dents_.assign(static_cast<std::size_t>(bodyNodes), {});
        filled_ = next_ = 0;
    }
    const Quaternion toBody = s.rotation.Inverse();
    for (int i = 0; i < bodyNodes; ++i) {
        const Vector3 local = toBody * (node(i) - s.position);
        const float d = (local - restNode(i)).magnitude();
        dents_[static_cast<std::size_t>(i)][static_cast<std::size_t>(next_)] = std::isfinite(d) ? d : 0.0f;
    }
    next_ = (next_ + 1) % kPermanentFrames;
    filled_ = std::min(filled_ + 1, kPermanentFrames);
    if (filled_ == kPermanentFrames)
        for (const auto& ring : dents_)
            deformation_ = std::max(deformation_, *std::min_element(ring.begin(), ring.end()));
    s.deformation = deformation_;
}

} // namespace NorvikEngine::Telemetry
