// The game's per-car telemetry: at the end of every frame, one CSV line per car of the running
// world with the car's CarSample (columns: CarCsv.h), written through the host's telemetry.
#pragma once

#include <functional>

namespace NorvikEngine::Telemetry {

/// Makes every telemetry file of this process carry the car columns (call once, before a run).
void InstallCarTelemetry();

/// While set, each frame's car lines come from `writer` when it returns true (a replay playing
/// back writes the recorded lines); the live cars are then not sampled, so their history goes on
/// unbroken when the drive resumes. An empty function removes it.
void SetCarLinesOverride(std::function<bool()> writer);

} // namespace NorvikEngine::Telemetry
