/*
 * Defines the column names of the car CSV and produces the matching values. CarColumns and
 * CarValues are two separate lists tied only by position, so a column added, moved or removed in
 * one needs the same change in the other. AppendField then turns each value into text.
 */
#include "telemetry/CarCsv.h"

#include <cstdio>

namespace NorvikEngine::Telemetry {

namespace {
// CarValues writes a wheel's values in this same order, and takes the number of blanks for a
// missing wheel from this array's length.
constexpr const char* kWheelFields[] = {"speed_ms", "slip_ms", "contact", "toe_deg", "camber_deg"};
} // namespace

const std::vector<std::string>& FrameColumns() {
    static const std::vector<std::string> columns{"frame", "time", "unscaled_dt", "time_scale"};
    return columns;
}

// Built once on the first call and kept for the life of the program, so the returned reference
// stays valid. The list holds 21 car columns, 4 wheels of 5 columns each, then 4 closing ones: 45
// in all.
const std::vector<std::string>& CarColumns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> c{"car",      "car_id", "x",         "y",           "z",       "vx",
                                   "vy",       "vz",     "speed_kmh", "forward_kmh", "yaw_deg", "pitch_deg",
                                   "roll_deg", "up_y",   "lat_g",     "rpm",         "gear",    "clutch_nm",
                                   "throttle", "brake",  "steering"};
        for (int w = 0; w < kCsvWheels; ++w)
            for (const char* f : kWheelFields) {
                char name[32];
                // Wheels count from zero, giving names such as w0_speed_ms and w3_camber_deg.
                std::snprintf(name, sizeof name, "w%d_%s", w, f);
                c.emplace_back(name);
            }
        for (const char* f : {"tc_active", "abs_active", "deform_m", "finite"})
            c.emplace_back(f);
        return c;
    }();
    return columns;
}

std::vector<std::optional<double>> CarValues(int carIndex, int carId, const CarSample& s) {
    std::vector<std::optional<double>> v{static_cast<double>(carIndex),
                                         static_cast<double>(carId),
                                         s.position.x,
                                         s.position.y,
                                         s.position.z,
                                         s.velocity.x,
                                         s.velocity.y,
                                         s.velocity.z,
                                         s.speedKmh,
                                         s.forwardKmh,
                                         s.yaw,
                                         s.pitch,
                                         s.roll,
                                         s.upY,
                                         s.lateralG,
                                         s.rpm,
                                         static_cast<double>(s.gear),
                                         s.clutchTorque,
                                         s.throttle,
                                         s.brake,
                                         s.steering};
    for (std::size_t w = 0; w < static_cast<std::size_t>(kCsvWheels); ++w) {
        if (w < s.wheels.size()) {
            const WheelSample& ws = s.wheels[w];
            for (double x : {double(ws.speed), double(ws.slip), ws.contact ? 1.0 : 0.0, double(ws.toe),
                             double(ws.camber)})
                v.emplace_back(x);
        } else {
            // Blanks keep the later columns in place. A three-wheeled car gets five empty values
            // for w3, and its row still has 45 entries.
            v.insert(v.end(), std::size(kWheelFields), std::nullopt);
        }
    }
    for (double x : {s.tractionControlActive ? 1.0 : 0.0, s.antiLockActive ? 1.0 : 0.0, double(s.deformation),
                     s.finite ? 1.0 : 0.0})
        v.emplace_back(x);
    return v;
}

// Adds no separator, so the caller must write the commas, including those around an empty field.
void AppendField(std::string& line, std::optional<double> value) {
    if (!value)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", *value);
    line += text;
}

} // namespace NorvikEngine::Telemetry
