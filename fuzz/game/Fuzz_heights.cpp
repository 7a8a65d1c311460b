// Raw 16-bit height files: the first two bytes give the resolution the scene would ask for (little
// endian), the rest is the file. The reader must return resolution² heights in [0, 1] or refuse.
#include "FuzzHost.h"

#include "bridge/TerrainSources.h"

#include <cstdint>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const auto resolution = static_cast<std::int32_t>(static_cast<std::int16_t>(data[0] | (data[1] << 8)));
    const auto file = NorvikFuzz::Scratch() / "Terrains" / "f.raw";
    NorvikFuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
    try {
        const std::vector<float> heights = NorvikEngine::Bridge::LoadRawHeights(file, resolution);
        if (heights.size() != static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution))
            std::abort();
        for (float h : heights)
            if (!(h >= 0.0f && h <= 1.0f))
                std::abort();
    } catch (const std::runtime_error&) {
        // refused with a message naming the file
    }
    return 0;
}
