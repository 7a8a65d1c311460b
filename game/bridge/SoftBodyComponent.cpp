/*
 * Gives one engine soft body its place in the scene, copying results out of buffers the engine
 * writes. OnInit loads the skeleton, checks it and sizes the position buffers; OnConstruct then
 * hands raw pointers to those buffers to the engine, so none may be resized or freed before
 * OnComponentDestroy. Before a physics tick, a finite result is copied from jobPositions to
 * _nodePositions, and UpdateTransforms derives the body frame from that copy. A recorded pose
 * overwrites the copy only, with the live pose kept aside for ShowLivePose.
 */
#include "bridge/SoftBodyComponent.h"

#include "host/core/Resources.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace NorvikEngine::Bridge {

namespace {
// A supplied skeletonSource takes precedence; the game resource is read only while that function
// is empty.
std::vector<std::uint8_t> LoadSkeletonBytes() {
    if (SoftBodyComponent::skeletonSource)
        return SoftBodyComponent::skeletonSource();
    return Host::Resources::LoadBytes(SoftBodyComponent::kSkeletonResource);
}
} // namespace

SoftBodyComponent::~SoftBodyComponent() {
    Release();
}

// Clearing the pointer makes a second call harmless. That matters because OnInit,
// OnComponentDestroy and the destructor all come through here.
void SoftBodyComponent::Release() {
    if (meshBuffer != nullptr) {
        FreeSBUFF(meshBuffer);
        meshBuffer = nullptr;
    }
}

// Looks at direct children only, in child order, so the first of several equal names wins. Null
// means no match.
Host::Node* SoftBodyComponent::FindChild(const std::string& name, Host::Node& parent) {
    for (std::size_t i = 0; i < parent.childCount(); ++i)
        if (parent.GetChild(i)->name() == name)
            return parent.GetChild(i);
    return nullptr;
}

// Despite the name, infinities count too: the result is true unless all three components are
// finite.
bool SoftBodyComponent::CheckNaN(Vector3 pos) {
    return !std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z);
}

