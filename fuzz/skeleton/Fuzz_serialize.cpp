// SerializeSkeletonBinary on arbitrary text: {null, 0} with a message, or a binary skeleton that
// ConstructSBUFF accepts; never a crash, a leak or an exception across the export.
#include <cstdint>
#include <cstdlib>

#include "app/LastError.h"
#include "norvik_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20) {
        return 0;
    }
    const norvik_skeleton_binary binary = SerializeSkeletonBinary(data, static_cast<int32_t>(size));
    if (!binary.data) {
        if (binary.length != 0 || NorvikEngine::GetLastError()[0] == '\0') {
            std::abort();
        }
        return 0;
    }
    SB_Buffer* handle = ConstructSBUFF(binary.data, static_cast<int32_t>(binary.length));
    if (!handle) {
        std::abort(); // what the converter writes, the reader must accept
    }
    FreeSBUFF(handle);
    FreeSerializeSkeletonBinary(binary.data);
    return 0;
}
