// CarSampler: samples every car of the running world once per frame, in the world's object order,
// the way the per-frame telemetry does (the simulated time of each sample is that of the physics
// job whose results were just published). Anything that must see exactly the figures the
// telemetry writes (the instant replay's recorder) samples through its own CarSampler.
#pragma once

#include "telemetry/CarProbe.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace NorvikEngine::Bridge {
class FObject;
}

namespace NorvikEngine::Telemetry {

class CarSampler {
public:
    /// One car of the frame: its place among the world's cars, its object and its figures.
    using Visit = std::function<void(int carIndex, const Bridge::FObject& object, CarProbe& probe,
                                     const CarSample& sample)>;

    /// Samples every car of the running world and calls `visit` for each; false (and nothing
    /// visited) when no world runs. Keeps its probes while the cars stay the same, so a steady
    /// level allocates nothing here.
    bool SampleCars(const Visit& visit);
    /// The cars of the last SampleCars, in order (their probes stay valid until the next call).
    std::size_t carCount() const { return cars_.size(); }

private:
    struct Car {
        std::int32_t id = 0;
        const Bridge::FObject* object = nullptr;
        std::unique_ptr<CarProbe> probe;
    };
    bool SameCars(const std::vector<Bridge::FObject*>& objects) const;
    void FindCars(const std::vector<Bridge::FObject*>& objects);

    std::vector<Car> cars_;
    /// Every live object of the world when the cars were last found (a change means new cars).
    std::vector<std::pair<const Bridge::FObject*, std::int32_t>> objects_;
    const void* world_ = nullptr;
    float lastTimeScale_ = 1.0f; ///< the scale the job now published ran at
    CarSample sample_;
};

} // namespace NorvikEngine::Telemetry
