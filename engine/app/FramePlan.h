// Which objects of a physics job need the per-step barriers.
//
// Only body contact couples objects within a step: everything else an object does in a step reads
// its own state and the static world. An object that cannot reach another body during the whole
// frame is therefore stepped through all of the frame's steps on one thread, with no barrier;
// the rest keep the two barriers per step. The split is made at the frame's start from state
// alone (positions, velocities, the frame's length), never from timing or the worker count, so
// every pool gives the same bits.
#pragma once

#include <cstdint>
#include <vector>

#include "math/float3.h"

namespace App {

/// The box an object's body may reach during the coming frame, metres.
struct ContactReach {
    NorvikEngine::float3 min, max;
    /// False for an object that takes no part in body contact (its box is then unused).
    bool takesPart = false;
};

/// shared[i] = 1 when reach i takes part and its box touches (inclusive on every face) the box of
/// another reach that takes part, else 0. Boxes must not hold NaN. A sweep along x over `order`,
/// a scratch array: allocates nothing once both arrays have room for every reach.
void MarkSharedReaches(const std::vector<ContactReach>& reaches, std::vector<int32_t>& order,
                       std::vector<uint8_t>& shared);

} // namespace App
