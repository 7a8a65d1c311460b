#include "SkeletonDescription.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace NorvikSkeleton {
namespace {

// The binary form is little-endian, as is every host we build for, so values go in as their bytes.
template <class T> void Put(std::vector<uint8_t>& out, T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void PutBool(std::vector<uint8_t>& out, bool value) {
    out.push_back(value ? 1 : 0);
}

// Sequential reader that turns every read past the end into a failure instead of a wild read.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : data(bytes) {}
    template <class T> T Get() {
        T value{};
        if (data.size() - pos < sizeof(T)) {
            failed = true;
            pos = data.size();
            return value;
        }
        std::memcpy(&value, data.data() + pos, sizeof(T));
        pos += sizeof(T);
        return value;
    }
    bool GetBool() { return Get<uint8_t>() != 0; }
    /// A count, refused when even records of `recordBytes` each could not fit in what is left.
    size_t GetCount(size_t recordBytes) {
        const uint64_t count = Get<uint64_t>();
        if (failed || count > (data.size() - pos) / recordBytes) {
            failed = true;
            return 0;
        }
        return static_cast<size_t>(count);
    }
    bool Failed() const { return failed; }

private:
    const std::vector<uint8_t>& data;
    size_t pos = 0;
    bool failed = false;
};

constexpr size_t kNodeBytes = 22, kEdgeBytes = 65, kShockBytes = 8;

} // namespace

int32_t Skeleton::AddNode(const Node& node) {
    Nodes.push_back(node);
    return static_cast<int32_t>(Nodes.size() - 1);
}

int32_t Skeleton::AddEdge(int32_t a, int32_t b, const EdgeKind& kind, float precompression) {
    Edge e;
    e.Node1 = a;
    e.Node2 = b;
    e.Spring = kind.Spring;
    e.Damping = kind.Damping;
    e.DeformLimit = kind.DeformLimit;
    e.DeformLimitExpansion = -kind.DeformLimit;
    e.Strength = kind.Strength;
    e.PlasticCoef = kind.PlasticCoef;
    e.Type = kind.Type;
    e.Shortbound = kind.Shortbound;
    e.Longbound = kind.Longbound;
    e.Precompression = precompression;
    Edges.push_back(e);
    return static_cast<int32_t>(Edges.size() - 1);
}

std::string Skeleton::ToJson(int indent) const {
    // nlohmann::json keeps keys sorted, which fixes the bytes of every generated skeleton file.
    nlohmann::json root;
    root["Nodes"] = nlohmann::json::array();
    for (const Node& n : Nodes) {
        root["Nodes"].push_back({{"X", n.X},
                                 {"Y", n.Y},
                                 {"Z", n.Z},
                                 {"Mass", n.Mass},
                                 {"CanMove", n.CanMove},
                                 {"Friction", n.Friction},
                                 {"NoGround", n.NoGround}});
    }
    root["Edges"] = nlohmann::json::array();
    for (const Edge& e : Edges) {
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
    root["Shocks"] = nlohmann::json::array();
    for (const Shock& s : Shocks) {
        root["Shocks"].push_back({{"EdgeId", s.EdgeId}, {"Side", s.Side}});
    }
    root["Axis"] = {{"Center", Axis.Center}, {"X", Axis.X}, {"Y", Axis.Y}, {"Z", Axis.Z}};
    return root.dump(indent);
}

std::vector<uint8_t> Skeleton::ToBinary() const {
    std::vector<uint8_t> out;
    out.reserve(8 + kNodeBytes * Nodes.size() + 8 + kEdgeBytes * Edges.size() + 8 +
                kShockBytes * Shocks.size() + 16);
    Put<uint64_t>(out, Nodes.size());
    for (const Node& n : Nodes) {
        Put(out, n.X);
        Put(out, n.Y);
        Put(out, n.Z);
        Put(out, n.Mass);
        PutBool(out, n.CanMove);
        Put(out, n.Friction);
        PutBool(out, n.NoGround);
    }
    Put<uint64_t>(out, Edges.size());
    for (const Edge& e : Edges) {
        Put(out, e.Node1);
        Put(out, e.Node2);
        for (float f : {e.Spring, e.Damping, e.DeformLimit, e.DeformLimitExpansion, e.Strength, e.Stress,
                        e.PlasticCoef, e.Shortbound, e.Longbound, e.Precompression}) {
            Put(out, f);
        }
        Put(out, e.Type);
        Put(out, e.DestroyGroup);
        PutBool(out, e.IsMaster);
        Put(out, e.SbdSpring);
        Put(out, e.SbdDamp);
    }
    Put<uint64_t>(out, Shocks.size());
    for (const Shock& s : Shocks) {
        Put(out, s.EdgeId);
        Put(out, s.Side);
    }
    Put(out, Axis.Center);
    Put(out, Axis.X);
    Put(out, Axis.Y);
    Put(out, Axis.Z);
    return out;
}

float Skeleton::TotalMass() const {
    float total = 0;
    for (const Node& n : Nodes) {
        total += n.Mass;
    }
    return total;
}

bool FromBinary(const std::vector<uint8_t>& bytes, Skeleton& skeleton) {
    Reader r(bytes);
    Skeleton s;
    s.Nodes.resize(r.GetCount(kNodeBytes));
    for (Node& n : s.Nodes) {
        n.X = r.Get<float>();
        n.Y = r.Get<float>();
        n.Z = r.Get<float>();
        n.Mass = r.Get<float>();
        n.CanMove = r.GetBool();
        n.Friction = r.Get<float>();
        n.NoGround = r.GetBool();
    }
    s.Edges.resize(r.GetCount(kEdgeBytes));
    for (Edge& e : s.Edges) {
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
    s.Shocks.resize(r.GetCount(kShockBytes));
    for (Shock& sh : s.Shocks) {
        sh.EdgeId = r.Get<int32_t>();
        sh.Side = r.Get<int32_t>();
    }
    s.Axis.Center = r.Get<int32_t>();
    s.Axis.X = r.Get<int32_t>();
    s.Axis.Y = r.Get<int32_t>();
    s.Axis.Z = r.Get<int32_t>();
    if (r.Failed()) {
        return false;
    }
    skeleton = std::move(s);
    return true;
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

bool IsError(const std::string& message) {
    return message.rfind("warning: ", 0) != 0;
}

} // namespace NorvikSkeleton
