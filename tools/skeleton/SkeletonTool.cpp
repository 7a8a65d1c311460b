#include "SkeletonTool.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

namespace SkeletonTool {
namespace {

// Sequential little-endian reader over data ConstructSBUFF has already accepted.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : data(bytes) {}
    template <class T> T Get() {
        T value{};
        std::memcpy(&value, data.data() + pos, sizeof(T));
        pos += sizeof(T);
        return value;
    }
    bool GetBool() { return Get<uint8_t>() != 0; }

private:
    const std::vector<uint8_t>& data;
    size_t pos = 0;
};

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
    if (!out) {
        err << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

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
    if (data.size() > static_cast<size_t>(INT32_MAX)) {
        error = "file too large for a skeleton";
        return false;
    }
    SB_Buffer* handle = ConstructSBUFF(data.data(), static_cast<int32_t>(data.size()));
    if (!handle) {
        error = "not a binary skeleton (shorter than its counts announce)";
        return false;
    }
    FreeSBUFF(handle);

    Reader r(data);
    skeleton = Skeleton{};
    skeleton.Nodes.resize(static_cast<size_t>(r.Get<uint64_t>()));
    for (Node& n : skeleton.Nodes) {
        n.X = r.Get<float>();
        n.Y = r.Get<float>();
        n.Z = r.Get<float>();
        n.Mass = r.Get<float>();
        n.CanMove = r.GetBool();
        n.Friction = r.Get<float>();
        n.NoGround = r.GetBool();
    }
    skeleton.Edges.resize(static_cast<size_t>(r.Get<uint64_t>()));
    for (Edge& e : skeleton.Edges) {
        e.Node1 = r.Get<int32_t>();
        e.Node2 = r.Get<int32_t>();
        for (float* f : {&e.Spring, &e.Damping, &e.DeformLimit, &e.DeformLimitExpansion, &e.Strength,
                         &e.Stress, &e.PlasticCoef, &e.Shortbound, &e.Longbound, &e.Precompression}) {
            *f = r.Get<float>();
        }
        e.Type = r.Get<int32_t>();
        e.DestroyGroup = r.Get<int32_t>();
        e.IsMaster = r.GetBool();
        e.SbdSpring = r.Get<float>();
        e.SbdDamp = r.Get<float>();
    }
    skeleton.Shocks.resize(static_cast<size_t>(r.Get<uint64_t>()));
    for (Shock& s : skeleton.Shocks) {
        s.EdgeId = r.Get<int32_t>();
        s.Side = r.Get<int32_t>();
    }
    skeleton.Axis.Center = r.Get<int32_t>();
    skeleton.Axis.X = r.Get<int32_t>();
    skeleton.Axis.Y = r.Get<int32_t>();
    skeleton.Axis.Z = r.Get<int32_t>();
    return true;
}

bool JsonToBinary(const std::string& text, std::vector<uint8_t>& binary, std::string& error) {
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        error = "file too large for a skeleton";
        return false;
    }
    NorvikClearLastError();
    const norvik_skeleton_binary converted = SerializeSkeletonBinary(
        reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    if (!converted.data) {
        error = NorvikGetLastError();
        return false;
    }
    binary.assign(converted.data, converted.data + converted.length);
    FreeSerializeSkeletonBinary(converted.data);
    return true;
}

std::string ToJson(const Skeleton& s) {
    nlohmann::ordered_json root;
    root["Nodes"] = nlohmann::ordered_json::array();
    for (const Node& n : s.Nodes) {
        root["Nodes"].push_back({{"X", n.X},
                                 {"Y", n.Y},
                                 {"Z", n.Z},
                                 {"Mass", n.Mass},
                                 {"CanMove", n.CanMove},
                                 {"Friction", n.Friction},
                                 {"NoGround", n.NoGround}});
    }
    root["Edges"] = nlohmann::ordered_json::array();
    for (const Edge& e : s.Edges) {
        root["Edges"].push_back({{"Node1", e.Node1},
                                 {"Node2", e.Node2},
                                 {"Spring", e.Spring},
                                 {"Damping", e.Damping},
                                 {"DeformLimit", e.DeformLimit},
                                 {"DeformLimitExpansion", e.DeformLimitExpansion},
                                 {"Strength", e.Strength},
                                 {"Stress", e.Stress},
                                 {"PlasticCoef", e.PlasticCoef},
                                 {"Shortbound", e.Shortbound},
                                 {"Longbound", e.Longbound},
                                 {"Precompression", e.Precompression},
                                 {"Type", e.Type},
                                 {"DestroyGroup", e.DestroyGroup},
                                 {"IsMaster", e.IsMaster},
                                 {"SbdSpring", e.SbdSpring},
                                 {"SbdDamp", e.SbdDamp}});
    }
    root["Shocks"] = nlohmann::ordered_json::array();
    for (const Shock& sh : s.Shocks) {
        root["Shocks"].push_back({{"EdgeId", sh.EdgeId}, {"Side", sh.Side}});
    }
    root["Axis"] = {{"Center", s.Axis.Center}, {"X", s.Axis.X}, {"Y", s.Axis.Y}, {"Z", s.Axis.Z}};
    return root.dump(2) + "\n";
}

std::vector<std::string> Validate(const Skeleton& s) {
    std::vector<std::string> problems;
    const auto nodes = static_cast<int64_t>(s.Nodes.size());
    const auto edges = static_cast<int64_t>(s.Edges.size());
    const auto check = [&](int64_t value, int64_t count, const std::string& what, const char* noun) {
        if (value < 0 || value >= count) {
            problems.push_back(what + " = " + std::to_string(value) + " is out of range (" +
                               std::to_string(count) + " " + noun + ")");
            return false;
        }
        return true;
    };
    if (nodes == 0) {
        problems.push_back("the skeleton has no nodes: a soft body needs at least one");
    }
    for (size_t i = 0; i < s.Nodes.size(); ++i) {
        if (!(s.Nodes[i].Mass > 0.0f)) {
            problems.push_back("warning: node " + std::to_string(i) + " has mass " +
                               std::to_string(s.Nodes[i].Mass) + " kg (must be > 0)");
        }
    }
    for (size_t i = 0; i < s.Edges.size(); ++i) {
        const Edge& e = s.Edges[i];
        const std::string name = "edge " + std::to_string(i);
        const bool a = check(e.Node1, nodes, name + " Node1", "nodes");
        const bool b = check(e.Node2, nodes, name + " Node2", "nodes");
        if (a && b) {
            const Node& n1 = s.Nodes[static_cast<size_t>(e.Node1)];
            const Node& n2 = s.Nodes[static_cast<size_t>(e.Node2)];
            if (n1.X == n2.X && n1.Y == n2.Y && n1.Z == n2.Z) {
                problems.push_back("warning: " + name + " joins coincident nodes " + std::to_string(e.Node1) +
                                   " and " + std::to_string(e.Node2) + " (zero length)");
            }
        }
    }
    for (size_t i = 0; i < s.Shocks.size(); ++i) {
        check(s.Shocks[i].EdgeId, edges, "shock " + std::to_string(i) + " EdgeId", "edges");
        if (s.Shocks[i].Side != 1 && s.Shocks[i].Side != -1) {
            problems.push_back("warning: shock " + std::to_string(i) +
                               " Side = " + std::to_string(s.Shocks[i].Side) + " (only +1 and -1 act)");
        }
    }
    check(s.Axis.Center, nodes, "axis Center", "nodes");
    check(s.Axis.X, nodes, "axis X", "nodes");
    check(s.Axis.Y, nodes, "axis Y", "nodes");
    check(s.Axis.Z, nodes, "axis Z", "nodes");
    return problems;
}

std::string Report(const Skeleton& s) {
    std::ostringstream out;
    out << "nodes  " << s.Nodes.size() << "\n"
        << "edges  " << s.Edges.size() << "\n"
        << "shocks " << s.Shocks.size() << "\n"
        << "axis   Center " << s.Axis.Center << ", X " << s.Axis.X << ", Y " << s.Axis.Y << ", Z " << s.Axis.Z
        << "\n";
    double mass = 0.0;
    for (const Node& n : s.Nodes) {
        mass += n.Mass;
    }
    out << "mass   " << mass << " kg\n";
    if (!s.Nodes.empty()) {
        float lo[3] = {s.Nodes[0].X, s.Nodes[0].Y, s.Nodes[0].Z};
        float hi[3] = {lo[0], lo[1], lo[2]};
        for (const Node& n : s.Nodes) {
            const float p[3] = {n.X, n.Y, n.Z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        out << "bounds (" << lo[0] << ", " << lo[1] << ", " << lo[2] << ") .. (" << hi[0] << ", " << hi[1]
            << ", " << hi[2] << ") m\n";
    }
    const std::vector<std::string> problems = Validate(s);
    if (problems.empty()) {
        out << "valid\n";
    }
    for (const std::string& p : problems) {
        out << p << "\n";
    }
    return out.str();
}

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
        const std::string json = ToJson(skeleton);
        return WriteFile(args[2], json.data(), json.size(), err) ? 0 : 2;
    }
    if (args.size() == 2 && args[0] == "info") {
        Skeleton skeleton;
        if (!Load(args[1], skeleton, err)) {
            return 2;
        }
        out << Report(skeleton);
        for (const std::string& p : Validate(skeleton)) {
            if (p.rfind("warning: ", 0) != 0) {
                return 1;
            }
        }
        return 0;
    }
    err << USAGE;
    return 2;
}

} // namespace SkeletonTool
