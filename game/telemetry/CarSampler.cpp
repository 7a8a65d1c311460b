/*
 * Walks the running world's objects once per frame, measures each car through a probe that lives
 * across frames, and hands the result to the visitor. The live object list is first compared with
 * the one remembered, and probes are matched up again only when it differs. The time scale is kept
 * one call behind, so the figures rely on one call per frame.
 */
#include "telemetry/CarSampler.h"

#include "bridge/FObject.h"
#include "bridge/FWorld.h"

#include <map>

namespace NorvikEngine::Telemetry {

bool CarSampler::SameCars(const std::vector<Bridge::FObject*>& objects) const {
    std::size_t i = 0;
    for (const Bridge::FObject* object : objects) {
        if (!object || object->isDisposed)
            continue;
        // The id is checked beside the pointer so that a new object at a reused address counts as
        // a change.
        if (i >= objects_.size() || objects_[i].first != object || objects_[i].second != object->Id())
            return false;
        ++i;
    }
    return i == objects_.size();
}

void CarSampler::FindCars(const std::vector<Bridge::FObject*>& objects) {
    // Probes of cars that stay keep their history (a car added or removed leaves the others' figures).
    std::map<std::int32_t, std::unique_ptr<CarProbe>> old;
    for (Car& c : cars_)
        old.emplace(c.id, std::move(c.probe));
    cars_.clear();
    objects_.clear();
    for (const Bridge::FObject* object : objects) {
        if (!object || object->isDisposed)
            continue;
        objects_.emplace_back(object, object->Id());
        auto it = old.find(object->Id());
        std::unique_ptr<CarProbe> probe = it != old.end() ? std::move(it->second) : CarProbe::Find(*object);
        // Objects without a probe stay in objects_, so a non-car does not cause a new search every
        // frame.
        if (probe)
            cars_.push_back(Car{object->Id(), object, std::move(probe)});
    }
}

bool CarSampler::SampleCars(const Visit& visit) {
    Bridge::FWorld* world = Bridge::FWorld::IsStarted() ? Bridge::FWorld::instance() : nullptr;
    if (world != world_) { // a new level: new cars
        cars_.clear();
        objects_.clear();
        world_ = world;
        lastTimeScale_ = Bridge::FWorld::currentTimeScale;
    }
    if (!world)
        return false;
    // The results published this frame come from the job launched last frame.
    const float dt = CarProbe::SimulatedFrameTime(lastTimeScale_);
    lastTimeScale_ = Bridge::FWorld::currentTimeScale;
    if (!SameCars(world->_objects))
        FindCars(world->_objects);
    int index = 0;
    for (Car& car : cars_) {
        // One sample_ serves all cars in turn, so a visitor must copy whatever it keeps.
        car.probe->Sample(dt, sample_);
        visit(index++, *car.object, *car.probe, sample_);
    }
    return true;
}

} // namespace NorvikEngine::Telemetry
