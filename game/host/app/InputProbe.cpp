// The input probe's telemetry columns.
#include "host/app/InputProbe.h"

#include "host/core/Telemetry.h"
#include "host/devices/Input.h"

namespace NorvikEngine::Host {

// Each non-null entry gets its own listener, so a button listed twice counts two per click, and
// buttons added to the list later are not watched.
void InputProbe::Start() {
    for (Button* b : buttons)
        if (b)
            b->onClick.AddListener([this] { ++clicks; });
}

void InputProbe::Update() {
    Telemetry::Set("horizontal", Input::GetAxis("Horizontal"));
    Telemetry::Set("vertical", Input::GetAxis("Vertical"));
    Telemetry::Set("scroll", Input::GetAxis("Mouse ScrollWheel"));
    Telemetry::Set("clicks", clicks);
}

} // namespace NorvikEngine::Host
