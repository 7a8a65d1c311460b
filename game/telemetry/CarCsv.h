// The per-car CSV columns shared by the game's telemetry and the drive test tool: one line per car
// and frame, the frame's own columns first (frame, time, unscaled_dt, time_scale), then these.
#pragma once

#include "telemetry/CarState.h"

#include <optional>
#include <string>
#include <vector>

namespace NorvikEngine::Telemetry {

/// Wheels with their own columns (front left, front right, rear left, rear right in the car's
/// order); further wheels are left out, missing ones written empty.
inline constexpr int kCsvWheels = 4;

/// The frame's columns that every telemetry file starts with.
const std::vector<std::string>& FrameColumns();
/// The car's columns, in order: car, car_id, then the sample's figures (README: telemetry).
const std::vector<std::string>& CarColumns();

/// One value per car column; empty for a value the car does not have (a wheel it lacks).
std::vector<std::optional<double>> CarValues(int carIndex, int carId, const CarSample& sample);

/// A CSV field: "%.9g" (every float exactly), nothing for an empty value.
void AppendField(std::string& line, std::optional<double> value);

} // namespace NorvikEngine::Telemetry
