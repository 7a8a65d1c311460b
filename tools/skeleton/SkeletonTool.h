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

#include "SkeletonDescription.h"

namespace SkeletonTool {

/// Binary form to a skeleton; false with a message when the engine refuses the data.
bool DecodeBinary(const std::vector<uint8_t>& data, NorvikSkeleton::Skeleton& skeleton, std::string& error);
/// JSON text to the binary form through the engine; false with the engine's message.
bool JsonToBinary(const std::string& text, std::vector<uint8_t>& binary, std::string& error);
/// Counts, axis, total mass and bounding box, then the messages of NorvikSkeleton::Validate.
std::string Report(const NorvikSkeleton::Skeleton& skeleton);
/// The command line; returns the exit status.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace SkeletonTool
