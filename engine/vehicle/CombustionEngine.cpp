#include "vehicle/CombustionEngine.h"

#include <cmath>

#include "vehicle/VehicleMath.h"

namespace NorvikEngine {

CombustionEngine::CombustionEngine(const d_engine_data& record) {
    baseTorque = record.base_torque;
    frictionTorque = baseTorque / -5.0f;
    maxRpm = std::fabs(record.max_rpm);
    minRpm = std::fabs(record.min_rpm);
    idleRpm = std::fmin(minRpm, 800.0f);
    stallRpm = 300.0f;
    rpmBand = maxRpm - minRpm;

    const int32_t pointCount =
        record.torque_point_count > 0 && record.torque_points ? record.torque_point_count : 0;
    for (int32_t i = 0; i < pointCount; ++i) {
        const float x = record.torque_points[2 * i];
        const float y = record.torque_points[2 * i + 1];
        torqueCurve.AddPoint(Vector<2, float>(x, y));
        curveRpm.push_back(x);
        curveFactor.push_back(y);
    }

    inertia = record.inertia;
    if (record.idle_rpm > 0.0f) {
        idleRpm = record.idle_rpm;
    }
    if (record.stall_rpm > 0.0f) {
        stallRpm = record.stall_rpm;
    }
    if (record.braking_torque > 0.0f) {
        frictionTorque = -record.braking_torque;
    }
    // Stalling has to lie below idle, or the automatic clutch would open at idle.
    stallRpm = ClampValue(stallRpm, 0.0f, 0.9f * idleRpm);

    // Placed idling, as a reset leaves it: the rev counter reads idle from the first frame.
    running = true;
    rpm = idleRpm;
}

float CombustionEngine::GetTorque(float x) const {
    const size_t n = curveRpm.size();
    if (n == 0) {
        return 0.0f;
    }
    if (n == 1 || curveRpm.front() == curveRpm.back()) {
        return curveFactor.front();
    }
    // The spline spreads its parameter evenly over the points by index, so the rpm only picks the
    // position between the first and last point; interior rpm values do not choose the segment.
    const float u = ClampValue((x - curveRpm.front()) / (curveRpm.back() - curveRpm.front()), 0.0f, 1.0f);
    return torqueCurve.Interpolate(u).y;
}

float CombustionEngine::GetCrankFactor() const {
    return ClampValue((rpm - 1.1f * idleRpm) / (maxRpm - 1.1f * idleRpm), 0.0f, 1.0f) * 5.0f;
}

float CombustionEngine::getPrimeMixture() const {
    if (!priming) {
        return 0.0f;
    }
    const float c = GetCrankFactor();
    if (c < 0.9f) {
        return 1.0f;
    }
    if (c >= 1.0f) {
        return 0.0f;
    }
    return (1.0f - c) * 10.0f;
}

float CombustionEngine::GetAccToHoldRPM() const {
    const float r = rpm / maxRpm;
    return r * r * (-frictionTorque) / (GetTorque(rpm) * baseTorque);
}

float CombustionEngine::Mixture() const {
    // The idle governor keeps a little fuel flowing at or below idle.
    const float m = std::fmax(getIdleMixture(), throttle);
    if (priming) {
        return std::fmax(getPrimeMixture(), m);
    }
    return std::fmax(0.0f, m);
}

float CombustionEngine::NetTorque(float mixture, float dt) const {
    float net;
    if (running) {
        // Friction grows with speed; throttle opens the engine and removes the pumping loss.
        net = (1.0f - throttle) * rpm * frictionTorque / maxRpm;
    } else if (contact && starter) {
        net = 0.0f;
    } else {
        net = frictionTorque;
    }
    if (rpm > 100.0f) {
        net += (-8.0f * pumpWork) / (rpm * 0.105f * dt);
    }
    // Combustion is cut above 1.25 x maxRpm: the rev limiter.
    if (running && rpm < 1.25f * maxRpm) {
        net += mixture * GetTorque(rpm) * baseTorque;
    }
    if (!running && contact && starter && rpm < idleRpm) {
        net += baseTorque * std::exp(-2.7f * rpm / idleRpm) - frictionTorque;
    }
    return net;
}

DrivingStyle CombustionEngine::UpdateHistories(float mixture, float brakePedal) {
    mixtureHistory.PushFront(mixture);
    brakeHistory.PushFront(brakePedal);
    // The means of the newest 50 and of all entries of both histories, against 0.8 and 0.5. The
    // running sums settle these comparisons almost always; near a threshold the float means are
    // summed as before, so the outcome is the same bit for bit.
    bool high = false;
    bool low = mixture < 0.5f && brakePedal < 0.5f;
    if (!mixtureHistory.TestMeans(0.8f, 0.5f, high, low) || !brakeHistory.TestMeans(0.8f, 0.5f, high, low)) {
        float means[4];
        mixtureHistory.MeansOfNewestAndAll(50, means[0], means[1]);
        brakeHistory.MeansOfNewestAndAll(50, means[2], means[3]);
        high = false;
        low = mixture < 0.5f && brakePedal < 0.5f;
        for (float mean : means) {
            high = high || mean > 0.8f;
            low = low && mean < 0.5f;
        }
    }
    if (mixtureHistory.Size() > 200) {
        mixtureHistory.PopBack();
    }
    if (brakeHistory.Size() > 200) {
        brakeHistory.PopBack();
    }
    if (high) {
        return DrivingStyle::Hard;
    }
    return low ? DrivingStyle::Gentle : DrivingStyle::Steady;
}

} // namespace NorvikEngine
