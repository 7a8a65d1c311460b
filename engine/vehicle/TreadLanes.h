// The tread drive eight nodes at a time with AVX2, for processors that have it. Internal to the
// wheel: WheelComponent::DriveTreadNodes calls it and drives what is left four and one at a time.
#pragma once

#include <cstddef>

#include "math/float3.h"
#include "softbody/SoftBodyTypes.h"

namespace NorvikEngine {

// Per-axis limits on a tread node. They keep one bad step (a tread node jammed into scenery, a
// huge brake torque against a tiny radius) from launching the node; in normal driving neither is
// ever reached.
inline constexpr float TREAD_FORCE_LIMIT = 5000.0f;    // N per axis
inline constexpr float TREAD_VELOCITY_LIMIT = 1000.0f; // m/s per axis

namespace TreadLanes {

/// Drives treads[0 .. 8k) for the largest 8k ≤ n, node by node to the bits of the one-node drive,
/// adding their speeds to `speed` in node order; returns 8k. Only when the processor has AVX2
/// (ProcessorHasAvx2) and no node repeats among the treads and hubs.
size_t DriveEights(node_cl* const* treads, size_t n, const node_cl& evenHub, const node_cl& oddHub,
                   const float3& axle, float tau, float& speed);

} // namespace TreadLanes
} // namespace NorvikEngine
