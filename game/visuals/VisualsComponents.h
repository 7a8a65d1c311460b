// The presentation's component registrations.
#pragma once

namespace NorvikEngine::Visuals {

/// Car input, the traffic driver and car paint.
void RegisterCarInputComponents();
/// Car audio, wheel effects and skid marks, gauges, shadows and the soft bodies' debug view.
void RegisterPresentationComponents();
/// Both of the above.
void RegisterComponents();

} // namespace NorvikEngine::Visuals
