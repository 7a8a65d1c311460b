// SerializeSkeletonBinary on arbitrary text: null with a message, or a binary skeleton that
// ConstructSBUFF accepts; never a crash, a leak or an exception across the export.
#include <cstdint>
#include <cstdlib>

#include "app/LastError.h"
#include "norvik_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20) {
        return 0;
    }
    uint64_t length = 1;
    uint8_t* binary = SerializeSkeletonBinary(data, static_cast<int32_t>(size), &length);
    if (!binary) {
        if (length != 0 || NorvikEngine::GetLastError()[0] == '\0') {
            std::abort();
        }
        return 0;
    }
    SB_Buffer* handle = ConstructSBUFF(binary, static_cast<int32_t>(length));
    if (!handle) {
        std::abort(); // what the converter writes, the reader must accept
    }
    FreeSBUFF(handle);
    FreeSerializeSkeletonBinary(binary);
    return 0;
}
