// Car generator: builds the soft-body skeleton of the game's car (chassis lattice with cross-bracing,
// four wheels of two hubs and an alternating tread ring, suspension arms, bounded springs, active
// shocks, two steering rods, axis nodes and the body's collision triangles) from a parameter file,
// and writes everything the game loads for it: the skeleton JSON, the binary skeleton resource
// "textImageData" (converted by the engine's SerializeSkeletonBinary), render meshes for the body
// shell and the tyres, paint materials, one prefab per car and the showroom car list.
//
// Depends on the engine's public header and library (for the binary conversion) and nlohmann JSON.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace NorvikContent {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct SkNode {
    Vec3 p;             ///< rest position in the body frame, m (y = 0 is the ground under the tyres)
    float mass = 0;     ///< kg
    float friction = 1; ///< multiplier of all friction forces on this node
    bool noGround = false;
};

struct SkEdge {
    int32_t node1 = 0, node2 = 0;
    float spring = 0;          ///< N/m
    float damping = 0;         ///< N·s/m
    float deformLimit = 0;     ///< N, compressive threshold and elastic gate
    float deformExpansion = 0; ///< N, tensile threshold (negative)
    float strength = 0;        ///< N, breaking force
    float plasticCoef = 0;     ///< [0, 1]
    float shortBound = 0;      ///< compression bound, fraction of the rest length (type 3)
    float longBound = 0;       ///< stretch bound, fraction of the rest length (types 2, 3)
    float precompression = 0;  ///< rest length / measured length; <= 0 means 1
    int32_t type = 1;          ///< 0 plastic, 1 elastic, 2 support, 3 bounded
    int32_t destroyGroup = 0;
    bool isMaster = false;
};

struct SkShock {
    int32_t edgeId = 0;
    int32_t side = 1;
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
    std::vector<SkNode> nodes;
    std::vector<SkEdge> edges;
    std::vector<SkShock> shocks;
    std::array<int32_t, 4> axis{};                 ///< Center, X (on -x), Y (up), Z (forward, +z)
    std::vector<std::array<int32_t, 3>> triangles; ///< body collision surface, outward winding
    /// Triangles of the body shell that are glazed (drawn with the glass material).
    std::vector<bool> triangleGlass;
    std::vector<int32_t> chassisNodes;
    std::array<WheelLayout, 4> wheels;
    int32_t steerLeftEdge = -1, steerRightEdge = -1;

    float TotalMass() const;
};

/// Builds the skeleton from the "skeleton" section of the parameter file.
CarSkeleton BuildCarSkeleton(const nlohmann::json& params);

/// The JSON authoring form of the skeleton (every key of the format present).
nlohmann::json SkeletonToJson(const CarSkeleton& car);

/// Index and shape checks: every edge, shock, axis, triangle and wheel index in range, even tread
/// counts, no zero-length edge, no massless node. Returns one message per problem.
std::vector<std::string> ValidateCar(const CarSkeleton& car);

/// Writes every car asset under `assetsRoot` from the parameter file at `paramsPath`. Returns the
/// written paths, relative to `assetsRoot`. Throws std::runtime_error naming what failed.
std::vector<std::string> GenerateCars(const std::filesystem::path& paramsPath,
                                      const std::filesystem::path& assetsRoot);

} // namespace NorvikContent
