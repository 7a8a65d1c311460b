// The game's per-car telemetry: at the end of every frame, one CSV line per car of the running
// world with the car's CarSample (columns: CarCsv.h), written through the host's telemetry.
#pragma once

namespace NorvikEngine::Telemetry {

/// Makes every telemetry file of this process carry the car columns (call once, before a run).
void InstallCarTelemetry();

} // namespace NorvikEngine::Telemetry
