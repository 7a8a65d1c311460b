// The engine component: wires the combustion engine, the clutch and gearbox and the driver model
// of one car to its body, its drive differentials and the game side. Each physics step it reads
// the drive wheels' speed, runs the engine, the clutch and the driver, and hands the clutch torque
// to the drive differentials. Once per frame it reads throttle and brake (a standing brake press
// selects reverse, where the pedals swap) and passes the brake pedal to every differential.
//
// An engine that cannot drive anything (no wheel, no drive differential, or fewer than three gear
// ratios, so no forward gear) is inert: it still starts, reads its pedals and passes the brake on,
// but its step produces no torque. An empty torque table gives a torque factor of 0.
//
// Depends on: app (Component), softbody (node 0), vehicle/CombustionEngine, ClutchGearbox,
// DriverModel, Differential, Wheel.
#pragma once

#include <cstdint>
#include <vector>

#include "app/Component.h"
#include "norvik/norvik_records_vehicle.h"
#include "softbody/SoftBodyTypes.h"
#include "vehicle/ClutchGearbox.h"
#include "vehicle/CombustionEngine.h"
#include "vehicle/DriverModel.h"

namespace NorvikEngine {

class DifferentialComponent;
class SoftBodyComponent;

// The parts are bases rather than members so that the state of all three reads as the
// component's own (engine.rpm, engine.gear, engine.aggressiveness), as it always has.
class EngineComponent : public Component, public CombustionEngine, public ClutchGearbox, public DriverModel {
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

    /// Torque factor at x rpm (the engine's), or the clutch torque, N·m (the gearbox's).
    using ClutchGearbox::GetTorque;
    using CombustionEngine::GetTorque;
    void autoSetAcc(float a);
    void StartEngine();
    void OffStart();
    void autoShiftSet(int32_t k);
    void autoShiftUp();
    void autoShiftDown();
    void updateShifts() { DriverModel::ApplySelector(*this, maxRpm); }
    /// The gear the drive positions start in (see DriverModel::StartGear).
    int32_t StartGear() const { return DriverModel::StartGear(*this, maxRpm); }
    /// True when the engine has something to drive (see the file comment).
    bool CanDrive() const { return canDrive; }

    // Found in Start (non-owning; siblings share the object's lifetime).
    SoftBodyComponent* softBody = nullptr;
    std::vector<DifferentialComponent*> differentials;
    std::vector<DifferentialComponent*> driveDifferentials;
    /// Radius of the object's first wheel, m (0 without a wheel).
    float wheelRadius = 0.0f;

    /// Speed of the body's node 0 over the wheel radius, rpm.
    float groundRpm = 0.0f;
    /// Mean linear speed of the drive wheels, m/s.
    float wheelSpeed = 0.0f;
    /// Pedals after the reverse swap, [0, 1].
    float accelerator = 0.0f;
    float brakePedal = 0.0f;

    // Game-side exchange cells.
    float* rpmOut = nullptr;
    float* torqueOut = nullptr;
    const float* throttleIn = nullptr;
    const float* brakeIn = nullptr;
    int32_t* gearOut = nullptr;

private:
    const node_cl* referenceNode = nullptr;
    bool canDrive = false;
};

} // namespace NorvikEngine
