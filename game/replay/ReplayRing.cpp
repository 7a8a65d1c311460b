/*
 * Keeps the last frames of a level in flat arrays, one per kind of record, each cut into equal
 * parts per slot. Configure fixes the layout and must come before Push or any frame accessor. Push
 * moves the window of held frames on, and the accessors turn a frame's age and a car index into a
 * place in the arrays.
 */
#include "replay/ReplayRing.h"

#include <stdexcept>

namespace NorvikEngine::Replay {

void ReplayRing::Configure(std::span<const CarLayout> cars, std::uint32_t markMeshes, int capacity) {
    if (capacity <= 0)
        throw std::invalid_argument("replay ring capacity must be positive");
    cars_.assign(cars.begin(), cars.end());
    nodeOffset_.clear();
    wheelOffset_.clear();
    nodesPerFrame_ = wheelsPerFrame_ = 0;
    // Running totals give each car its start within a frame. Cars of 100 and 50 nodes get offsets
    // 0 and 100 with 150 nodes per frame, so car 1 in slot 2 starts at 2 × 150 + 100 = 400.
    for (const CarLayout& c : cars_) {
        nodeOffset_.push_back(nodesPerFrame_);
        wheelOffset_.push_back(wheelsPerFrame_);
        nodesPerFrame_ += c.nodeCount;
        wheelsPerFrame_ += c.wheelCount;
    }
    markMeshes_ = markMeshes;
    capacity_ = capacity;
    const auto frames = static_cast<std::size_t>(capacity);
    frames_.assign(frames, FrameRecord{});
    carRecords_.assign(frames * cars_.size(), CarRecord{});
    wheelRecords_.assign(frames * wheelsPerFrame_, WheelRecord{});
    nodes_.assign(frames * nodesPerFrame_, norvik_float3{});
    marks_.assign(frames * markMeshes_, 0);
    first_ = size_ = 0;
}

// Forgets the frames but keeps layout and storage, so recording can go on without another
// Configure.
void ReplayRing::Clear() {
    first_ = size_ = 0;
}

std::size_t ReplayRing::FrameBytes(std::span<const CarLayout> cars, std::uint32_t markMeshes) {
    std::size_t bytes = sizeof(FrameRecord) + markMeshes * sizeof(std::int32_t);
    for (const CarLayout& c : cars)
        bytes += sizeof(CarRecord) + c.wheelCount * sizeof(WheelRecord) + c.nodeCount * sizeof(norvik_float3);
    return bytes;
}

// Counts the full capacity, however few frames are held.
std::size_t ReplayRing::bytes() const {
    return static_cast<std::size_t>(capacity_) * FrameBytes(cars_, markMeshes_);
}

// Writes only the frame record; the slot's cars, wheels, nodes and marks keep their former
// contents until the caller fills them.
void ReplayRing::Push(const FrameRecord& frame) {
    if (capacity_ == 0)
        throw std::logic_error("replay ring used before it was configured");
    // With capacity 3 and slots 0 to 2 full, `first_` becomes 1 and the newest frame, index 2,
    // lands in slot (1 + 2) % 3 = 0, where the oldest was.
    if (size_ == capacity_)
        first_ = (first_ + 1) % capacity_;
    else
        ++size_;
    this->frame(size_ - 1) = frame;
}

// Spans point straight into the ring's storage, so Configure invalidates them and a later Push may
// reuse their slot.
std::span<const WheelRecord> ReplayRing::wheels(int i, std::size_t c) const {
    return {wheelRecords_.data() + Slot(i) * wheelsPerFrame_ + wheelOffset_[c], cars_[c].wheelCount};
}
std::span<WheelRecord> ReplayRing::wheels(int i, std::size_t c) {
    return {wheelRecords_.data() + Slot(i) * wheelsPerFrame_ + wheelOffset_[c], cars_[c].wheelCount};
}
std::span<const norvik_float3> ReplayRing::nodes(int i, std::size_t c) const {
    return {nodes_.data() + Slot(i) * nodesPerFrame_ + nodeOffset_[c], cars_[c].nodeCount};
}
std::span<norvik_float3> ReplayRing::nodes(int i, std::size_t c) {
    return {nodes_.data() + Slot(i) * nodesPerFrame_ + nodeOffset_[c], cars_[c].nodeCount};
}
std::span<const std::int32_t> ReplayRing::marks(int i) const {
    return {marks_.data() + Slot(i) * markMeshes_, markMeshes_};
}
std::span<std::int32_t> ReplayRing::marks(int i) {
    return {marks_.data() + Slot(i) * markMeshes_, markMeshes_};
}

} // namespace NorvikEngine::Replay