void SoftBodyComponent::OnInit(FObject*) {
    // A missing or unreadable skeleton stops the object here, with a message, rather than at the
    // first use of the rest positions.
    const std::string where = "soft body on '" + node().path() + "': ";
    std::vector<std::uint8_t> bytes;
    try {
        bytes = LoadSkeletonBytes();
    } catch (const std::exception& e) {
        throw std::runtime_error(where + "cannot load skeleton resource \"" + kSkeletonResource +
                                 "\": " + e.what());
    }
    // Frees the buffer of an earlier OnInit, which would leak once the pointer is overwritten.
    Release();
    meshBuffer = ConstructSBUFF(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    sBax = GetSBAX(meshBuffer);
    SB_NodePositions rest = GetSBUFF(meshBuffer);
    if (meshBuffer == nullptr || rest.positions == nullptr || rest.count <= 0)
        throw std::runtime_error(where + "skeleton resource \"" + kSkeletonResource +
                                 "\" is missing, unreadable or has no nodes");
    // UpdateTransforms and startCenter index with these four values unchecked, so a bad one has to
    // be refused here. With 50 nodes, 49 passes and 50 throws.
    for (std::int32_t index : {sBax.Center, sBax.X, sBax.Y, sBax.Z})
        if (index < 0 || index >= rest.count)
            throw std::runtime_error(where + "skeleton axis node " + std::to_string(index) +
                                     " is out of range (" + std::to_string(rest.count) + " nodes)");
    meshNodes.assign(rest.positions, rest.positions + rest.count);
    edges = ReadSkeletonEdges(bytes);
    // Rebuilt in step with edges: restLengths[i] belongs to edges[i]. Rest nodes at (0,0,0) and
    // (3,4,0) give a length of 5. The indices need no check here because ReadSkeletonEdges returns
    // no edges at all if one is out of range.
    restLengths.clear();
    for (const EdgeNodes& e : edges)
        restLengths.push_back((ToVector3(meshNodes[static_cast<std::size_t>(e.first)]) -
                               ToVector3(meshNodes[static_cast<std::size_t>(e.second)]))
                                  .magnitude());
    brokenEdges.clear();

    // Both vectors get one entry per skeleton node. jobPositions must keep this size, since
    // OnConstruct passes its data pointer on.
    jobPositions.assign(meshNodes.size(), norvik_float3{0.0f, 0.0f, 0.0f});
    _nodePositions.assign(meshNodes.size(), Vector3{});
    jobPosition = std::make_unique<NativeValue<norvik_float3>>(ToFloat3(node().position()));

    // An existing child is reused, so running OnInit again does not add a second one.
    _originPoint = FindChild(kOriginPointName, node());
    if (_originPoint == nullptr)
        _originPoint = node().CreateChild(kOriginPointName);
    startCenter = meshNodes[sBax.Center];
}

FComponent::Action SoftBodyComponent::OnConstruct(NativeCollection& data) {
    // Sized to full capacity up front, because the engine receives the data pointer together with
    // that capacity and the vector cannot grow behind it.
    netPackage1.assign(kHitCapacity, norvik_node_hit_record{});
    jobHitCount = std::make_unique<NativeValue<std::int32_t>>();
    netPackage2.assign(kBrokenCapacity, norvik_broken_edge_record{});
    jobBrokenCount = std::make_unique<NativeValue<std::int32_t>>();
    jobVelocity = std::make_unique<NativeValue<norvik_float3>>();

    // The rest pose, translated but not rotated: the engine applies the rotation itself.
    Vector3 origin = node().position();
    // The exchange buffer starts on the same pose, so nothing ever reads positions the engine
    // has not written (they are all overwritten at the first frame).
    for (std::size_t i = 0; i < meshNodes.size(); ++i) {
        // A rest node at (1,0,0) on a body at (10,0,5) starts at (11,0,5).
        _nodePositions[i] = ToVector3(meshNodes[i]) + origin;
        jobPositions[i] = ToFloat3(_nodePositions[i]);
    }

    d_softbody_comp_data record{};
    // The rotation must be read before the next line resets the node to identity, or the engine
    // would be given no rotation.
    record.rotation = ToQuaternion(node().rotation());
    node().SetLocalRotation(Quaternion::identity());
    record.skeleton = meshBuffer;
    record.positions_out = jobPositions.data();
    record.origin_in = jobPosition->GetUnsafePtr();
    record.hit_capacity = kHitCapacity;
    record.hit_count_out = jobHitCount->GetUnsafePtr();
    record.hits_out = netPackage1.data();
    record.broken_capacity = kBrokenCapacity;
    record.broken_count_out = jobBrokenCount->GetUnsafePtr();
    record.broken_out = netPackage2.data();
    record.velocity_out = jobVelocity->GetUnsafePtr();
    data.AddStruct(record);
    // Nothing is freed after set-up: the engine keeps writing to these buffers, which live until
    // OnComponentDestroy.
    static const Action nothing = [] {};
    return nothing;
}

void SoftBodyComponent::UpdateTransforms() {
    const SB_Axis& a = sBax;
    center = _nodePositions[a.Center];
    Vector3 r = _nodePositions[a.X] - center;
    float rLength = r.magnitude();
    // Nearly coincident nodes give a zero vector instead of a division by almost zero.
    rightDir = rLength > 0.00001f ? r / rLength : Vector3{};
    Vector3 u = _nodePositions[a.Y] - center;
    float uLength = u.magnitude();
    upDir = uLength > 0.00001f ? u / uLength : Vector3{};
    // Not normalised: if the deformed axes are no longer perpendicular, the result is shorter than
    // 1, about 0.87 for axes 60 degrees apart.
    forwardDir = Vector3::Cross(rightDir, upDir);
    // The skeleton's X axis points right; the look rotation turns +Z onto it, so a quarter turn
    // about the vertical first brings the body's own forward back onto +Z.
    _currentRotation =
        Quaternion::LookRotation(rightDir, upDir) * Quaternion::AngleAxis(90.0f, Vector3::up());
    // Solves center = position + rotation * startCenter for the position. With no rotation, a rest
    // centre of (0,1,0) and a current centre of (5,3,0) give (5,2,0).
    _currentPosition = center - _currentRotation * ToVector3(startCenter);
}

void SoftBodyComponent::PlaceOriginPoint() {
    UpdateTransforms();
    _originPoint->SetPositionAndRotation(_currentPosition, _currentRotation);
}

void SoftBodyComponent::OnAfterInit() {
    PlaceOriginPoint();
}

void SoftBodyComponent::OnTick(float) {
    PlaceOriginPoint();
    // CarStatistics::Speed is one shared value, so cars with their own controls must not overwrite
    // it.
    if (IsPlayerCar())
        CarStatistics::Speed = GetSpeed();
}

void SoftBodyComponent::OnBeforePhysicsTick() {
    // A body that has exploded numerically keeps its last finite pose.
    if (jobPositions.empty() || CheckNaN(ToVector3(jobPositions[0])))
        return;
    for (std::size_t i = 0; i < jobPositions.size(); ++i)
        _nodePositions[i] = ToVector3(jobPositions[i]);
    currentVelocity = ToVector3(jobVelocity->Value());
    if (jobBrokenCount) {
        // Limits reading to the records that exist: a count of 130 reads 100, a negative one reads
        // none. The edges are added to those of earlier ticks until ClearBrokenEdges.
        const std::int32_t count = std::clamp(jobBrokenCount->Value(), 0, kBrokenCapacity);
        for (std::int32_t i = 0; i < count; ++i)
            brokenEdges.emplace_back(netPackage2[static_cast<std::size_t>(i)].node1,
                                     netPackage2[static_cast<std::size_t>(i)].node2);
    }
}

void SoftBodyComponent::ShowRecordedPose(std::span<const norvik_float3> nodes, norvik_float3 velocity,
                                         std::span<const SbRaycastHit> hits) {
    // Saved on the first recorded pose only; on later calls _nodePositions already holds recorded
    // data and would overwrite the live pose.
    if (!recordedPose_) {
        livePose_ = _nodePositions;
        liveVelocity_ = currentVelocity;
        recordedPose_ = true;
    }
    // Like the engine's own results: a non-finite pose is not shown.
    if (!nodes.empty() && !CheckNaN(ToVector3(nodes[0])))
        for (std::size_t i = 0; i < std::min(nodes.size(), _nodePositions.size()); ++i)
            _nodePositions[i] = ToVector3(nodes[i]);
    if (!CheckNaN(ToVector3(velocity)))
        currentVelocity = ToVector3(velocity);
    // Only a view is stored, so the caller's hits must stay alive until the next pose or
    // ShowLivePose.
    recordedHits_ = hits;
    PlaceOriginPoint();
}

void SoftBodyComponent::ShowLivePose() {
    if (!recordedPose_)
        return;
    recordedPose_ = false;
    recordedHits_ = {};
    _nodePositions = livePose_;
    currentVelocity = liveVelocity_;
    PlaceOriginPoint();
}

// Each live record is converted into a local, so the callback must copy a hit it wants to keep.
void SoftBodyComponent::CheckPhysicsHits(const std::function<void(const SbRaycastHit&)>& callback) const {
    if (recordedPose_) {
        for (const SbRaycastHit& hit : recordedHits_)
            callback(hit);
        return;
    }
    if (!jobHitCount)
        return;
    // A count of 1200 is cut to the 1000 records allocated; a negative one makes the loop run zero
    // times.
    std::int32_t count = std::min(jobHitCount->Value(), kHitCapacity);
    for (std::int32_t i = 0; i < count; ++i) {
        const norvik_node_hit_record& h = netPackage1[i];
        SbRaycastHit hit{h.node_index, ToVector3(h.position), h.material_id, ToVector3(h.slip_velocity),
                         h.slip,       ToVector3(h.force)};
        callback(hit);
    }
}

// Swapping with an empty vector releases the memory, which clear() would not do. The null
// jobHitCount then makes CheckPhysicsHits report no live hits.
void SoftBodyComponent::OnComponentDestroy() {
    std::vector<norvik_float3>().swap(jobPositions);
    jobPosition.reset();
    jobVelocity.reset();
    std::vector<norvik_node_hit_record>().swap(netPackage1);
    std::vector<norvik_broken_edge_record>().swap(netPackage2);
    jobHitCount.reset();
    jobBrokenCount.reset();
    Release();
}

} // namespace NorvikEngine::Bridge
