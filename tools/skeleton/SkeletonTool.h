// The skeleton tool: JSON to binary (through SerializeSkeletonBinary), binary to JSON, and a
// report (counts, axis, mass, bounding box, index checks). Binary input is first accepted or
// refused by ConstructSBUFF, then decoded field by field for the JSON and the report.
//
//     norvik-skeleton json2bin <in.json> <out.bin>
//     norvik-skeleton bin2json <in.bin> <out.json>
//     norvik-skeleton info <file>          (JSON or binary, told apart by a leading '{')
//
// Exit status: 0 success, 1 the skeleton has invalid content (info), 2 usage, file or format error.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "norvik_engine.h"

namespace SkeletonTool {

struct Node {
    float X = 0, Y = 0, Z = 0, Mass = 0;
    bool CanMove = false;
    float Friction = 0;
    bool NoGround = false;
};

struct Edge {
    int32_t Node1 = 0, Node2 = 0;
    float Spring = 0, Damping = 0, DeformLimit = 0, DeformLimitExpansion = 0, Strength = 0, Stress = 0,
          PlasticCoef = 0, Shortbound = 0, Longbound = 0, Precompression = 0;
    int32_t Type = 0, DestroyGroup = 0;
    bool IsMaster = false;
    float SbdSpring = 0, SbdDamp = 0;
};

struct Shock {
    int32_t EdgeId = 0, Side = 0;
};

struct Skeleton {
    std::vector<Node> Nodes;
    std::vector<Edge> Edges;
    std::vector<Shock> Shocks;
    SB_Axis Axis{0, 0, 0, 0};
};

/// Binary form to a skeleton; false with a message when the engine refuses the data.
bool DecodeBinary(const std::vector<uint8_t>& data, Skeleton& skeleton, std::string& error);
/// JSON text to the binary form through the engine; false with the engine's message.
bool JsonToBinary(const std::string& text, std::vector<uint8_t>& binary, std::string& error);
/// The JSON form, indented, every key present.
std::string ToJson(const Skeleton& skeleton);
/// One message per problem: out-of-range indices are errors; massless nodes, edges whose ends
/// coincide and shock sides other than +1/-1 are warnings (prefixed "warning: ").
std::vector<std::string> Validate(const Skeleton& skeleton);
/// Counts, axis, total mass and bounding box, then the validation messages.
std::string Report(const Skeleton& skeleton);
/// The command line; returns the exit status.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace SkeletonTool
