// The scripted-input timeline: any JSON must parse into a script or be refused with a message,
// and a parsed script must feed its frames into the input system.
#include "FuzzHost.h"

#include "host/app/ScriptedInput.h"
#include "host/core/ContentLimits.h"

#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace NorvikEngine::Host;
    NorvikFuzz::StartHost();
    nlohmann::json j = ContentLimits::ParseJson(data, data + size, false);
    if (j.is_discarded())
        return 0;
    try {
        ScriptedInput script = ScriptedInput::Parse(j, "fuzz");
        for (std::int64_t frame = 1; frame <= 8; ++frame) {
            script.Feed(frame);
            HostApp::UpdateFrame(1.0f / 60.0f);
            HostApp::EndFrame();
        }
    } catch (const std::runtime_error&) {
        // refused with a message naming the step
    }
    return 0;
}
