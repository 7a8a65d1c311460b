// A wheel made of soft-body nodes. The hub and tread are ordinary nodes of the car's soft body;
// this component turns the torque the drivetrain asks for (plus the brakes) into tangential forces
// on the tread nodes, measures the tread speed relative to the hubs, gathers the contact results
// the collision world left on the tread nodes, and pushes half the drive torque back into the
// chassis as a couple on two reaction nodes.
//
// Depends on: app (Component, Object, Initializer), softbody (node array), vehicle/Steering (for
// the steering brake). Written to by the differential (driveTorque, brake inputs) and the
// stability control (tractionFactor, antiLockFactor, antiLockActive) before it runs in a step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Component.h"
#include "math/float3.h"
#include "norvik/norvik_records_vehicle.h"
#include "softbody/SoftBodyTypes.h"
#include "vehicle/VehicleMath.h"

namespace NorvikEngine {

class SoftBodyComponent;
class SteeringComponent;

class WheelComponent : public Component {
public:
    /// Validates the record against the soft body's node array (throws std::runtime_error naming
    /// the bad field) and takes pointers to the nodes.
    WheelComponent(const d_wheel_comp_data& record, SoftBodyComponent& softBody);

    int GetPriority() override { return 4; }
    void Start() override;
    void PhysicsUpdate() override;
    void BridgeWrite() override;
    void Reset() override;

    /// Service, hand and steering brake torque for this step, N·m, signed to oppose the tread
    /// motion and never larger than what stops the wheel in one step. 0 for brake type 0.
    float ComputeBrakeTorque() const;
    /// One tread node's share of the drive torque tau along the tangent about the axle, then its
    /// force and velocity clamps; returns its tangential speed relative to the hub, m/s.
    static float DriveTreadNode(node_cl& tread, const node_cl& hub, const float3& axle, float tau);
    /// DriveTreadNode on treads[0 .. n) in order, even entries about evenHub, odd about oddHub;
    /// returns the sum of their speeds, added in order. fourAtOnce (allowed only when no node
    /// appears twice among the treads and hubs) drives four nodes per pass, to the same bits.
    static float DriveTreadNodes(node_cl* const* treads, size_t n, const node_cl& evenHub,
                                 const node_cl& oddHub, const float3& axle, float tau, bool fourAtOnce);

    /// Game-side identifier; differentials find their wheels by it.
    int32_t id = 0;
    /// Tread nodes in record order; even entries belong to the even hub, odd to the odd hub.
    std::vector<node_cl*> treadNodes;
    /// No node appears twice among the tread and hub nodes (the hubs may be one node).
    bool distinctNodes = false;
    /// 0 none, 1 service+hand, 2 also steering brake for s > 0, 3 for s < 0, 4 service only.
    int32_t brakeType = 0;
    node_cl* reactionNodeA = nullptr;
    node_cl* reactionNodeB = nullptr;
    node_cl* hubNodeA = nullptr;
    node_cl* hubNodeB = nullptr;
    /// Wheel mass, kg.
    float mass = 0.0f;
    /// Wheel radius, m.
    float radius = 0.0f;
    /// -1 swaps the hub pairing of even and odd tread nodes.
    int32_t wheelSide = 0;
    /// Maximum service-brake torque, N·m.
    float brakeForce = 0.0f;
    /// Hand-brake torque, N·m (on/off).
    float handBrakeForce = 0.0f;

    /// Signed tread speed relative to the hubs, m/s, measured in the last step.
    float treadSpeed = 0.0f;
    /// Leaky sum of treadSpeed (0.99·s + 0.1·v, settles at 10·v), m/s; the brake reads it as is.
    float smoothedSpeed = 0.0f;
    /// Torque requested for the current step, N·m; assigned by the differential, cleared here.
    float driveTorque = 0.0f;
    /// Torque applied in the previous step, N·m.
    float appliedTorque = 0.0f;
    /// Estimated tangential ground force on the tread, N.
    float groundReaction = 0.0f;
    /// Integral of treadSpeed / radius, rad.
    float rotationAngle = 0.0f;
    /// Drive-torque factor from traction control, [0, 1]; 1 means no effect.
    float tractionFactor = 1.0f;
    /// Service-brake factor from anti-lock, [0, 1]; used only while antiLockActive.
    float antiLockFactor = 1.0f;
    /// Set each step by the stability control while its anti-lock is switched on. Without it the
    /// brake ignores antiLockFactor and behaves as a plain brake.
    bool antiLockActive = false;
    /// Service-brake pedal, [0, 1]; set by the differential.
    float brakeInput = 0.0f;
    /// Hand brake, on when non-zero; set by the differential.
    float handBrakeInput = 0.0f;
    /// Slip velocity accumulated since the last BridgeWrite (sum of per-step means), m/s.
    float3 slipSum;
    int32_t slipSamples = 0;
    /// Mean contact normal force of the last step, N.
    float3 contactForce;
    /// Hit point of the last step (mean world position of the touching even tread nodes), m.
    float3 hitPointSum;
    int32_t hitCount = 0;

    float* torqueOut = nullptr;
    float* speedOut = nullptr;
    norvik_float3* slipOut = nullptr;
    norvik_float3* forceOut = nullptr;
    norvik_float3* hitPointOut = nullptr;

    /// The object's steering (non-owning; siblings live and die together), or null.
    SteeringComponent* steering = nullptr;
};

} // namespace NorvikEngine
