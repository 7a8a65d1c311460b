// One skeleton description for everything that authors skeletons (the car generator, the skeleton
// tool, the test fixtures and benchmarks): nodes, edges, shocks and the axis with the fields of
// the format, the content checks, and one writer and one reader of each form. The binary form is
// written and read byte by byte in its documented layout without the engine, so the engine's own
// reader (ConstructSBUFF, SerializeSkeletonBinary) stays an independent check of it.
//
// Depends only on the public engine header (for SB_Axis) and nlohmann JSON; links no engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "norvik_engine.h"

namespace NorvikSkeleton {

struct Node {
    float X = 0, Y = 0, Z = 0; ///< rest position in the body frame, m
    float Mass = 1;            ///< kg
    bool CanMove = true;       ///< carried by the format, not used by the simulation
    float Friction = 1;        ///< multiplier of every friction force on the node
    bool NoGround = false;     ///< the node never collides with the ground
};

struct Edge {
    int32_t Node1 = 0, Node2 = 0;
    float Spring = 0;                    ///< N/m
    float Damping = 0;                   ///< N·s/m
    float DeformLimit = 0;               ///< N, compressive threshold and elastic gate
    float DeformLimitExpansion = 0;      ///< N, tensile threshold (negative)
    float Strength = 0;                  ///< N, breaking force
    float Stress = 0;                    ///< N
    float PlasticCoef = 0;               ///< [0, 1]
    float Shortbound = 0, Longbound = 0; ///< compression and stretch bounds, fractions of the rest length
    float Precompression = 0;            ///< rest length / measured length; <= 0 means 1
    int32_t Type = 1;                    ///< 0 plastic, 1 elastic, 2 support, 3 bounded
    int32_t DestroyGroup = 0;
    bool IsMaster = false;
    float SbdSpring = 0, SbdDamp = 0;
};

struct Shock {
    int32_t EdgeId = 0;
    int32_t Side = 1; ///< +1 or -1; other values never act
};

/// Settings shared by a family of edges. An edge made from them yields in tension at the same
/// force as in compression.
struct EdgeKind {
    float Spring = 0, Damping = 0;       ///< N/m, N·s/m
    float DeformLimit = 0, Strength = 0; ///< N
    float PlasticCoef = 0;               ///< [0, 1]
    int32_t Type = 1;                    ///< as Edge::Type
    float Shortbound = 0, Longbound = 0; ///< fractions of the rest length
};

struct Skeleton {
    std::vector<Node> Nodes;
    std::vector<Edge> Edges;
    std::vector<Shock> Shocks;
    SB_Axis Axis{0, 0, 0, 0};

    /// Appends a node; returns its index.
    int32_t AddNode(const Node& node);
    /// Appends an edge from node a to node b with the settings of `kind`; returns its index.
    int32_t AddEdge(int32_t a, int32_t b, const EdgeKind& kind, float precompression = 0);
    /// The JSON form, every key present, keys sorted: compact on one line by default, else
    /// indented by `indent` spaces. No trailing newline.
    std::string ToJson(int indent = -1) const;
    /// The binary form.
    std::vector<uint8_t> ToBinary() const;
    /// Sum of node masses in node order, kg.
    float TotalMass() const;
};

/// The binary form to a skeleton; false when the bytes are shorter than their counts announce.
/// Bytes after the axis are ignored, as the engine ignores them.
bool FromBinary(const std::vector<uint8_t>& bytes, Skeleton& skeleton);

/// One message per problem: out-of-range indices and a skeleton without nodes are errors;
/// massless nodes, edges whose ends coincide and shock sides other than +1/-1 are warnings
/// (prefixed "warning: ").
std::vector<std::string> Validate(const Skeleton& skeleton);
/// True when a message of Validate is an error rather than a warning.
bool IsError(const std::string& message);

} // namespace NorvikSkeleton
