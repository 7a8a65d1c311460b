// The preferences file: any bytes must open (defaults at worst) and every value read must survive
// a write and a second open unchanged.
#include "FuzzHost.h"

#include "host/core/Preferences.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using NorvikEngine::Host::Preferences;
    NorvikFuzz::StartHost();
    const auto folder = NorvikFuzz::Scratch() / "prefs";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    NorvikFuzz::WriteFile(folder / "preferences.json",
                          std::string_view(reinterpret_cast<const char*>(data), size));
    Preferences::Open(folder);
    const char* keys[] = {"LAST_SELECTED_TRACK_MAP", "LAST_SELECTED_CAR",   "DATA_COLLECTION_ENABLED",
                          "SOUND_VOLUME_VALUE",      "STEERING_SENS_VALUE", "A"};
    int ints[6];
    float floats[6];
    bool hasKey[6];
    for (int i = 0; i < 6; ++i) {
        ints[i] = Preferences::GetInt(keys[i], -7);
        floats[i] = Preferences::GetFloat(keys[i], -7.0f);
        hasKey[i] = Preferences::HasKey(keys[i]);
        if (!std::isfinite(floats[i]))
            std::abort(); // a value read must be usable
    }
    Preferences::Save();
    Preferences::Open(folder);
    if (!Preferences::loadWarning().empty())
        std::abort(); // what the store wrote it must read back cleanly
    for (int i = 0; i < 6; ++i)
        if (Preferences::GetInt(keys[i], -7) != ints[i] ||
            Preferences::GetFloat(keys[i], -7.0f) != floats[i] || Preferences::HasKey(keys[i]) != hasKey[i])
            std::abort();
    return 0;
}
