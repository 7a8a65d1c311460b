/*
 * Converts skeletons between JSON and binary and prints a report on one. Run matches the command,
 * calls the helpers in turn and maps their outcome to the exit status; the helpers return false
 * after filling an error string or writing to err. JSON is never parsed into a Skeleton directly:
 * Load turns it into binary first, so both forms end in DecodeBinary. Nothing is kept here between
 * calls.
 */
#include "SkeletonTool.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

namespace SkeletonTool {
namespace {

using NorvikSkeleton::Skeleton;

// An empty file is a success with no bytes; refusing it is left to the decoders.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::ostream& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "cannot open " << path << "\n";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const std::string& path, const void* data, size_t size, std::ostream& err) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // One test covers both steps: a failed open sets the stream's fail state, and write then does
    // nothing and leaves it set.
    if (!out) {
        err << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

// The first byte that is not whitespace decides, so "\n {" counts as JSON. Empty or blank input
// yields false and goes on to the binary decoder.
bool LooksLikeJson(const std::vector<uint8_t>& bytes) {
    for (uint8_t c : bytes) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            return c == '{';
        }
    }
    return false;
}

bool Load(const std::string& path, Skeleton& skeleton, std::ostream& err) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes, err)) {
        return false;
    }
    std::string error;
    if (LooksLikeJson(bytes)) {
        std::vector<uint8_t> binary;
        if (!JsonToBinary(std::string(bytes.begin(), bytes.end()), binary, error)) {
            err << path << ": " << error << "\n";
            return false;
        }
        bytes = std::move(binary);
    }
    if (!DecodeBinary(bytes, skeleton, error)) {
        err << path << ": " << error << "\n";
        return false;
    }
    return true;
}

constexpr const char* USAGE = "usage: norvik-skeleton json2bin <in.json> <out.bin>\n"
                              "       norvik-skeleton bin2json <in.bin> <out.json>\n"
                              "       norvik-skeleton info <file>\n";

} // namespace

bool DecodeBinary(const std::vector<uint8_t>& data, Skeleton& skeleton, std::string& error) {
    // The engine takes the length as int32_t; a larger size would not survive the cast below.
    if (data.size() > static_cast<size_t>(INT32_MAX)) {
        error = "file too large for a skeleton";
        return false;
    }
    // The handle serves only as an accept-or-refuse test, so it is freed at once; FromBinary then
    // reads the original bytes again.
    SB_Buffer* handle = ConstructSBUFF(data.data(), static_cast<int32_t>(data.size()));
    if (!handle) {
        error = "not a binary skeleton (shorter than its counts announce)";
        return false;
    }
    FreeSBUFF(handle);
    if (!NorvikSkeleton::FromBinary(data, skeleton)) {
        error = "not a binary skeleton (shorter than its counts announce)";
        return false;
    }
    return true;
}

bool JsonToBinary(const std::string& text, std::vector<uint8_t>& binary, std::string& error) {
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        error = "file too large for a skeleton";
        return false;
    }
    // Clearing first ties the message read on failure to this conversion rather than to an earlier
    // one.
    NorvikClearLastError();
    const norvik_skeleton_binary converted = SerializeSkeletonBinary(
        reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    if (!converted.data) {
        error = NorvikGetLastError();
        return false;
    }
    // Copy before freeing: the caller's vector must not depend on the engine's buffer, which goes
    // back through its matching free function.
    binary.assign(converted.data, converted.data + converted.length);
    FreeSerializeSkeletonBinary(converted.data);
    return true;
}

std::string Report(const Skeleton& s) {
    std::ostringstream out;
    out << "nodes  " << s.Nodes.size() << "\n"
        << "edges  " << s.Edges.size() << "\n"
        << "shocks " << s.Shocks.size() << "\n"
        << "axis   Center " << s.Axis.Center << ", X " << s.Axis.X << ", Y " << s.Axis.Y << ", Z " << s.Axis.Z
        << "\n";
    double mass = 0.0;
    for (const NorvikSkeleton::Node& n : s.Nodes) {
        mass += n.Mass;
    }
    out << "mass   " << mass << " kg\n";
    // Seeding from the first node keeps the origin out of the box: nodes at X 2 and 5 give 2 .. 5,
    // not 0 .. 5. Without nodes there is nothing to seed from, and the line is omitted.
    if (!s.Nodes.empty()) {
        float lo[3] = {s.Nodes[0].X, s.Nodes[0].Y, s.Nodes[0].Z};
        float hi[3] = {lo[0], lo[1], lo[2]};
        for (const NorvikSkeleton::Node& n : s.Nodes) {
            const float p[3] = {n.X, n.Y, n.Z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        out << "bounds (" << lo[0] << ", " << lo[1] << ", " << lo[2] << ") .. (" << hi[0] << ", " << hi[1]
            << ", " << hi[2] << ") m\n";
    }
    const std::vector<std::string> problems = NorvikSkeleton::Validate(s);
    if (problems.empty()) {
        out << "valid\n";
    }
    for (const std::string& p : problems) {
        out << p << "\n";
    }
    return out.str();
}

// Expects args without the program name. A known command with the wrong number of arguments falls
// through to the usage text and status 2.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 3 && args[0] == "json2bin") {
        std::vector<uint8_t> text;
        std::vector<uint8_t> binary;
        std::string error;
        if (!ReadFile(args[1], text, err)) {
            return 2;
        }
        if (!JsonToBinary(std::string(text.begin(), text.end()), binary, error)) {
            err << args[1] << ": " << error << "\n";
            return 2;
        }
        // The output is opened only after a successful conversion, so bad input leaves an existing
        // file untouched.
        return WriteFile(args[2], binary.data(), binary.size(), err) ? 0 : 2;
    }
    if (args.size() == 3 && args[0] == "bin2json") {
        std::vector<uint8_t> binary;
        Skeleton skeleton;
        std::string error;
        if (!ReadFile(args[1], binary, err)) {
            return 2;
        }
        if (!DecodeBinary(binary, skeleton, error)) {
            err << args[1] << ": " << error << "\n";
            return 2;
        }
        const std::string json = skeleton.ToJson(2) + "\n";
        return WriteFile(args[2], json.data(), json.size(), err) ? 0 : 2;
    }
    if (args.size() == 2 && args[0] == "info") {
        Skeleton skeleton;
        if (!Load(args[1], skeleton, err)) {
            return 2;
        }
        out << Report(skeleton);
        // Only messages that IsError accepts change the status, so a report lacking "valid" can
        // still return 0.
        for (const std::string& p : NorvikSkeleton::Validate(skeleton)) {
            if (NorvikSkeleton::IsError(p)) {
                return 1;
            }
        }
        return 0;
    }
    err << USAGE;
    return 2;
}

} // namespace SkeletonTool
