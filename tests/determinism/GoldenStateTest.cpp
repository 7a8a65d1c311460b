// Bit-exact state of whole scenes, stepped through the exports on pools of 1, 2 and 8 workers.
// Any change to the order or the precision of a floating-point operation in the step (node,
// edge, collision, wheels, drivetrain, body contact, scheduling) changes these hashes; a pure
// speed change must not. When a behaviour change is intended, the new hash is printed by the
// failing test and replaces the constant here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Object.h"
#include "norvik_fixtures/CarFixture.h"
#include "norvik_fixtures/Scenes.h"
#include "softbody/SoftBodyComponent.h"

namespace {

using namespace NorvikFixtures;

/// FNV-1a over raw bytes: stable across runs and builds, unlike std::hash.
class StateHash {
public:
    void Add(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            value = (value ^ p[i]) * 0x100000001b3ull;
        }
    }
    template <class T> void AddValue(const T& v) { Add(&v, sizeof v); }
    uint64_t value = 0xcbf29ce484222325ull;
};

/// Folds every node's position and velocity of every soft body, in table order; returns the
/// number of nodes touching another body. A blown-up scene would hash as reliably as a sound one,
/// so every value must also be finite.
int AddBodies(StateHash& hash) {
    int bodyContacts = 0;
    for (const auto& object : App::GetApp()->objects) {
        for (const auto& body : object->GetComponents<NorvikEngine::SoftBodyComponent>()) {
            for (const NorvikEngine::node_cl& node : body->nodes) {
                hash.AddValue(node.position);
                hash.AddValue(node.velocity);
                bodyContacts += node.body_contact ? 1 : 0;
                EXPECT_TRUE(std::isfinite(node.position.x + node.position.y + node.position.z +
                                          node.velocity.x + node.velocity.y + node.velocity.z))
                    << "node " << node.index << " of object " << object->id;
            }
        }
    }
    return bodyContacts;
}

/// A fresh pool with exactly `workers` threads, used by the next World.
void UsePool(int workers) {
    App::DisposeThreadPool();
    setenv("NORVIK_WORKERS", std::to_string(workers).c_str(), 1);
    App::CreateThreadPool();
    unsetenv("NORVIK_WORKERS");
}

std::string Hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(v));
    return text;
}

// Car-sized lattices on bumpy terrain: two resting on boxes, two on the terrain, one dropped onto
// a tilted triangle mesh, so that terrain, box and mesh collision and plastic set all take part.
uint64_t SoftBodyScene(int workers, int frames) {
    UsePool(workers);
    const Skeleton skeleton = BenchCarSkeleton();
    const int nodeCount = static_cast<int>(skeleton.Nodes.size());
    SkeletonHandle handle(skeleton);
    auto terrain = BumpyTerrain();
    StateHash hash;
    {
        World world;
        world.AddYard(*terrain);
        world.AddMesh({{12, 0.2f, -3}, {18, 1.5f, -3}, {18, 1.5f, 3}, {12, 0.2f, 3}}, {0, 1, 2, 0, 2, 3}, 0,
                      30);
        const norvik_float3 origins[] = {
            {6, 1.6f, 0}, {-6, 2.2f, 4}, {0, 1.2f, -4}, {-12, 1.5f, -4}, {15, 2.5f, 0}};
        std::vector<std::unique_ptr<SoftBodyExchange>> bodies;
        for (const norvik_float3& origin : origins) {
            bodies.push_back(std::make_unique<SoftBodyExchange>(handle.get(), nodeCount, origin));
            EXPECT_TRUE(world.AddSoftBody(*bodies.back(), 100 + static_cast<int>(bodies.size())))
                << NorvikGetLastError();
        }
        world.Start();
        for (int f = 1; f <= frames; ++f) {
            world.Frame();
            if (f % 10 == 0) {
                ConvertValue(0.0165f); // wait for the job so the nodes can be read
                AddBodies(hash);
                for (const auto& body : bodies) {
                    hash.AddValue(body->hitCount);
                    hash.Add(body->positions.data(), body->positions.size() * sizeof(norvik_float3));
                }
                ConvertValue2(0.0165f);
            }
        }
        ConvertValue(0.0165f);
    }
    return hash.value;
}

// Complete cars on flat terrain: one circling at full lock, and a pair pressed together (the rear
// one drives into the braking front one), so that wheels, engine, gearbox, differentials,
// stability control, steering and body-to-body contact all take part.
uint64_t CarScene(int workers, int frames) {
    UsePool(workers);
    StateHash hash;
    int bodyContacts = 0;
    {
        VehicleCar::CarWorld world;
        std::vector<std::unique_ptr<VehicleCar::Car>> cars;
        const auto add = [&](norvik_float3 origin, float throttle, float brake, float steering) {
            VehicleCar::CarOptions o = VehicleCar::BenchCarOptions();
            o.origin = origin;
            o.bodyCollider = true;
            cars.push_back(std::make_unique<VehicleCar::Car>(o));
            EXPECT_TRUE(cars.back()->AddTo(static_cast<int32_t>(cars.size()) + 10)) << NorvikGetLastError();
            cars.back()->throttle = throttle;
            cars.back()->brake = brake;
            cars.back()->steeringInput = steering;
        };
        add({-14, 0.02f, 0}, 0.25f, 0, 1);
        add({0, 0.02f, 0}, 0.3f, 0, 0);
        add({0, 0.02f, 4.1f}, 0, 0.3f, 0);
        world.world.Start();
        for (int f = 1; f <= frames; ++f) {
            world.world.Frame();
            if (f % 10 == 0) {
                ConvertValue(0.0165f);
                bodyContacts += AddBodies(hash);
                for (const auto& car : cars) {
                    hash.AddValue(car->rpm);
                    hash.AddValue(car->gear);
                    hash.AddValue(car->clutchTorque);
                    hash.AddValue(car->escSpeed);
                    for (const auto& wheel : car->wheels) {
                        hash.AddValue(wheel.speed);
                        hash.AddValue(wheel.torque);
                    }
                }
                ConvertValue2(0.0165f);
            }
        }
        ConvertValue(0.0165f);
        EXPECT_GT(cars[1]->gear, 0) << "the rear car of the pair never drove";
    }
    EXPECT_GT(bodyContacts, 0) << "the pressed cars never touched";
    return hash.value;
}

struct SceneCase {
    const char* name;
    uint64_t (*run)(int workers, int frames);
    int frames;
    uint64_t expected;
};

class GoldenState : public testing::TestWithParam<SceneCase> {};

TEST_P(GoldenState, SameBitsOnEveryWorkerCount) {
    const SceneCase& c = GetParam();
    const uint64_t one = c.run(1, c.frames);
    EXPECT_EQ(Hex(one), Hex(c.expected)) << "state of the " << c.name << " scene changed";
    for (int workers : {2, 8}) {
        EXPECT_EQ(Hex(c.run(workers, c.frames)), Hex(one)) << workers << " workers differ from 1";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenState,
                         testing::Values(SceneCase{"soft-body", SoftBodyScene, 150, 0xef8fab5bf28f564bull},
                                         SceneCase{"car", CarScene, 150, 0x4c0ba88367675032ull}),
                         [](const testing::TestParamInfo<SceneCase>& param) {
                             return std::string(param.param.name[0] == 's' ? "SoftBodies" : "Cars");
                         });

} // namespace
