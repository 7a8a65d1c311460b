// The replay file: any bytes must be refused with a message or read; what is read must write back
// to the very same bytes (the format has one spelling for every replay).
#include "replay/ReplayFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace NorvikEngine::Replay;
    const std::span<const std::uint8_t> bytes(data, size);
    ReplayRing ring;
    LevelInfo level;
    std::string error;
    if (!ParseReplay(bytes, ring, level, error)) {
        if (error.empty() || ring.configured())
            std::abort(); // a refusal says why and leaves the ring alone
        return 0;
    }
    const std::vector<std::uint8_t> again = SerializeReplay(ring, level);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data))
        std::abort();
    return 0;
}
