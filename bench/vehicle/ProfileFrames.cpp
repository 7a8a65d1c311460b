// A fixed amount of work for instruction-count profiles (valgrind --tool=callgrind), which stay
// repeatable on a loaded machine where wall-clock benchmarks do not:
//   profile_frames SCENE FRAMES
// SCENE: car (one bench car), pair (two cars pressed together), cars32 (32 cars), soft (one
// car-sized soft body on bumpy terrain with boxes), lattice (the 10 x 5 x 6 elastic lattice of the
// lattice-against-floor benchmark resting on flat terrain). The scene settles for 30 frames, then runs
// FRAMES frames; the cost of one frame is the difference between two runs with different FRAMES
// divided by the difference in frames, which cancels set-up and tear-down.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "norvik_fixtures/CarFixture.h"

namespace {

using VehicleCar::Car;
using VehicleCar::CarOptions;

void AddCar(std::vector<std::unique_ptr<Car>>& cars, norvik_float3 origin, float throttle, float brake,
            float steering) {
    CarOptions o = VehicleCar::BenchCarOptions();
    o.origin = origin;
    o.bodyCollider = true;
    cars.push_back(std::make_unique<Car>(o));
    if (!cars.back()->AddTo(static_cast<int32_t>(cars.size()) + 10)) {
        std::fprintf(stderr, "car refused: %s\n", NorvikGetLastError());
        std::exit(1);
    }
    cars.back()->throttle = throttle;
    cars.back()->brake = brake;
    cars.back()->steeringInput = steering;
}

int RunCars(const char* scene, int frames) {
    VehicleCar::CarWorld world;
    std::vector<std::unique_ptr<Car>> cars;
    if (std::strcmp(scene, "car") == 0) {
        AddCar(cars, {0, 0.02f, 0}, 0.25f, 0, 1);
    } else if (std::strcmp(scene, "pair") == 0) {
        AddCar(cars, {0, 0.02f, 0}, 0.3f, 0, 0);
        AddCar(cars, {0, 0.02f, 4.1f}, 0, 0.3f, 0);
    } else {
        for (int i = 0; i < 32; ++i) {
            AddCar(cars, {static_cast<float>(i % 8) * 4.0f - 14.0f, 0.02f, static_cast<float>(i / 8) * 7.0f},
                   0.25f, 0, 1);
        }
    }
    world.world.Start();
    world.Frames(30 + frames);
    ConvertValue(0.0165f);
    std::printf("%s: %d frames, centre z %.6f\n", scene, frames,
                static_cast<double>(cars.front()->Centre().z));
    return 0;
}

int RunSoft(int frames) {
    using namespace NorvikFixtures;
    const Skeleton skeleton = BenchCarSkeleton();
    SkeletonHandle handle(skeleton);
    auto terrain = BumpyTerrain();
    World world;
    world.AddYard(*terrain);
    SoftBodyExchange body(handle.get(), static_cast<int>(skeleton.Nodes.size()),
                          norvik_float3{-10.5f, 1.2f, -4.0f});
    world.AddSoftBody(body, 100);
    world.Start();
    world.Frames(30 + frames);
    ConvertValue(0.0165f);
    std::printf("soft: %d frames, node 0 y %.6f\n", frames, static_cast<double>(body.positions[0].y));
    return 0;
}

int RunLattice(int frames) {
    using namespace NorvikFixtures;
    const Skeleton skeleton = FloorLattice();
    SkeletonHandle handle(skeleton);
    auto terrain = FlatTerrain(0.0f, -100.0f, -100.0f, 200.0f);
    World world;
    world.AddDefaultMaterial();
    world.AddTerrain(*terrain, 1);
    SoftBodyExchange body(handle.get(), static_cast<int>(skeleton.Nodes.size()), norvik_float3{0, 0.2f, 0});
    world.AddSoftBody(body, 100);
    world.Start();
    world.Frames(30 + frames);
    ConvertValue(0.0165f);
    std::printf("lattice: %d frames, node 0 y %.6f\n", frames, static_cast<double>(body.positions[0].y));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: profile_frames car|pair|cars32|soft|lattice FRAMES\n");
        return 2;
    }
    const int frames = std::atoi(argv[2]);
    if (std::strcmp(argv[1], "soft") == 0) {
        return RunSoft(frames);
    }
    if (std::strcmp(argv[1], "lattice") == 0) {
        return RunLattice(frames);
    }
    return RunCars(argv[1], frames);
}
