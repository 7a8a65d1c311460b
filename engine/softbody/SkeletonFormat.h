// Skeleton description format: the nodes, edges, active shocks and axis of one soft body, in its
// JSON authoring form (nlohmann JSON) and its binary shipping form (cereal binary archive, the
// byte layout documented in norvik_records_softbody.h), plus the skeleton handle behind the
// exports and a repeating-key XOR.
//
// Depends on: nlohmann JSON, cereal, math (float3).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "math/float3.h"
#include "norvik/norvik_records_softbody.h"

namespace NorvikEngine {

/// One node of a skeleton.
struct SB_Node {
    /// Rest position in the body's frame, m.
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    /// Node mass, kg.
    float Mass = 0.0f;
    /// Carried; not used by the simulation.
    bool CanMove = false;
    /// Multiplier of every friction force on the node, dimensionless.
    float Friction = 0.0f;
    /// The node takes part in no collision.
    bool NoGround = false;

    template <class Archive> void serialize(Archive& ar);
};

/// One edge of a skeleton; see edge_cl for what each value does.
struct SB_Edge {
    int32_t Node1 = 0;
    int32_t Node2 = 0;
    float Spring = 0.0f;               ///< N/m
    float Damping = 0.0f;              ///< N·s/m
    float DeformLimit = 0.0f;          ///< elastic and compressive limit, N
    float DeformLimitExpansion = 0.0f; ///< tensile limit, N (negative)
    float Strength = 0.0f;             ///< breaking force, N
    float Stress = 0.0f;               ///< initial signed force, N
    float PlasticCoef = 0.0f;          ///< [0, 1]
    float Shortbound = 0.0f;           ///< fraction of the rest length
    float Longbound = 0.0f;            ///< fraction of the rest length
    float Precompression = 0.0f;       ///< rest length factor; <= 0 means 1
    int32_t Type = 0;
    int32_t DestroyGroup = 0;
    bool IsMaster = false;
    float SbdSpring = 0.0f;
    float SbdDamp = 0.0f;

    template <class Archive> void serialize(Archive& ar);
};

/// One active shock: an edge index and its side (+1 or -1).
struct SB_ActiveShock {
    int32_t EdgeId = 0;
    int32_t Side = 0;

    template <class Archive> void serialize(Archive& ar) { ar(EdgeId, Side); }
};

/// A whole skeleton. The axis is the public C record (four node indices).
struct SB_Config {
    std::vector<SB_Node> Nodes;
    std::vector<SB_Edge> Edges;
    std::vector<SB_ActiveShock> Shocks;
    SB_Axis Axis{0, 0, 0, 0};

    template <class Archive> void serialize(Archive& ar);
};

void from_json(const nlohmann::json& j, SB_Node& node);
void from_json(const nlohmann::json& j, SB_Edge& edge);
/// Reads the root keys in the order "Nodes", "Edges", "Shocks", "Axis"; every key is mandatory.
void from_json(const nlohmann::json& j, SB_Config& config);

/// JSON text (length bytes, need not be zero-terminated) to the binary form. Throws the JSON
/// library's exceptions on malformed text, a missing key or a value of the wrong type.
std::vector<uint8_t> SerializeSkeleton(const unsigned char* text, int length);
/// The binary form of a skeleton.
std::vector<uint8_t> WriteSkeletonBinary(const SB_Config& config);
/// Reads a binary skeleton; false (config unspecified) when the data is shorter than its counts
/// announce, with the reason in *why when given. Bytes after the axis are ignored.
bool ReadSkeletonBinary(const uint8_t* data, size_t size, SB_Config& config, std::string* why = nullptr);

/// Repeating-key XOR: output[i] = input[i] ^ key[i % key.size()]; its own inverse. Throws
/// std::invalid_argument for an empty key.
void XORCipher(const std::vector<uint8_t>& input, std::vector<uint8_t>& output,
               const std::vector<uint8_t>& key);

} // namespace NorvikEngine

/// The object behind a skeleton handle: a skeleton and the rest positions of its nodes in node
/// order (what GetSBUFF hands out).
struct SB_Buffer {
    NorvikEngine::SB_Config config;
    std::vector<norvik_float3> positions;
};
