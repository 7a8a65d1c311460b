#include "telemetry/CarTelemetry.h"

#include "telemetry/CarCsv.h"
#include "telemetry/CarProbe.h"

#include "bridge/FWorld.h"

#include "host/app/HostApp.h"

#include <map>
#include <memory>

namespace NorvikEngine::Telemetry {

namespace {

struct CarTelemetryState {
    std::map<std::int32_t, std::unique_ptr<CarProbe>> probes; ///< by object instance id
    const Bridge::FWorld* world = nullptr;
    float lastTimeScale = 1.0f; ///< the scale the job now published ran at
};

void WriteCars(CarTelemetryState& state) {
    const auto& columns = CarColumns();
    Host::Telemetry::Declare(columns);
    Bridge::FWorld* world = Bridge::FWorld::IsStarted() ? Bridge::FWorld::instance() : nullptr;
    if (world != state.world) { // a new level: new cars
        state.probes.clear();
        state.world = world;
        state.lastTimeScale = Bridge::FWorld::currentTimeScale;
    }
    if (!world)
        return;
    // The results published this frame come from the job launched last frame.
    const float dt = CarProbe::SimulatedFrameTime(state.lastTimeScale);
    state.lastTimeScale = Bridge::FWorld::currentTimeScale;
    std::map<std::int32_t, std::unique_ptr<CarProbe>> seen;
    int index = 0;
    for (const Bridge::FObject* object : world->_objects) {
        if (!object || object->isDisposed)
            continue;
        auto it = state.probes.find(object->Id());
        std::unique_ptr<CarProbe> probe =
            it != state.probes.end() ? std::move(it->second) : CarProbe::Find(*object);
        if (!probe)
            continue;
        const std::vector<std::optional<double>> values = CarValues(index++, object->Id(), probe->Sample(dt));
        Host::Telemetry::AddRecord();
        for (std::size_t c = 0; c < columns.size(); ++c)
            Host::Telemetry::SetInRecord(columns[c], values[c]);
        seen.emplace(object->Id(), std::move(probe));
    }
    state.probes = std::move(seen);
}

} // namespace

void InstallCarTelemetry() {
    auto state = std::make_shared<CarTelemetryState>();
    Host::Telemetry::SetFrameSource([state] { WriteCars(*state); });
}

} // namespace NorvikEngine::Telemetry
