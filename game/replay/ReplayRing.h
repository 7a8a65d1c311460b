// ReplayRing: the instant replay's memory. A fixed ring of the last frames of every car of a
// level: each frame's telemetry columns, each car's figures (what its telemetry line holds), its
// strongest contact hits, each wheel's slip and contact point, every published node position, and
// how many skid marks each mark mesh held. Sized once, when the level's cars are known; recording
// a frame writes into the oldest slot and never allocates.
//
// The records are plain fixed-size structs, so the replay file (ReplayFile.h) stores them as they
// are. Depends on the engine's public header only.
#pragma once

#include "norvik_engine.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace NorvikEngine::Replay {

/// The frame's own telemetry columns.
struct FrameRecord {
    std::int64_t frame = 0;  ///< host frame number (1 = first)
    float time = 0.0f;       ///< game time, s
    float unscaledDt = 0.0f; ///< real frame time, s
    float timeScale = 1.0f;  ///< host time scale
    std::uint32_t reserved = 0;
};
static_assert(sizeof(FrameRecord) == 24);

/// One contact hit of a car's frame (what the crash sound needs).
struct HitRecord {
    std::int32_t node = 0;
    norvik_float3 position{}; ///< world, m
    norvik_float3 force{};    ///< mean contact force of the frame, N
    float avgSlip = 0.0f;     ///< smoothed slip speed, m/s
};
static_assert(sizeof(HitRecord) == 32);

/// One car in one frame: the figures its telemetry line holds, in the line's units, and its
/// strongest hits.
struct CarRecord {
    static constexpr int kHits = 4;
    norvik_float3 position{};     ///< body frame origin, world m
    norvik_quaternion rotation{}; ///< body frame orientation
    norvik_float3 velocity{};     ///< node 0, m/s
    float speedKmh = 0.0f;        ///< km/h
    float forwardKmh = 0.0f;      ///< km/h
    float yaw = 0.0f;             ///< degrees
    float pitch = 0.0f;           ///< degrees
    float roll = 0.0f;            ///< degrees
    float upY = 1.0f;             ///< roof axis, vertical component
    float lateralG = 0.0f;        ///< g
    float longitudinalG = 0.0f;   ///< g
    float rpm = 0.0f;             ///< rpm
    float clutchTorque = 0.0f;    ///< N·m
    float throttle = 0.0f;        ///< [0, 1]
    float brake = 0.0f;           ///< [0, 1]
    float steering = 0.0f;        ///< [-1, 1]
    float deformation = 0.0f;     ///< largest permanent dent so far, m
    std::int32_t gear = 0;        ///< -1 reverse, 0 neutral, 1.. forward
    std::uint8_t tractionControl = 0, antiLock = 0, finite = 1;
    std::uint8_t hitCount = 0; ///< [0, kHits]
    HitRecord hits[kHits]{};   ///< strongest first
};
static_assert(sizeof(CarRecord) == 232);

/// One wheel of a car in one frame.
struct WheelRecord {
    float speed = 0.0f;         ///< tread speed, m/s
    float slip = 0.0f;          ///< |mean slip velocity|, m/s
    float toe = 0.0f;           ///< degrees
    float camber = 0.0f;        ///< degrees
    norvik_float3 slipVector{}; ///< mean slip velocity, m/s
    norvik_float3 hitPoint{};   ///< contact point, world m; zero in the air
    std::uint8_t contact = 0;   ///< pressed on the ground in the frame
    std::uint8_t reserved[3]{};
};
static_assert(sizeof(WheelRecord) == 44);

/// What the ring holds of one car in every frame.
struct CarLayout {
    std::int32_t carId = 0;      ///< the car object's instance id when recorded
    std::uint32_t nodeCount = 0; ///< published node positions
    std::uint32_t wheelCount = 0;
};
static_assert(sizeof(CarLayout) == 12);

class ReplayRing {
public:
    /// 20 s of world frames of 0.0165 s.
    static constexpr int kDefaultCapacity = 1213;

    /// Sizes the ring for these cars and mark meshes; empties it. The only allocation.
    void Configure(std::span<const CarLayout> cars, std::uint32_t markMeshes,
                   int capacity = kDefaultCapacity);
    void Clear();

    bool configured() const { return capacity_ > 0; }
    int capacity() const { return capacity_; }
    /// Frames held, at most capacity().
    int size() const { return size_; }
    std::span<const CarLayout> cars() const { return cars_; }
    std::uint32_t markMeshes() const { return markMeshes_; }
    /// Bytes of frame storage (what capacity() frames take).
    std::size_t bytes() const;
    /// Bytes one frame of these cars takes.
    static std::size_t FrameBytes(std::span<const CarLayout> cars, std::uint32_t markMeshes);

    /// Starts a new frame in the oldest slot (dropping that frame when the ring is full); fill
    /// its records through the mutable accessors with index size() - 1.
    void Push(const FrameRecord& frame);

    // Frame `i`: 0 is the oldest held, size() - 1 the newest.
    const FrameRecord& frame(int i) const { return frames_[Slot(i)]; }
    FrameRecord& frame(int i) { return frames_[Slot(i)]; }
    const CarRecord& car(int i, std::size_t c) const { return carRecords_[Slot(i) * cars_.size() + c]; }
    CarRecord& car(int i, std::size_t c) { return carRecords_[Slot(i) * cars_.size() + c]; }
    std::span<const WheelRecord> wheels(int i, std::size_t c) const;
    std::span<WheelRecord> wheels(int i, std::size_t c);
    std::span<const norvik_float3> nodes(int i, std::size_t c) const;
    std::span<norvik_float3> nodes(int i, std::size_t c);
    std::span<const std::int32_t> marks(int i) const;
    std::span<std::int32_t> marks(int i);

private:
    std::size_t Slot(int i) const { return static_cast<std::size_t>((first_ + i) % capacity_); }

    std::vector<CarLayout> cars_;
    std::vector<std::size_t> nodeOffset_, wheelOffset_; ///< per car, within one frame
    std::size_t nodesPerFrame_ = 0, wheelsPerFrame_ = 0;
    std::uint32_t markMeshes_ = 0;
    int capacity_ = 0, first_ = 0, size_ = 0;
    std::vector<FrameRecord> frames_;
    std::vector<CarRecord> carRecords_;
    std::vector<WheelRecord> wheelRecords_;
    std::vector<norvik_float3> nodes_;
    std::vector<std::int32_t> marks_;
};

} // namespace NorvikEngine::Replay
