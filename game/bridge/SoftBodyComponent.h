// SoftBodyComponent (game side): the scene face of one engine soft body. It loads the game's one
// binary skeleton (resource "textImageData"), owns the buffers the engine writes node positions,
// velocity and contact hits into, sends the soft-body set-up record, and every frame derives the
// body frame from the skeleton's axis nodes and keeps the child node "ORIGIN_POINT" on it.
#pragma once

#include "bridge/CarInputs.h"
#include "bridge/FComponent.h"
#include "bridge/HostBinding.h"
#include "bridge/NativeValue.h"
#include "bridge/SkeletonEdges.h"

#include "norvik_engine.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace NorvikEngine::Bridge {

/// One contact of the last frame, as handed to callers (copied field by field from the engine's
/// hit record, whose layout differs).
struct SbRaycastHit {
    std::int32_t Id;       ///< node index
    Vector3 Position;      ///< world, metres
    std::int32_t Material; ///< engine physics material id
    Vector3 Slip;          ///< tangential velocity at the contact, m/s
    float AvgSlip;         ///< smoothed slip speed, m/s
    Vector3 Force;         ///< mean contact force of the frame, N
};

class SoftBodyComponent : public FComponent {
public:
    static constexpr const char* kSkeletonResource = "textImageData";
    static constexpr const char* kOriginPointName = "ORIGIN_POINT";
    static constexpr std::int32_t kHitCapacity = 1000;
    static constexpr std::int32_t kBrokenCapacity = 100;

    Vector3 startOffset; ///< declared; not used
    /// The car's own inputs when a game-side driver steers it; null for the player's car.
    CarControls* ownControls = nullptr;
    bool IsPlayerCar() const { return ownControls == nullptr; }

    ~SoftBodyComponent() override;

    const std::vector<Vector3>& NodePositions() const { return _nodePositions; }
    std::vector<Vector3>& NodePositions() { return _nodePositions; }
    Vector3 CurrentPosition() const { return _currentPosition; }
    Quaternion CurrentRotation() const { return _currentRotation; }
    Host::Node* OriginPoint() const { return _originPoint; }
    Vector3 Right() const { return rightDir; }
    Vector3 Up() const { return upDir; }
    Vector3 Forward() const { return forwardDir; }
    Vector3 Center() const { return center; }

    Vector3 GetVelocity() const { return currentVelocity; }        ///< m/s
    float GetSpeed() const { return currentVelocity.magnitude(); } ///< m/s
    const std::vector<norvik_float3>& GetMeshNodes() const { return meshNodes; }
    SB_Axis Axis() const { return sBax; }
    /// Node positions and node 0's velocity exactly as the engine last published them, non-finite
    /// values included (NodePositions keeps the last finite pose instead).
    const std::vector<norvik_float3>& PublishedPositions() const { return jobPositions; }
    norvik_float3 PublishedVelocity() const { return jobVelocity ? jobVelocity->Value() : norvik_float3{}; }

    /// The skeleton's edges as node pairs, and the rest length of each, metres.
    const std::vector<EdgeNodes>& Edges() const { return edges; }
    const std::vector<float>& RestLengths() const { return restLengths; }
    /// Edges the engine reported broken since the start or the last ClearBrokenEdges (a reset).
    const std::vector<EdgeNodes>& BrokenEdges() const { return brokenEdges; }
    void ClearBrokenEdges() { brokenEdges.clear(); }

    /// Calls `callback` once per hit record of the engine's last publication, in record order
    /// (while a recorded pose is shown: once per recorded hit).
    void CheckPhysicsHits(const std::function<void(const SbRaycastHit&)>& callback) const;

    /// Shows a recorded pose in place of the engine's (the instant replay): node positions, node
    /// 0's velocity and the hits CheckPhysicsHits reports; `hits` must outlive the pose. The
    /// exchange buffers are left alone, so the engine's results are there again afterwards.
    void ShowRecordedPose(std::span<const norvik_float3> nodes, norvik_float3 velocity,
                          std::span<const SbRaycastHit> hits);
    /// Back to the pose the body had when the first recorded one was shown.
    void ShowLivePose();
    bool showsRecordedPose() const { return recordedPose_; }
    static bool CheckNaN(Vector3 pos);

    void UpdateTransforms();
    static Host::Node* FindChild(const std::string& name, Host::Node& parent);

    /// Skeleton bytes, for tests and tools that supply their own; empty means the game resource.
    static inline std::function<std::vector<std::uint8_t>()> skeletonSource;

protected:
    void OnInit(FObject* object) override;
    Action OnConstruct(NativeCollection& data) override;
    void OnAfterInit() override;
    void OnBeforePhysicsTick() override;
    void OnBeforeTick() override {}
    void OnTick(float dt) override;
    void OnComponentDestroy() override;

private:
    void PlaceOriginPoint();
    void Release();

    std::vector<Vector3> _nodePositions;                       ///< world, metres
    std::vector<norvik_float3> jobPositions;                   ///< engine writes node world positions here
    std::unique_ptr<NativeValue<norvik_float3>> jobPosition;   ///< body origin given to the engine
    std::unique_ptr<NativeValue<norvik_float3>> jobVelocity;   ///< velocity of node 0, m/s
    std::unique_ptr<NativeValue<std::int32_t>> jobHitCount;    ///< hits of the frame
    std::unique_ptr<NativeValue<std::int32_t>> jobBrokenCount; ///< broken-edge channel
    std::vector<norvik_node_hit_record> netPackage1;           ///< kHitCapacity hit records
    std::vector<norvik_broken_edge_record> netPackage2;        ///< kBrokenCapacity records
    Vector3 _currentPosition;
    Quaternion _currentRotation;
    Host::Node* _originPoint = nullptr;
    norvik_float3 startCenter{};
    Vector3 rightDir, upDir, forwardDir, center;
    std::vector<norvik_float3> meshNodes; ///< skeleton rest positions, body frame, metres
    SB_Buffer* meshBuffer = nullptr;
    SB_Axis sBax{};
    Vector3 currentVelocity; ///< m/s
    std::vector<EdgeNodes> edges;
    std::vector<float> restLengths; ///< metres, per edge
    std::vector<EdgeNodes> brokenEdges;
    bool recordedPose_ = false;
    std::span<const SbRaycastHit> recordedHits_;
    std::vector<Vector3> livePose_; ///< _nodePositions before the recorded poses
    Vector3 liveVelocity_;
};

} // namespace NorvikEngine::Bridge
