// Cars the game drives itself. TrafficRoute holds a closed road centre line; TrafficDriver, on a
// car's root beside its soft body, gives the car its own controls and each frame steers at a point
// ahead on the line, holds a set speed, and stops behind a car in its lane; held up there for a
// while, it goes round on the left at half speed. Without a route or at
// cruise speed 0 the car stays parked with its brake held. The route's cars are authored
// inactive and the route wakes as many as the traffic-count preference asks for. CarPaint gives a car another
// colour.
#pragma once

#include "visuals/TrafficRules.h"

#include "bridge/CarInputs.h"
#include "bridge/FrameOrder.h"

#include "host/scene/Node.h"

#include <cstddef>
#include <vector>

namespace NorvikEngine::Bridge {
class EngineComponent;
class SoftBodyComponent;
} // namespace NorvikEngine::Bridge

namespace NorvikEngine::Visuals {

class TrafficDriver;

class TrafficRoute : public Host::Behaviour {
public:
    /// The preference that picks how many of the route's cars drive (0 to kMaxCars).
    static constexpr const char* kCountKey = "TRAFFIC_COUNT";
    static constexpr int kMaxCars = 8;
    static constexpr int kDefaultCount = 4;

    /// The road's centre line on the ground plane, world (x, z), in driving order; closed.
    std::vector<Host::Vector2> points;
    /// The cars that may drive it, authored inactive: the first (preference) of them join the level.
    std::vector<TrafficDriver*> cars;

    /// The stored traffic count, clamped to 0..kMaxCars.
    static int StoredCount();

protected:
    void Awake() override;
};

class TrafficDriver : public Host::Behaviour {
public:
    /// Its controls reach the physics job of the same frame (FrameOrder.h).
    TrafficDriver() { SetExecutionOrder(Bridge::FrameOrder::kGameLogic); }

    float cruiseSpeed = 0.0f;      ///< km/h; 0 parks the car
    TrafficRoute* route = nullptr; ///< set by the route that wakes the car
    DriverTuning tuning;
    Bridge::CarControls controls; ///< what the car's engine and steering read

    /// Starts over after the car was put back on its spawn pose: brake held, no pass under way.
    void Restart();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    float GapAhead() const;

    Bridge::SoftBodyComponent* body = nullptr;
    Bridge::EngineComponent* engine = nullptr;
    std::size_t nearest = 0;
    float blockedFor = 0.0f;  ///< s stopped behind a car
    float passingLeft = 0.0f; ///< m still to drive beside the centre line
};

class CarPaint : public Host::Behaviour {
public:
    Host::Color color = Host::Color::white();

protected:
    void Awake() override;
};

} // namespace NorvikEngine::Visuals
