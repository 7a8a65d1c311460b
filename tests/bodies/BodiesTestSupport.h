// The bodies tests build their soft bodies with the soft-body tests' rig: the same construction
// path and game-side buffers, with small hit and broken-edge capacities.
#pragma once

#include "norvik_fixtures/SoftBodyTestSupport.h"

namespace BodiesTest {

using namespace SoftBodyTest;

struct SoftBodyRig : BodyRig {
    explicit SoftBodyRig(const SB_Config& config, norvik_float3 originIn = {0, 0, 0})
        : BodyRig(config, 4, 4, originIn) {}
};

} // namespace BodiesTest
