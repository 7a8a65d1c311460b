// Combustion engine with clutch and gearbox. Each physics step it integrates the engine speed from
// combustion, friction, starter and clutch torques, works an automatic clutch and a timed shift
// sequence, picks gears, and hands the clutch torque to the drive differentials. Once per frame it
// reads throttle and brake (a standing brake press selects reverse, where the pedals swap) and
// passes the brake pedal to every differential.
//
// An engine that cannot drive anything (no wheel, no drive differential, or fewer than three gear
// ratios, so no forward gear) is inert: it still starts, reads its pedals and passes the brake on,
// but its step produces no torque. An empty torque table gives a torque factor of 0.
//
// Depends on: app (Component), math (spline), softbody (node 0), vehicle/Differential, Wheel.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/Component.h"
#include "math/Spline.h"
#include "norvik/norvik_records_vehicle.h"
#include "softbody/SoftBodyTypes.h"

namespace NorvikEngine {

class DifferentialComponent;
class SoftBodyComponent;

/// Double-ended queue of at most Capacity floats in a fixed buffer: push at the front (newest),
/// drop at the back (oldest). Never allocates, so the step can keep its histories in it.
///
/// It also keeps exact running sums, in fixed point, of the whole queue and of its newest Recent
/// entries, so that TestMeans can tell how those two means compare with thresholds without
/// summing the queue again; only when a mean lies too close to a threshold for the float sum's
/// rounding to be ruled out does the caller fall back to the float means.
template <size_t Capacity, size_t Recent = 0> class FixedHistory {
public:
    void PushFront(float v) {
        if (count == Capacity) {
            Forget(values[(head + Capacity - 1) % Capacity], count <= Recent);
        }
        head = (head + Capacity - 1) % Capacity;
        values[head] = v;
        if (count < Capacity) {
            ++count;
        }
        Remember(v);
        if (count > Recent) {
            // The entry that was the Recent-th newest leaves the recent part.
            const Fixed leaving = ToFixed(values[(head + Recent) % Capacity]);
            recent.sum -= leaving.value;
            recent.absSum -= leaving.absValue;
            recent.wide -= leaving.wide;
        }
    }
    void PopBack() {
        if (count > 0) {
            Forget(values[(head + count - 1) % Capacity], count <= Recent);
            --count;
        }
    }
    size_t Size() const { return count; }
    /// i = 0 is the newest entry.
    float operator[](size_t i) const { return values[(head + i) % Capacity]; }
    /// Mean of the newest min(n, Size()) entries, summed newest first; 0 when empty.
    float MeanOfNewest(size_t n) const {
        const size_t m = n < count ? n : count;
        if (m == 0) {
            return 0.0f;
        }
        float sum = 0.0f;
        for (size_t i = 0; i < m; ++i) {
            sum += (*this)[i];
        }
        return sum / static_cast<float>(m);
    }
    /// MeanOfNewest(n) and MeanOfNewest(Size()) from one pass: the shorter sum is the first part
    /// of the longer one, added in the same order, so both keep their bits. The buffer is walked
    /// as its two contiguous runs (head to end, then start) rather than index by index.
    void MeansOfNewestAndAll(size_t n, float& meanNewest, float& meanAll) const {
        const size_t m = n < count ? n : count;
        float sum = 0.0f;
        float sumNewest = 0.0f;
        size_t i = 0;
        const size_t firstRun = count < Capacity - head ? count : Capacity - head;
        for (; i < firstRun; ++i) {
            if (i == m) {
                sumNewest = sum;
            }
            sum += values[head + i];
        }
        for (; i < count; ++i) {
            if (i == m) {
                sumNewest = sum;
            }
            sum += values[i - firstRun];
        }
        if (m == count) {
            sumNewest = sum;
        }
        meanNewest = m == 0 ? 0.0f : sumNewest / static_cast<float>(m);
        meanAll = count == 0 ? 0.0f : sum / static_cast<float>(count);
    }
    /// For the two means of MeansOfNewestAndAll(Recent, ...): sets anyAbove when either is
    /// greater than `above` and clears allBelow when either is not less than `below`, exactly as
    /// comparing the float means would; returns false, changing neither, when the running sums
    /// cannot settle a comparison (a mean within rounding reach of a threshold, or an entry that
    /// is not finite or too large for the fixed point).
    bool TestMeans(float above, float below, bool& anyAbove, bool& allBelow) const {
        bool anyAboveHere = false;
        bool allBelowHere = true;
        if (!Test(recent, count < Recent ? count : Recent, above, below, anyAboveHere, allBelowHere) ||
            !Test(all, count, above, below, anyAboveHere, allBelowHere)) {
            return false;
        }
        anyAbove = anyAbove || anyAboveHere;
        allBelow = allBelow && allBelowHere;
        return true;
    }
    void Clear() {
        count = 0;
        all = Sums{};
        recent = Sums{};
    }

private:
    // Entries as integers of 2^-40; up to 2^4 in magnitude, so the sums of Capacity of them stay
    // far inside 64 bits. Truncation is off by less than one unit per entry.
    static constexpr int kFractionBits = 40;
    static constexpr double kScale = static_cast<double>(int64_t{1} << kFractionBits);
    static constexpr float kLargest = 16.0f;
    struct Fixed {
        int64_t value = 0;
        int64_t absValue = 0;
        int32_t wide = 0; ///< 1 for an entry the fixed point cannot hold
    };
    struct Sums {
        int64_t sum = 0;
        int64_t absSum = 0;
        int32_t wide = 0;
    };
    static Fixed ToFixed(float v) {
        if (!(v >= -kLargest && v <= kLargest)) {
            return Fixed{0, 0, 1};
        }
        const auto q = static_cast<int64_t>(static_cast<double>(v) * kScale);
        return Fixed{q, q < 0 ? -q : q, 0};
    }
    void Remember(float v) {
        const Fixed f = ToFixed(v);
        for (Sums* s : {&all, &recent}) {
            s->sum += f.value;
            s->absSum += f.absValue;
            s->wide += f.wide;
        }
    }
    void Forget(float v, bool inRecent) {
        const Fixed f = ToFixed(v);
        all.sum -= f.value;
        all.absSum -= f.absValue;
        all.wide -= f.wide;
        if (inRecent) {
            recent.sum -= f.value;
            recent.absSum -= f.absValue;
            recent.wide -= f.wide;
        }
    }
    // The float mean of n entries differs from their exact mean by at most
    // (n - 1) u sum|x| / n (the newest-first sum) plus u |mean| (the division), u = 2^-24; the
    // fixed-point sums are within n 2^-40 of the exact ones. The margin doubles all of that.
    static bool Test(const Sums& s, size_t n, float above, float below, bool& anyAbove, bool& allBelow) {
        if (n == 0) {
            anyAbove = anyAbove || 0.0f > above;
            allBelow = allBelow && 0.0f < below;
            return true;
        }
        if (s.wide != 0) {
            return false;
        }
        const double unit = 1.0 / kScale;
        const double u = 1.0 / static_cast<double>(1 << 24);
        const double count = static_cast<double>(n);
        const double mean = static_cast<double>(s.sum) * unit / count;
        const double absMean = static_cast<double>(s.absSum) * unit / count + unit;
        const double margin = 2.0 * (count * u * absMean + u * (std::fabs(mean) + unit) + unit);
        const auto a = static_cast<double>(above);
        const auto b = static_cast<double>(below);
        if (mean - margin > a) {
            anyAbove = true;
        } else if (!(mean + margin <= a)) {
            return false;
        }
        if (mean - margin >= b) {
            allBelow = false;
        } else if (!(mean + margin < b)) {
            return false;
        }
        return true;
    }

    std::array<float, Capacity> values{};
    size_t head = 0;
    size_t count = 0;
    Sums all;
    Sums recent;
};

class EngineComponent : public Component {
public:
    /// Creation defaults and clamps applied to the record. Copies the torque points and gear ratios.
    explicit EngineComponent(const d_engine_data& record);

