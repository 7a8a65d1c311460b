// ConstructSBUFF on arbitrary bytes: a handle or null, never a crash, a leak or an oversized
// allocation; a handle's accessors agree with the skeleton it holds.
#include <cstdint>
#include <cstdlib>

#include "norvik_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20) {
        return 0;
    }
    SB_Buffer* handle = ConstructSBUFF(data, static_cast<int32_t>(size));
    if (handle) {
        const SB_NodePositions p = GetSBUFF(handle);
        // Every node record takes 22 bytes, so no handle can claim more nodes than that allows.
        if (p.count < 0 || static_cast<size_t>(p.count) * 22u > size || (p.count > 0 && !p.positions)) {
            std::abort();
        }
        volatile float sink = 0;
        for (int32_t i = 0; i < p.count; ++i) {
            sink = sink + p.positions[i].x + p.positions[i].y + p.positions[i].z;
        }
        (void)GetSBAX(handle);
    }
    FreeSBUFF(handle);
    return 0;
}
