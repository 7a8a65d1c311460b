/*
 * Turns a skeleton into JSON or packed binary, reads the binary back, and checks its content. The
 * writers hand each record to its field list with a callback that sets a JSON key or appends
 * bytes; the binary reader runs the same lists with a callback that fills the fields. Binary data
 * is three counted arrays, nodes, edges and shocks, followed by the axis, and writer and reader
 * must keep that order because nothing in the bytes marks a section. Edges, shocks and the axis
 * refer to other records by index, and neither building nor reading checks those indices; Validate
 * does that separately.
 */
#include "SkeletonDescription.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace NorvikSkeleton {
namespace {

// One list of fields per record, in the order of the binary layout, serves the JSON writer, the
// binary writer and the binary reader alike, so the three cannot drift apart. `R` is the record,
// const for the writers; `f(name, field)` sees every field.
template <class R, class F> void EachNodeField(R& n, F&& f) {
    // The order of these calls sets the byte offsets, while the strings matter only as JSON keys.
    // Reordering therefore changes the binary form but not the sorted JSON; renaming a string does
    // the opposite.
    f("X", n.X);
    f("Y", n.Y);
    f("Z", n.Z);
    f("Mass", n.Mass);
    f("CanMove", n.CanMove);
    f("Friction", n.Friction);
    f("NoGround", n.NoGround);
}

template <class R, class F> void EachEdgeField(R& e, F&& f) {
    f("Node1", e.Node1);
    f("Node2", e.Node2);
    f("Spring", e.Spring);
    f("Damping", e.Damping);
    f("DeformLimit", e.DeformLimit);
    f("DeformLimitExpansion", e.DeformLimitExpansion);
    f("Strength", e.Strength);
    f("Stress", e.Stress);
    f("PlasticCoef", e.PlasticCoef);
    f("Shortbound", e.Shortbound);
    f("Longbound", e.Longbound);
    f("Precompression", e.Precompression);
    f("Type", e.Type);
    f("DestroyGroup", e.DestroyGroup);
    f("IsMaster", e.IsMaster);
    f("SbdSpring", e.SbdSpring);
    f("SbdDamp", e.SbdDamp);
}

template <class R, class F> void EachShockField(R& s, F&& f) {
    f("EdgeId", s.EdgeId);
    f("Side", s.Side);
}

template <class R, class F> void EachAxisField(R& a, F&& f) {
    f("Center", a.Center);
    f("X", a.X);
    f("Y", a.Y);
    f("Z", a.Z);
}

// Appends little-endian values (the byte order of every host we build for) and bools as one byte.
struct Writer {
    std::vector<uint8_t>& out;
    template <class T> void operator()(const char*, const T& value) const {
        const size_t at = out.size();
        out.resize(at + sizeof(T));
        // Records are packed without padding, so a value can start at an unaligned offset: a
        // node's Friction follows the one-byte CanMove at offset 17. Copying bytes is valid there,
        // where a cast pointer would not be.
        std::memcpy(out.data() + at, &value, sizeof(T));
    }
    // Being a non-template, this overload wins over the template for a bool, which fixes its size
    // at one byte whatever sizeof(bool) is.
    void operator()(const char*, bool value) const { out.push_back(value ? 1 : 0); }
};

// Sequential reader that turns every read past the end into a failure instead of a wild read. A
// bool is read as a byte, any non-zero byte meaning true, as the engine reads it.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : data(bytes) {}
    template <class T> void operator()(const char*, T& value) {
        // pos never passes data.size(), so the subtraction cannot wrap around.
        if (data.size() - pos < sizeof(T)) {
            failed = true;
            // Moving to the end makes the following field reads fail too, so callers can run
            // through whole records and test Failed() once. The field being read keeps its old
            // value.
            pos = data.size();
            return;
        }
        std::memcpy(&value, data.data() + pos, sizeof(T));
        pos += sizeof(T);
    }
    void operator()(const char* name, bool& value) {
        // Starting from zero gives a defined result, false, when the read fails.
        uint8_t byte = 0;
        (*this)(name, byte);
        value = byte != 0;
    }
    /// A count, refused when even records of `recordBytes` each could not fit in what is left.
    size_t Count(size_t recordBytes) {
        uint64_t count = 0;
        (*this)("count", count);
        // Dividing what is left avoids the overflow that count * recordBytes could suffer. With 50
        // bytes left and 22 per node, 50 / 22 = 2, so a count of 3 is refused before the caller
        // allocates anything for it.
        if (failed || count > (data.size() - pos) / recordBytes) {
            failed = true;
            return 0;
        }
        return static_cast<size_t>(count);
    }
    bool Failed() const { return failed; }

private:
    // Held by reference, so the byte vector must outlive the reader.
    const std::vector<uint8_t>& data;
    size_t pos = 0;
    bool failed = false;
};

// One JSON object of a record's fields.
template <class R, class Each> nlohmann::json JsonObject(const R& record, Each each) {
    nlohmann::json object = nlohmann::json::object();
    each(record, [&](const char* name, const auto& value) { object[name] = value; });
    return object;
}