    int GetPriority() override { return 1; }
    void Start() override;
    void PhysicsUpdate() override;
    void BridgeRead() override;
    void BridgeWrite() override;
    void Reset() override;

    /// Pedals from the game side, engine auto-start, reverse swap and direction changes, brake
    /// pedal to every differential. dt is not used.
    void UpdateInputEvents(float dt);
    /// One step of engine, clutch and gearbox, dt in s.
    void UpdateEngineSim(float dt);

    /// Torque factor at engine speed x, rpm (dimensionless; 0 for an empty table).
    float GetTorque(float x) const;
    /// Clutch torque, N·m.
    float GetTorque() const { return clutchTorque; }
    /// Full-throttle torque at x rpm, N·m.
    float getEnginePower(float x) const { return GetTorque(x) * baseTorque; }
    float getIdleMixture() const { return rpm <= idleRpm ? 0.1f : 0.0f; }
    float getPrimeMixture() const;
    float GetCrankFactor() const;
    float GetAccToHoldRPM() const;
    void SetAcceleration(float a) { throttle = a; }
    float GetAcceleration() const { return throttle; }
    void autoSetAcc(float a);
    void SetEngineRpm(float r) { rpm = r; }
    void SetWheelSpin(float w) { wheelRpm = w; }
    void SetEnginePriming(bool b) { priming = b; }
    void SetHydroPumpWork(float w) { pumpWork = w; }
    void SetStarter(bool b) { starter = b ? 1 : 0; }
    void SetClutch(float c) { clutch = c; }
    float GetClutch() const { return clutch; }
    float GetClutchForce() const { return clutchForce; }
    void setManualClutch(float p);
    void SetTCaseRatio(float r);
    void ToggleStarterContact() { contact = !contact; }
    void StartEngine();
    void StopEngine() { running = false; }
    void OffStart();
    int32_t GetGear() const { return gear; }
    void SetGear(int32_t g) { gear = g; }
    int32_t GetGearRange() const { return gearRange; }
    void SetGearRange(int32_t r) { gearRange = r; }
    void shift(int32_t delta);
    void shiftTo(int32_t g);
    void autoShiftSet(int32_t k);
    void autoShiftUp();
    void autoShiftDown();
    void updateShifts() { ApplySelector(); }
    int32_t getAutoShift() const { return selector; }
    void ToggleAutoShiftMode();
    int32_t GetAutoShiftMode() const { return gearboxMode; }
    void SetAutoMode(int32_t m) { gearboxMode = m; }
    void UpdateEngineAudio() {}

