/*
 * Registers a frame callback that samples the cars and writes one host telemetry record for each.
 * A writer set as override is asked first, and its true result ends the frame before any sampling.
 */
#include "telemetry/CarTelemetry.h"

#include "telemetry/CarCsv.h"
#include "telemetry/CarSampler.h"

#include "bridge/FObject.h"

#include "host/app/HostApp.h"

#include <memory>

namespace NorvikEngine::Telemetry {

namespace {

std::function<bool()>& Override() {
    static std::function<bool()> writer;
    return writer;
}

void WriteCars(CarSampler& sampler) {
    const auto& columns = CarColumns();
    Host::Telemetry::Declare(columns);
    if (Override() && Override()())
        return;
    sampler.SampleCars([&](int index, const Bridge::FObject& object, CarProbe&, const CarSample& sample) {
        const std::vector<std::optional<double>> values = CarValues(index, object.Id(), sample);
        Host::Telemetry::AddRecord();
        // Values are matched to columns by position, so CarValues must keep the order and length
        // of CarColumns.
        for (std::size_t c = 0; c < columns.size(); ++c)
            Host::Telemetry::SetInRecord(columns[c], values[c]);
    });
}

} // namespace

void InstallCarTelemetry() {
    // Shared ownership lets copies of the callback use one sampler and its history.
    auto sampler = std::make_shared<CarSampler>();
    Host::Telemetry::SetFrameSource([sampler] { WriteCars(*sampler); });
}

void SetCarLinesOverride(std::function<bool()> writer) {
    Override() = std::move(writer);
}

} // namespace NorvikEngine::Telemetry
