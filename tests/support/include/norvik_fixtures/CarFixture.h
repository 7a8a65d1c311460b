// A complete car assembled from records, driven through the C exports only: a box-lattice chassis
// with four node wheels (hubs, a zig-zag tread of 12 nodes, spokes), steerable front wheels on a
// kingpin with track rods, a rear-drive engine with two differentials, stability control and
// steering. All game-side exchange cells live in the Car, which never moves once made.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "norvik_engine.h"
#include "norvik_fixtures/Scenes.h"
#include "norvik_fixtures/Skeletons.h"

namespace VehicleCar {

struct CarOptions {
    /// World offset of the body, m (the tyres touch y = 0 for origin.y = 0).
    norvik_float3 origin{0, 0.02f, 0};
    bool steering = true;
    bool esc = true;
    bool tcEnabled = false;
    bool absEnabled = false;
    /// Relative track-rod change at full lock is steerRange / 2.
    float steerRange = 0.1f;
    /// Lattice cells of the chassis (x, y, z); the default gives 30 chassis nodes.
    int chassisX = 3, chassisY = 2, chassisZ = 5;
    /// Chassis node mass, kg, and chassis edge spring and damping, N/m and N·s/m.
    float nodeMass = 20.0f, spring = 400000.0f, damping = 1200.0f;
    /// Send a body collider (type id 6) over the chassis surface, for body-to-body contact.
    bool bodyCollider = false;
};

/// Game-side cells of one wheel.
struct WheelCells {
    float torque = 0, speed = 0;
    norvik_float3 slip{}, force{}, hitPoint{};
    std::vector<int32_t> tread;
    d_wheel_comp_data record{};
};

class Car {
public:
    explicit Car(const CarOptions& options = {});
    Car(const Car&) = delete;
    Car& operator=(const Car&) = delete;

    /// Command 0 with the whole record list; false (and the last error) when the engine refused it.
    bool AddTo(int32_t id);

    /// Position of the chassis centre node after the last frame, m.
    norvik_float3 Centre() const;
    /// Speed along the body's forward direction from the published positions and node-0 velocity, m/s.
    float ForwardSpeed() const;
    int NodeCount() const { return static_cast<int>(skeleton.Nodes.size()); }

    // Inputs, written by the test before each frame.
    float throttle = 0, brake = 0, steeringInput = 0;
    uint8_t tcEnabled = 0, absEnabled = 0;

    // Outputs.
    float rpm = 0, clutchTorque = 0, escSpeed = 0;
    int32_t gear = -9;
    std::array<WheelCells, 4> wheels; ///< front left, front right, rear left, rear right

    NorvikFixtures::Skeleton skeleton;
    std::unique_ptr<NorvikFixtures::SkeletonHandle> handle;
    std::unique_ptr<NorvikFixtures::SoftBodyExchange> body;
    int32_t leftRodEdge = -1, rightRodEdge = -1;

    d_fobject_data idRecord{};
    d_engine_data engineRecord{};
    std::vector<float> torquePoints{1000, 0.6f, 2500, 0.9f, 4000, 1.0f, 5000, 0.85f};
    std::vector<float> gearRatios{3.5f, 0.0f, 3.2f, 2.1f, 1.5f, 1.1f, 0.9f};
    std::array<d_differential_data, 2> differentials{};
    d_esc_data escRecord{};
    d_steering_data steeringRecord{};
    /// Chassis surface triangles (node index triples, wound outwards) and their record.
    std::vector<int32_t> triangles;
    d_nodes_collider_comp_data colliderRecord{};
    CarOptions options;
};

/// The `options` of a car of about 300 nodes (a 5 x 4 x 12 chassis): the benchmark car.
CarOptions BenchCarOptions();

/// A world with the default material and a flat 500 m terrain centred on the origin.
class CarWorld {
public:
    CarWorld();
    void Frames(int n) { world.Frames(n); }
    NorvikFixtures::World world;
    std::unique_ptr<NorvikFixtures::TerrainFixture> terrain;
};

} // namespace VehicleCar