    /// Ratio of gear g (-1 reverse, 1.. forward), engine rpm per wheel rpm.
    float Ratio(int32_t g) const { return gearRatios[static_cast<size_t>(g + 1)]; }
    /// The gear the drive positions start in: the lowest that keeps the engine below maxRpm - 100
    /// at the current wheel speed.
    int32_t StartGear() const;
    /// True when the engine has something to drive (see the file comment).
    bool CanDrive() const { return canDrive; }

    // Found in Start (non-owning; siblings share the object's lifetime).
    SoftBodyComponent* softBody = nullptr;
    std::vector<DifferentialComponent*> differentials;
    std::vector<DifferentialComponent*> driveDifferentials;
    /// Radius of the object's first wheel, m (0 without a wheel).
    float wheelRadius = 0.0f;

    spline torqueCurve;
    /// Scaled ratios: [0] reverse (negative), [1] neutral (never used), [2..] forward gears.
    std::vector<float> gearRatios;
    int32_t forwardGears = 0;
    float transferRatio = 1.0f;

    /// Peak torque, N·m.
    float baseTorque = 0.0f;
    /// rpm.
    float maxRpm = 0.0f;
    float minRpm = 0.0f;
    float idleRpm = 0.0f;
    float stallRpm = 0.0f;
    /// Engine inertia (rpm gained per N·m·s).
    float inertia = 0.0f;
    /// Engine friction at full speed, N·m (negative).
    float frictionTorque = 0.0f;
    /// Clutch stiffness, N·m per rpm of slip.
    float clutchForce = 0.0f;
    /// s.
    float clutchTime = 0.0f;
    float shiftTime = 0.0f;
    float postShiftTime = 0.0f;
    float finalRatio = 0.0f;
    /// maxRpm - minRpm, rpm.
    float rpmBand = 0.0f;

    /// Engine speed, rpm.
    float rpm = 0.0f;
    /// Mean angular speed of the drive wheels, rpm.
    float wheelRpm = 0.0f;
    /// Speed of the body's node 0 over the wheel radius, rpm.
    float groundRpm = 0.0f;
    /// Mean linear speed of the drive wheels, m/s.
    float wheelSpeed = 0.0f;
    /// -1 reverse, 0 neutral, 1..forwardGears.
    int32_t gear = 0;
    /// Clutch engagement, [0, 1].
    float clutch = 0.0f;
    /// Torque through the clutch on the wheel side, N·m.
    float clutchTorque = 0.0f;
    /// Pedals after the reverse swap, [0, 1].
    float accelerator = 0.0f;
    float brakePedal = 0.0f;
    /// Throttle after shift modulation, [0, 1].
    float throttle = 0.0f;
    bool contact = true;
    bool running = false;
    int32_t starter = 0;
    bool priming = false;
    /// Hydraulic load, 0 unless set.
    float pumpWork = 0.0f;
    /// 0 automatic, 1 automatic clutch without gear choice, 2..4 manual clutch.
    int32_t gearboxMode = 0;
    /// 0 R, 1 N, 2 D, 3 D limited to 2nd, 4 first, 5 no selection.
    int32_t selector = 2;
    int32_t shifting = 0;
    int32_t postShift = 0;
    /// Gear change waiting in the current shift.
    int32_t pendingShift = 0;
    /// s.
    float shiftTimer = 0.0f;
    float postShiftTimer = 0.0f;
    /// How hard the driver drives, [0, 1]; holds gears longer before downshifting.
    float aggressiveness = 0.0f;
    int32_t gearRange = 0;
    /// Effective mixture and brake pedal of recent steps, newest first (at most 200 after a step).
    FixedHistory<201, 50> mixtureHistory;
    FixedHistory<201, 50> brakeHistory;

    // Game-side exchange cells.
    float* rpmOut = nullptr;
    float* torqueOut = nullptr;
    const float* throttleIn = nullptr;
    const float* brakeIn = nullptr;
    int32_t* gearOut = nullptr;

private:
    void ApplySelector();
    void StartShift(int32_t delta);
    void UpdateHistories(float mixture);

    /// Torque points as given, for the lookup's end points.
    std::vector<float> curveRpm;
    std::vector<float> curveFactor;
    const node_cl* referenceNode = nullptr;
    bool canDrive = false;
};

} // namespace NorvikEngine
