// Car generator: builds the soft-body skeleton of the game's car (chassis lattice with cross-bracing,
// four wheels of two hubs and an alternating tread ring, suspension arms, bounded springs, active
// shocks, two steering rods, axis nodes and the body's collision triangles) from a parameter file,
// and writes everything the game loads for it: the skeleton JSON, the binary skeleton resource
// "textImageData" (converted by the engine's SerializeSkeletonBinary), render meshes for the body
// shell and the tyres, paint materials, one prefab per car and the showroom car list.
//
// Depends on the shared skeleton description, the engine's public header and library (for the
// binary conversion) and nlohmann JSON.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkeletonDescription.h"

namespace NorvikContent {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

/// One wheel of the generated car: node indices into the skeleton.
struct WheelLayout {
    std::string name; ///< "WheelFL", "WheelFR", "WheelRL", "WheelRR"
    bool front = false, left = false;
    int32_t hubA = 0, hubB = 0;           ///< axle nodes; hubA has the smaller x, so the axle points along +x
    std::vector<int32_t> treads;          ///< even entries in hubA's plane, odd ones in hubB's
    int32_t reactionA = 0, reactionB = 0; ///< chassis nodes ahead of and behind the axle
    Vec3 centre;                          ///< rest centre of the wheel, m
};

struct CarSkeleton {
    /// Nodes (rest positions in the body frame, y = 0 the ground under the tyres), edges, shocks
    /// and the axis: Center, X (on -x), Y (up), Z (forward, +z).
    NorvikSkeleton::Skeleton skeleton;
    std::vector<std::array<int32_t, 3>> triangles; ///< body collision surface, outward winding
    /// Triangles of the body shell that are glazed (drawn with the glass material).
    std::vector<bool> triangleGlass;
    std::vector<int32_t> chassisNodes;
    std::array<WheelLayout, 4> wheels;
    int32_t steerLeftEdge = -1, steerRightEdge = -1;

    /// Rest position of a node, m.
    Vec3 Position(int32_t node) const;
};

/// Builds the skeleton from the "skeleton" section of the parameter file.
CarSkeleton BuildCarSkeleton(const nlohmann::json& params);

/// The skeleton's own checks (NorvikSkeleton::Validate), then every triangle, wheel and steering
/// index in range and even tread counts. Returns one message per problem.
std::vector<std::string> ValidateCar(const CarSkeleton& car);

/// Writes every car asset under `assetsRoot` from the parameter file at `paramsPath`. Returns the
/// written paths, relative to `assetsRoot`. Throws std::runtime_error naming what failed.
std::vector<std::string> GenerateCars(const std::filesystem::path& paramsPath,
                                      const std::filesystem::path& assetsRoot);

} // namespace NorvikContent
