// Drivetrain adapters: the game-side faces of the engine's wheel, engine, steering, differential
// and stability-control components. Each writes its set-up record when the object is built, puts
// the player's inputs into its exchange cells before the engine reads them, and reads the engine's
// results for the presentation. Exchange cells live as long as the component.
#pragma once

#include "bridge/CarInputs.h"
#include "bridge/FComponent.h"
#include "bridge/HostBinding.h"
#include "bridge/NativeValue.h"

#include "host/components/Audio.h"

#include <vector>

namespace NorvikEngine::Bridge {

class SoftBodyComponent;

/// What the engine adapter drives for sound: the engine source's volume and pitch.
struct EngineSound {
    float volume = 1.0f; ///< [0, 1+]
    float pitch = 1.0f;  ///< playback rate factor
};

class WheelComponent : public FComponent {
public:
    std::vector<std::int32_t> idx_n;  ///< wheel node indices; not sent
    std::vector<std::int32_t> idx_tn; ///< tread node indices, in tread order
    float brakeForce = 2000.0f;       ///< service-brake torque, N·m
    float handBrakeForce = 3500.0f;   ///< hand-brake torque, N·m
    std::int32_t wheelSide = 0;       ///< -1 swaps the hub pairing
    std::int32_t brakeType = 0;       ///< 0..4
    std::int32_t n1 = 0, n2 = 0;      ///< reaction node pair
    std::int32_t n3 = 0, n4 = 0;      ///< axle (hub) nodes
    float mass = 0.0f;                ///< wheel mass, kg
    float radius = 0.0f;              ///< wheel radius, m

    float angle = 0.0f; ///< steering angle of the wheel about world up, degrees

    std::int32_t Id() const { return GetInstanceID(); }
    Vector3 Slip() const { return ToVector3(slip.Value()); }         ///< m/s
    Vector3 Force() const { return ToVector3(force.Value()); }       ///< N
    Vector3 HitPoint() const { return ToVector3(hitPoint.Value()); } ///< world, metres
    float Angle() const { return angle; }
    float TreadSpeed() const { return speed.Value(); }     ///< as the engine published it, m/s
    float AppliedTorque() const { return torque.Value(); } ///< drive torque of the last step, N·m
    SoftBodyComponent* softBody() const { return _softBody; }

protected:
    void Awake() override;
    Action OnConstruct(NativeCollection& data) override;
    void OnInit(FObject* object) override;
    void OnTick(float dt) override;

private:
    NativeValue<float> torque, speed; ///< N·m, m/s (written by the engine)
    NativeValue<norvik_float3> slip, force, hitPoint;
    SoftBodyComponent* _softBody = nullptr;
};

class EngineComponent : public FComponent {
public:
    std::vector<Host::Vector2> torqueTable; ///< (engine rpm, torque factor) points
    float baseTorque = 450.0f;              ///< peak torque, N·m
    float maxRpm = 5000.0f;                 ///< rpm
    float stallRpm = 500.0f;                ///< rpm
    float minRpm = 600.0f;                  ///< rpm
    float idleRpm = 900.0f;                 ///< rpm
    float inertia = 0.0f;                   ///< engine inertia (per car)
    float brakingTorque = 0.0f;             ///< engine friction torque, N·m (per car)
    float finalRatio = 3.61f;               ///< final drive ratio
    std::vector<float> gearRatios;          ///< reverse, neutral, then forward gears
    float clutchInertia = 0.25f;            ///< not read by the engine
    float clutchTime = 0.1f;                ///< s
    float clutchForce = 750.0f;             ///< N·m per rpm of slip
    float shiftTime = 0.1f;                 ///< s
    float baseEngineVolume = 0.7f;          ///< [0, 1]
    float minEngineVolume = 0.5f;           ///< [0, 1]
    float maxEngineVolume = 0.5f;           ///< [0, 1]
    float minEngineSoundPitch = 0.5f;
    float maxEngineSoundPitch = 1.0f;
    Host::AudioSource* engineSource = nullptr; ///< the engine's sound, may be empty
    /// Volume and pitch given to the engine's audio source in the last frame.
    EngineSound engineSound;

    float GetCurrentRPM() const { return rpm.Value(); }             ///< rpm
    float GetCurrentTorque() const { return torque.Value(); }       ///< N·m
    std::int32_t GetGearIndex() const { return gearIndex.Value(); } ///< -1 reverse, 0 neutral, 1..
    float AppliedThrottle() const { return throttle.Value(); }      ///< as the engine reads it, [0, 1]
    float AppliedBrake() const { return brake.Value(); }            ///< as the engine reads it, [0, 1]

    /// Volume and pitch for an engine speed, rpm. The volume is not clamped: it keeps rising
    /// above 1.25 x maxRpm while the pitch stops at its maximum.
    EngineSound SoundFor(float engineRpm) const;

protected:
    Action OnConstruct(NativeCollection& data) override;
    void OnBeforePhysicsTick() override;
    void OnTick(float dt) override;

private:
    NativeValue<float> rpm, torque, throttle, brake;
    NativeValue<std::int32_t> gearIndex;
};

class SteeringComponent : public FComponent {
public:
    std::int32_t LeftIndex = -1, RightIndex = -1; ///< soft-body edge indices; -1 = not set
    float steerRange = 0.3f;                      ///< relative edge length change at full lock x 2
    float steerSpeed = 1.5f;                      ///< 1/s
    float steerReturnSpeed = 2.0f;                ///< 1/s

    bool HasRecord() const { return steering != nullptr; }
    /// The input the engine's steering reads, [-1, 1]; 0 without a record.
    float AppliedSteering() const { return steering ? steering->Value() : 0.0f; }

protected:
    Action OnConstruct(NativeCollection& data) override;
    void OnBeforePhysicsTick() override;

private:
    std::unique_ptr<NativeValue<float>> steering; ///< made with the record, [-1, 1]
};

class DifferentialComponent : public FComponent {
public:
    WheelComponent* wheelL = nullptr;
    WheelComponent* wheelR = nullptr;
    bool isDrive = false;

    WheelComponent* WheelL() const { return wheelL; }
    WheelComponent* WheelR() const { return wheelR; }
    bool IsDrive() const { return isDrive; }

protected:
    Action OnConstruct(NativeCollection& data) override;
};

class ESCComponent : public FComponent {
public:
    float actualSpeed = 0.0f; ///< forward speed, km/h, computed every frame
    bool TCEnabled = false;
    float tcForce = 10.0f;  ///< traction-control exponent, [1, 20]
    float tcRate = 2000.0f; ///< Hz
    bool ABSEnabled = false;
    float abForce = 20.0f;    ///< anti-lock exponent, [1, 20]
    float abMinSpeed = 20.0f; ///< km/h
    float abRate = 2000.0f;   ///< Hz

    float ForwardSpeed() const { return speed.Value(); } ///< body speed as the engine published it, m/s

protected:
    Action OnConstruct(NativeCollection& data) override;
    void OnBeforePhysicsTick() override;
    void OnTick(float dt) override;

private:
    NativeValue<std::uint8_t> tcEnabled, absEnabled; ///< one-byte bools read by the engine
    NativeValue<float> speed;                        ///< m/s
};

/// The host's signed angle between two directions about an axis, degrees.
float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);

} // namespace NorvikEngine::Bridge