// Packed sizes, to be kept in step with the field lists: a node is five 4-byte values and two
// bools, 5 * 4 + 2 = 22; an edge is sixteen 4-byte values and one bool, 16 * 4 + 1 = 65.
constexpr size_t kNodeBytes = 22, kEdgeBytes = 65, kShockBytes = 8;

} // namespace

int32_t Skeleton::AddNode(const Node& node) {
    Nodes.push_back(node);
    return static_cast<int32_t>(Nodes.size() - 1);
}

// The indices are stored as given. Fields that EdgeKind lacks, such as Stress and DestroyGroup,
// keep the defaults of Edge.
int32_t Skeleton::AddEdge(int32_t a, int32_t b, const EdgeKind& kind, float precompression) {
    Edge e;
    e.Node1 = a;
    e.Node2 = b;
    e.Spring = kind.Spring;
    e.Damping = kind.Damping;
    e.DeformLimit = kind.DeformLimit;
    // The tensile threshold is stored negative, so a DeformLimit of 500 gives -500 here.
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
    const auto node = [](const Node& n, auto&& f) { EachNodeField(n, f); };
    const auto edge = [](const Edge& e, auto&& f) { EachEdgeField(e, f); };
    const auto shock = [](const Shock& s, auto&& f) { EachShockField(s, f); };
    const auto axis = [](const SB_Axis& a, auto&& f) { EachAxisField(a, f); };
    // nlohmann::json keeps keys sorted, which fixes the bytes of every generated skeleton file.
    nlohmann::json root;
    // Assigning an array first makes an empty list come out as [] instead of null.
    root["Nodes"] = nlohmann::json::array();
    for (const Node& n : Nodes) {
        root["Nodes"].push_back(JsonObject(n, node));
    }
    root["Edges"] = nlohmann::json::array();
    for (const Edge& e : Edges) {
        root["Edges"].push_back(JsonObject(e, edge));
    }
    root["Shocks"] = nlohmann::json::array();
    for (const Shock& s : Shocks) {
        root["Shocks"].push_back(JsonObject(s, shock));
    }
    root["Axis"] = JsonObject(Axis, axis);
    return root.dump(indent);
}

std::vector<uint8_t> Skeleton::ToBinary() const {
    std::vector<uint8_t> out;
    // Three 8-byte counts, the records and 16 bytes of axis: two nodes, one edge and no shocks
    // take 8 + 44 + 8 + 65 + 8 + 0 + 16 = 149 bytes.
    out.reserve(8 + kNodeBytes * Nodes.size() + 8 + kEdgeBytes * Edges.size() + 8 +
                kShockBytes * Shocks.size() + 16);
    const Writer put{out};
    // The cast fixes the count at eight bytes, the width Reader::Count expects, whatever the size
    // of size_t.
    put("count", static_cast<uint64_t>(Nodes.size()));
    for (const Node& n : Nodes) {
        EachNodeField(n, put);
    }
    put("count", static_cast<uint64_t>(Edges.size()));
    for (const Edge& e : Edges) {
        EachEdgeField(e, put);
    }
    put("count", static_cast<uint64_t>(Shocks.size()));
    for (const Shock& s : Shocks) {
        EachShockField(s, put);
    }
    EachAxisField(Axis, put);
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
    // Filled apart from the output argument, so a failed read leaves the caller's skeleton
    // unchanged.
    Skeleton s;
    s.Nodes.resize(r.Count(kNodeBytes));
    for (Node& n : s.Nodes) {
        EachNodeField(n, r);
    }
    s.Edges.resize(r.Count(kEdgeBytes));
    for (Edge& e : s.Edges) {
        EachEdgeField(e, r);
    }
    s.Shocks.resize(r.Count(kShockBytes));
    for (Shock& sh : s.Shocks) {
        EachShockField(sh, r);
    }
    EachAxisField(s.Axis, r);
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
    // Reports an index outside 0..count-1 and returns whether it may be used. Signed 64-bit values
    // let a negative index compare correctly against the count.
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
        // Written as a negated comparison so that a NaN mass is reported as well.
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
        // Positions are looked up only once both indices are known to be valid. An edge from a
        // node to itself also ends up in this warning.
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
    // With no nodes every axis index is out of range, so an empty skeleton yields five messages,
    // not one.
    check(s.Axis.Center, nodes, "axis Center", "nodes");
    check(s.Axis.X, nodes, "axis X", "nodes");
    check(s.Axis.Y, nodes, "axis Y", "nodes");
    check(s.Axis.Z, nodes, "axis Z", "nodes");
    return problems;
}

bool IsError(const std::string& message) {
    // Searching from position 0 matches the prefix only at the very start, so new warnings in
    // Validate must begin with exactly this text or they count as errors.
    return message.rfind("warning: ", 0) != 0;
}

} // namespace NorvikSkeleton
