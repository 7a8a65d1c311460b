// Command programs through the exports, built from the fuzzer's bytes: each input is a sequence of
// operations (create, start, frames, time scale, materials, objects with any mix of components,
// colliders, requests, ray casts, stop) whose records are filled from the following bytes. The
// host here is honest about buffer lengths (the engine cannot see them) and hostile about
// everything else: counts, indices, nulls, type ids and float values, NaN and infinity included.
// Every call must return; the sanitizers catch the rest.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include "norvik_engine.h"

namespace {

/// Reads the input from the front; past its end every value is zero.
class Reader {
public:
    // Borrows the bytes and copies nothing, so the buffer must outlive the Reader; here it lives
    // for the whole LLVMFuzzerTestOneInput call.
    Reader(const uint8_t* bytes, size_t count) : data(bytes), size(count) {}
    bool More() const { return pos < size; }
    // Past the end it returns 0 without moving pos, and the other draws inherit that: Int gives
    // lo, Float gives 0.0f even where lo is larger, and Chance is true.
    uint8_t U8() { return pos < size ? data[pos++] : 0; }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            // Assembles the value lowest byte first, with one draw per statement so the order is
            // fixed: bytes 01 02 00 00 give 513.
            v |= static_cast<uint32_t>(U8()) << (8 * i);
        }
        return v;
    }
    int32_t Int(int32_t lo, int32_t hi) { // lo ... hi inclusive
        // Both ends count, hence the + 1: for Int(-1, 6) the span is 8, and byte 15 gives 15 % 8 =
        // 7, so 6. Only one byte is drawn, so a range wider than 256 values would never reach its
        // upper part.
        const uint32_t span = static_cast<uint32_t>(hi - lo) + 1u;
        return lo + static_cast<int32_t>(U8() % span);
    }
    /// Mostly a value in [lo, hi]; now and then raw bits or a hostile constant.
    float Float(float lo, float hi) {
        // The remainder mod 16 picks the branch: 0 takes raw bits, 1 a listed constant, and the
        // other fourteen a value in the range, which is 224 of the 256 possible tags.
        const uint8_t tag = U8();
        if (tag % 16 == 0) {
            const uint32_t bits = U32();
            float f;
            // Copying the bits lets any pattern through, NaN payloads and denormals included,
            // which a numeric conversion from the integer would not.
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }
        if (tag % 16 == 1) {
            static const float special[] = {0.0f,
                                            -0.0f,
                                            std::numeric_limits<float>::quiet_NaN(),
                                            std::numeric_limits<float>::infinity(),
                                            -std::numeric_limits<float>::infinity(),
                                            1e30f,
                                            -1e30f,
                                            1e-30f,
                                            std::numeric_limits<float>::max(),
                                            std::numeric_limits<float>::denorm_min(),
                                            1e6f,
                                            -1.0f};
            return special[U8() % (sizeof special / sizeof special[0])];
        }
        // Two bytes make a fraction in steps of 1/65535: both at 0 give lo, both at FF give t = 1.
        const float t = static_cast<float>(U8() | (U8() << 8)) / 65535.0f;
        return lo + t * (hi - lo);
    }
    // Braces evaluate left to right, so x, y and z take their bytes in that order. Each draws its
    // own tag, so one vector can mix a NaN with ordinary values.
    norvik_float3 Float3(float lo, float hi) { return {Float(lo, hi), Float(lo, hi), Float(lo, hi)}; }
    // True when the byte is a multiple of outOf: Chance(12) holds for 22 of the 256 byte values.
    // outOf must not be 0.
    bool Chance(int outOf) { return U8() % outOf == 0; }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

/// Game-side memory of one input: every record and buffer stays where it is until the run ends,
/// after StopTimer, as exchange buffers must.
class Arena {
public:
    /// count zeroed records (plain C types, so zero bytes are valid objects of them).
    template <class T> T* Make(size_t count = 1) {
        // A count of 0 still allocates one record. No constructor or destructor of T ever runs.
        void* raw = std::calloc(count > 0 ? count : 1, sizeof(T));
        if (!raw) {
            std::abort();
        }
        // The arena owns the block from here on; callers must not free it. Growing the container
        // moves only the pointers, so addresses already handed out stay valid.
        blocks.emplace_back(raw);
        return static_cast<T*>(raw);
    }

private:
    // A unique_ptr to void cannot use the default deleter, and memory from calloc must go back
    // through free.
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    std::deque<std::unique_ptr<void, Free>> blocks;
};

// Writes the low byte first whatever the byte order of the machine: 1 becomes 01 followed by seven
// zero bytes.
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
// Signed indices arrive here cast to unsigned, so -1 is written as FF FF FF FF.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
void PutF32(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutU32(out, bits);
}

/// A small box lattice in the binary skeleton form with fuzzed masses, stiffness and indices.
std::vector<uint8_t> LatticeSkeleton(Reader& in) {
    const int nx = in.Int(1, 3), ny = in.Int(1, 2), nz = in.Int(1, 3);
    const int n = nx * ny * nz;
    // The layout is a 64-bit node count, 22 bytes per node, a 64-bit edge count, 65 bytes per
    // edge, a 64-bit shock count, 8 bytes per shock, then four 32-bit values. A changed width or
    // order here would shift every field after it.
    std::vector<uint8_t> out;
    PutU64(out, static_cast<uint64_t>(n));
    for (int k = 0; k < nz; ++k) {
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                PutF32(out, 0.5f * static_cast<float>(i));
                PutF32(out, 0.5f * static_cast<float>(j));
                PutF32(out, 0.5f * static_cast<float>(k));
                PutF32(out, in.Float(1.0f, 50.0f));
                out.push_back(1);
                PutF32(out, in.Float(0.0f, 2.0f));
                out.push_back(in.U8() & 1);
            }
        }
    }
    // With a single node, e % n and (e + 1) % n would both be 0 and every edge would join the node
    // to itself, so such a lattice gets none.
    const int edges = n > 1 ? in.Int(1, 12) : 0;
    PutU64(out, static_cast<uint64_t>(edges));
    for (int e = 0; e < edges; ++e) {
        // Edges normally form a closed chain through the nodes: with n = 3, edge 5 joins 5 % 3 = 2
        // to 6 % 3 = 0. One end in sixteen is drawn from -2 to n + 2 instead and may name no node.
        PutU32(out, static_cast<uint32_t>(in.Chance(16) ? in.Int(-2, n + 2) : e % n));
        PutU32(out, static_cast<uint32_t>(in.Chance(16) ? in.Int(-2, n + 2) : (e + 1) % n));
        for (int f = 0; f < 10; ++f) { // spring ... precompression
            // The first of the ten floats gets a far wider range than the other nine, 500000
            // against 2000.
            PutF32(out, in.Float(0.0f, f == 0 ? 500000.0f : 2000.0f));
        }
        PutU32(out, static_cast<uint32_t>(in.Int(0, 4))); // type
        PutU32(out, static_cast<uint32_t>(in.Int(0, 3))); // destroy group
        out.push_back(in.U8() & 1);
        PutF32(out, in.Float(0.0f, 1000.0f));
        PutF32(out, in.Float(0.0f, 100.0f));
    }
    const int shocks = edges > 0 ? in.Int(0, 2) : 0;
    PutU64(out, static_cast<uint64_t>(shocks));
    for (int s = 0; s < shocks; ++s) {
        // Both ends of this range fall just outside the valid edge indices 0 to edges - 1.
        PutU32(out, static_cast<uint32_t>(in.Int(-1, edges)));
        PutU32(out, static_cast<uint32_t>(in.Int(-1, 1)));
    }
    for (int a = 0; a < 4; ++a) {
        PutU32(out, static_cast<uint32_t>(in.Int(-1, n)));
    }
    return out;
}

// Collects typed records, then lays them out as the one array that SortData receives for object
// and collider commands.
class RecordList {
public:
    void Add(int32_t typeId, void* data) { items.push_back(NativeCollectionItem{typeId, 0, data}); }
    // Entry 0 is a header whose TypeId field carries the count, and the records follow from entry
    // 1. The count is a parameter, apart from Size(), so that a caller can announce a number that
    // differs from the records present.
    void* Data(Arena& arena, int32_t count) {
        auto* entries = arena.Make<NativeCollectionItem>(items.size() + 1);
        entries[0].TypeId = count;
        for (size_t i = 0; i < items.size(); ++i) {
            entries[i + 1] = items[i];
        }
        return entries;
    }
    int32_t Size() const { return static_cast<int32_t>(items.size()); }

private:
    std::vector<NativeCollectionItem> items;
};

// Nulls about one pointer in twelve. The argument is evaluated first, so the memory behind it is
// allocated even when null is returned, and once the input has run out the result is always null.
template <class T> T* MaybeNull(Reader& in, T* p) {
    return in.Chance(12) ? nullptr : p;
}

// Holds the whole state of one input. Every choice is drawn from in, the records live in arena,
// and skeletons keeps each handle that ConstructSBUFF returned so that later objects can share it.
struct Run {
    Reader in;
    Arena arena;
    std::vector<SB_Buffer*> skeletons;
    // Counts the frame operations asked for, including those Step skips.
    int frames = 0;

    // The order matters: StopTimer runs first, then the skeleton handles are freed, and the
    // arena's blocks go last, because members are destroyed only after this body ends.
    ~Run() {
        StopTimer();
        for (SB_Buffer* s : skeletons) {
            FreeSBUFF(s);
        }
    }

    // Just eight possible ids, so that adds, removals and moves often meet the same object and
    // duplicates are common.
    int32_t Id() { return in.Int(-1, 6); }

    // Picks or makes a skeleton; returns its node count (0 for none).
    SB_Buffer* Skeleton(int32_t& nodes) {
        // Builds a new skeleton when there is none and otherwise for about one call in three, so
        // most objects reuse a handle.
        if (skeletons.empty() || in.Chance(3)) {
            const std::vector<uint8_t> bytes = LatticeSkeleton(in);
            // A refused skeleton is not stored; the code below then falls back to an earlier
            // handle, or to null if there is none.
            if (SB_Buffer* s = ConstructSBUFF(bytes.data(), static_cast<int32_t>(bytes.size()))) {
                skeletons.push_back(s);
            }
        }
        if (skeletons.empty()) {
            nodes = 0;
            return nullptr;
        }
        SB_Buffer* s = skeletons[in.U8() % skeletons.size()];
        nodes = GetSBUFF(s).count;
        return s;
    }

    // Builds one add-object command. The skeleton is chosen first because its node count sets both
    // the size of the output buffer and the range of node indices that the component records draw
    // from.
    void AddObject() {
        int32_t nodes = 0;
        SB_Buffer* skeleton = Skeleton(nodes);
        // Reaches two below and two past the valid range: with 8 nodes it gives -2 to 9, of which
        // 0 to 7 exist.
        const auto index = [&] { return in.Int(-2, nodes + 1); };
        RecordList list;
        auto* id = arena.Make<d_fobject_data>();
        id->id = Id();
        list.Add(0, MaybeNull(in, id));

        auto* body = arena.Make<d_softbody_comp_data>();
        body->skeleton = MaybeNull(in, static_cast<const SB_Buffer*>(skeleton));
        // Sized from the real node count, with at least one element, so that positions_out can
        // hold a position for each node.
        const size_t n = static_cast<size_t>(nodes > 0 ? nodes : 1);
        body->positions_out = MaybeNull(in, arena.Make<norvik_float3>(n));
        auto* origin = arena.Make<norvik_float3>();
        *origin = in.Float3(-20.0f, 20.0f);
        body->origin_in = MaybeNull(in, origin);
        // Capacities may be negative but never exceed the 8 records allocated beside them. The
        // other counts in this method keep the same rule, so raising one means enlarging its array
        // too.
        body->hit_capacity = in.Int(-1, 8);
        body->hits_out = MaybeNull(in, arena.Make<norvik_node_hit_record>(8));
        body->hit_count_out = MaybeNull(in, arena.Make<int32_t>());
        body->broken_capacity = in.Int(-1, 8);
        body->broken_out = MaybeNull(in, arena.Make<norvik_broken_edge_record>(8));
        body->broken_count_out = MaybeNull(in, arena.Make<int32_t>());
        body->velocity_out = MaybeNull(in, arena.Make<norvik_float3>());
        // Three bodies in four get the identity rotation. The rest get four independent values
        // that need not have unit length; once the input has run out, all four are zero.
        body->rotation = in.Chance(4) ? norvik_quaternion{in.Float(-1, 1), in.Float(-1, 1), in.Float(-1, 1),
                                                          in.Float(-1, 1)}
                                      : norvik_quaternion{0, 0, 0, 1};
        // One object in eight goes out without its soft body record, so the components below also
        // arrive with no body to attach to.
        if (!in.Chance(8)) {
            list.Add(1, body);
        }

        // Each of the low eleven bits adds one component, so any mix can occur: 3 adds a wheel and
        // an engine, 0 adds nothing. The higher bits are ignored.
        const uint32_t parts = in.U32();
        if (parts & 1u) { // wheel
            auto* w = arena.Make<d_wheel_comp_data>();
            w->component_id = in.Int(0, 3);
            w->wheel_side = in.Int(-1, 1);
            w->brake_type = in.Int(-1, 5);
            w->reaction_node_a = index();
            w->reaction_node_b = index();
            w->hub_node_a = index();
            w->hub_node_b = index();
            w->mass = in.Float(0.0f, 50.0f);
            w->radius = in.Float(0.0f, 1.0f);
            w->brake_force = in.Float(0.0f, 5000.0f);
            w->hand_brake_force = in.Float(0.0f, 5000.0f);
            w->tread_count = in.Int(-1, 6);
            auto* tread = arena.Make<int32_t>(6);
            for (int i = 0; i < 6; ++i) {
                tread[i] = index();
            }
            w->tread_nodes = MaybeNull(in, tread);
            w->torque_out = MaybeNull(in, arena.Make<float>());
            w->speed_out = MaybeNull(in, arena.Make<float>());
            w->slip_out = MaybeNull(in, arena.Make<norvik_float3>());
            w->force_out = MaybeNull(in, arena.Make<norvik_float3>());
            w->hit_point_out = MaybeNull(in, arena.Make<norvik_float3>());
            list.Add(3, w);
        }
        if (parts & 2u) { // engine
            auto* e = arena.Make<d_engine_data>();
            float* fields = &e->base_torque;
            // Upper bounds matched by position to the twelve floats that start at base_torque, so
            // a change to the order of those fields needs the same change here. The lower bound is
            // a tenth below zero: 1000 gives the range -100 to 1000.
            const float ranges[12] = {500, 1000, 10000, 9000, 2000, 1500, 1, 100, 1, 1, 1, 5};
            for (int i = 0; i < 12; ++i) {
                fields[i] = in.Float(-0.1f * ranges[i], ranges[i]);
            }
            // At most 4 points against 8 floats leaves two floats for each point.
            e->torque_point_count = in.Int(-1, 4);
            auto* points = arena.Make<float>(8);
            for (int i = 0; i < 8; ++i) {
                points[i] = in.Float(0.0f, 9000.0f);
            }
            e->torque_points = MaybeNull(in, points);
            e->gear_ratio_count = in.Int(-1, 6);
            auto* ratios = arena.Make<float>(6);
            for (int i = 0; i < 6; ++i) {
                ratios[i] = in.Float(-1.0f, 5.0f);
            }
            e->gear_ratios = MaybeNull(in, ratios);
            e->rpm_out = MaybeNull(in, arena.Make<float>());
            e->torque_out = MaybeNull(in, arena.Make<float>());
            auto* throttle = arena.Make<float>();
            *throttle = in.Float(0.0f, 1.0f);
            e->throttle_in = MaybeNull(in, throttle);
            auto* brake = arena.Make<float>();
            *brake = in.Float(0.0f, 1.0f);
            e->brake_in = MaybeNull(in, brake);
            e->gear_out = MaybeNull(in, arena.Make<int32_t>());
            list.Add(12, e);
        }
        if (parts & 4u) { // differential
            auto* d = arena.Make<d_differential_data>();
            d->component_id = in.Int(0, 3);
            d->left_wheel_id = in.Int(-1, 3);
            d->right_wheel_id = in.Int(-1, 3);
            d->is_drive = in.U8() & 1;
            list.Add(13, d);
        }
        if (parts & 8u) { // transmission
            auto* t = arena.Make<d_transmission_data>();
            t->gear_ratio_count = in.Int(-1, 4);
            auto* ratios = arena.Make<float>(4);
            t->gear_ratios = MaybeNull(in, static_cast<const float*>(ratios));
            list.Add(14, t);
        }
        if (parts & 16u) { // steering
            auto* s = arena.Make<d_steering_data>();
            // A lattice has at most 12 edges, numbered 0 to 11, so 12 to 14 and the negative
            // values always miss.
            s->left_edge = in.Int(-2, 14);
            s->right_edge = in.Int(-2, 14);
            s->steer_range = in.Float(0.0f, 0.5f);
            s->steer_speed = in.Float(0.0f, 10.0f);
            s->steer_return_speed = in.Float(0.0f, 10.0f);
            auto* input = arena.Make<float>();
            *input = in.Float(-1.0f, 1.0f);
            s->steering_in = MaybeNull(in, input);
            list.Add(16, s);
        }
        if (parts & 32u) { // stability control
            auto* e = arena.Make<d_esc_data>();
            e->tc_force = in.Float(0.0f, 25.0f);
            e->tc_rate = in.Float(0.0f, 30.0f);
            e->ab_force = in.Float(0.0f, 25.0f);
            e->ab_min_speed = in.Float(0.0f, 50.0f);
            e->ab_rate = in.Float(0.0f, 30.0f);
            // One allocation serves both flags: tc_enabled_in points at the first byte and
            // abs_enabled_in at the second. Each is a full random byte, so values other than 0 and
            // 1 occur.
            auto* on = arena.Make<uint8_t>(2);
            on[0] = in.U8();
            on[1] = in.U8();
            e->tc_enabled_in = MaybeNull(in, static_cast<const uint8_t*>(on));
            e->abs_enabled_in = MaybeNull(in, static_cast<const uint8_t*>(on + 1));
            e->speed_out = MaybeNull(in, arena.Make<float>());
            list.Add(17, e);
        }
        if (parts & 64u) { // body collider
            auto* c = arena.Make<d_nodes_collider_comp_data>();
            // Four triangles at most, three indices each, which is the 12 integers allocated next.
            c->count = in.Int(-1, 4);
            auto* triangles = arena.Make<int32_t>(12);
            for (int i = 0; i < 12; ++i) {
                triangles[i] = index();
            }
            c->triangles = MaybeNull(in, static_cast<const int32_t*>(triangles));
            list.Add(6, c);
        }
        if (parts & 128u) { // dynamic edge
            auto* d = arena.Make<d_dynamic_edge_comp_data>();
            d->edge_index = in.Int(-2, 14);
            auto* factor = arena.Make<float>();
            *factor = in.Float(0.5f, 1.5f);
            d->factor_in = MaybeNull(in, static_cast<const float*>(factor));
            list.Add(4, d);
        }
        if (parts & 256u) { // mesh body
            auto* m = arena.Make<d_meshbody_comp_data>();
            m->anchor_node_a = index();
            m->anchor_node_b = index();
            m->anchor_node_c = index();
            m->anchor_offset = in.Float3(-1.0f, 1.0f);
            m->rotation_euler = in.Float3(-180.0f, 180.0f);
            m->candidate_count = in.Int(-1, 4);
            auto* candidates = arena.Make<int32_t>(4);
            for (int i = 0; i < 4; ++i) {
                candidates[i] = index();
            }
            m->candidate_nodes = MaybeNull(in, static_cast<const int32_t*>(candidates));
            m->vertex_count = in.Int(-1, 4);
            auto* vertices = arena.Make<norvik_float3>(4);
            auto* normals = arena.Make<norvik_float3>(4);
            for (int i = 0; i < 4; ++i) {
                vertices[i] = in.Float3(-1.0f, 1.0f);
                normals[i] = in.Float3(-1.0f, 1.0f);
            }
            m->vertices = MaybeNull(in, vertices);
            m->normals = MaybeNull(in, normals);
            m->anchor_out = MaybeNull(in, arena.Make<norvik_float3>());
            list.Add(2, m);
        }
        if (parts & 512u) { // rigid sphere
            auto* r = arena.Make<d_regidbody_data>();
            r->mass = in.Float(0.0f, 100.0f);
            r->radius = in.Float(0.0f, 2.0f);
            auto* position = arena.Make<norvik_float3>();
            *position = in.Float3(-10.0f, 10.0f);
            r->position_io = MaybeNull(in, position);
            r->time_out = MaybeNull(in, arena.Make<float>());
            list.Add(9, r);
        }
        if (parts & 1024u) { // an item with any type id and a small zeroed record
            // The id may repeat a type already in the list or name none of those used above.
            list.Add(in.Int(-1, 20), MaybeNull(in, arena.Make<uint8_t>(256)));
        }
        // One command in ten announces a count from -1 up to the true size, so records can be cut
        // off the end, but never more entries than the list holds.
        const int32_t count = in.Chance(10) ? in.Int(-1, list.Size()) : list.Size();
        SortData(NORVIK_CMD_ADD_OBJECT, list.Data(arena, count));
    }

    // Sends a terrain as an ordinary object with two records. Both records are always present
    // here; only the height and material arrays inside can be null.
    void AddTerrain() {
        RecordList list;
        auto* id = arena.Make<d_fobject_data>();
        id->id = Id();
        list.Add(0, id);
        auto* t = arena.Make<d_terrain_comp_data>();
        t->position = in.Float3(-50.0f, 0.0f);
        t->size = in.Float3(1.0f, 100.0f);
        t->resolution = in.Int(-1, 9);
        t->material_rows = in.Int(-1, 3);
        t->material_columns = in.Int(-1, 3);
        // Resolution goes up to 9, and 9 * 9 = 81 heights cover the largest grid; the 9 material
        // cells below do the same for 3 rows by 3 columns.
        auto* heights = arena.Make<float>(81);
        for (int i = 0; i < 81; ++i) {
            // Three samples in four stay at zero, which costs one input byte each and leaves a
            // mostly flat field with scattered bumps.
            heights[i] = in.Chance(4) ? in.Float(0.0f, 1.0f) : 0.0f;
        }
        t->heights = MaybeNull(in, static_cast<const float*>(heights));
        auto* materials = arena.Make<int32_t>(9);
        for (int i = 0; i < 9; ++i) {
            // AddMaterials sends at most four entries, so 4 and -1 lie outside any list it can
            // register.
            materials[i] = in.Int(-1, 4);
        }
        t->material_map = MaybeNull(in, static_cast<const int32_t*>(materials));
        list.Add(5, t);
        SortData(NORVIK_CMD_ADD_OBJECT, list.Data(arena, list.Size()));
    }

    // Sends an id record and one shape record, a box or a triangle mesh. Either pointer may be
    // null while its type id stays in the list.
    void AddCollider(bool box) {
        RecordList list;
        auto* id = arena.Make<d_fobject_data>();
        id->id = Id();
        list.Add(0, MaybeNull(in, id));
        if (box) {
            auto* b = arena.Make<d_box_collider_data>();
            b->position = in.Float3(-20.0f, 20.0f);
            // One box in eight gets a huge scale that may also be negative, so extreme extents are
            // tried as well as ordinary ones.
            b->scale = in.Chance(8) ? in.Float3(-1e5f, 1e5f) : in.Float3(0.1f, 10.0f);
            b->rotation = in.Chance(4) ? norvik_quaternion{in.Float(-1, 1), in.Float(-1, 1), in.Float(-1, 1),
                                                           in.Float(-1, 1)}
                                       : norvik_quaternion{0, 0, 0, 1};
            // Ranged draws keep the minimum at or below zero and the maximum at or above it, but
            // the raw and special values of Float can still invert the box.
            b->bounds_min = in.Float3(-2.0f, 0.0f);
            b->bounds_max = in.Float3(0.0f, 2.0f);
            list.Add(8, MaybeNull(in, b));
        } else {
            auto* m = arena.Make<d_mesh_collider_data>();
            m->scale = in.Float3(0.1f, 5.0f);
            m->position = in.Float3(-20.0f, 20.0f);
            m->orientation = norvik_quaternion{0, 0, 0, 1};
            m->material = in.Int(-1, 4);
            m->vertCount = in.Int(-1, 6);
            auto* vertices = arena.Make<norvik_float3>(6);
            for (int i = 0; i < 6; ++i) {
                vertices[i] = in.Float3(-5.0f, 5.0f);
            }
            m->vertBuffer = MaybeNull(in, static_cast<const norvik_float3*>(vertices));
            m->trgCount = in.Int(-1, 9);
            auto* indices = arena.Make<int32_t>(9);
            for (int i = 0; i < 9; ++i) {
                // The array holds six vertices, so -1 and 6 are always out of range, and 0 to 5
                // may be too when vertCount is smaller.
                indices[i] = in.Int(-1, 6);
            }
            m->trgBuffer = MaybeNull(in, static_cast<const int32_t*>(indices));
            list.Add(15, MaybeNull(in, m));
        }
        const int32_t count = in.Chance(8) ? in.Int(-1, 3) : 2;
        SortData(NORVIK_CMD_ADD_STATIC_COLLIDER, list.Data(arena, count));
    }

    // All four entries are filled whatever count says, so a count of 4 never meets an unset one.
    void AddMaterials() {
        auto* list = arena.Make<d_material_list_data>();
        list->count = in.Int(-1, 4);
        auto* entries = arena.Make<d_physics_material_entry_data>(4);
        for (int i = 0; i < 4; ++i) {
            entries[i] = {in.Float(0.0f, 3.0f), in.Float(0.0f, 2.0f), in.Float(0.0f, 10.0f),
                          in.Float(0.0f, 5.0f), in.Float(0.0f, 0.1f)};
        }
        list->entries = MaybeNull(in, entries);
        SortData(NORVIK_CMD_ADD_MATERIALS, list);
    }

    // Runs one operation chosen by the low four bits of op: byte 38 gives 38 % 16 = 6 and adds an
    // object. Frames and objects own two cases each and so come up twice as often as the others.
    void Step(uint8_t op) {
        switch (op % 16) {
        case 0:
            RunTimer1();
            break;
        case 1:
            RunTimer2();
            break;
        case 2:
        case 3: {
            // Frames cost physics steps: a few per input keep the fuzzer fast.
            if (++frames > 6) {
                // From the seventh frame operation on, nothing more is drawn, so the next input
                // byte is read as a new operation.
                break;
            }
            // The same step goes to both calls below, so the two never disagree about the length
            // of a frame.
            const float dt = in.Chance(8) ? in.Float(0.0f, 0.05f) : 0.0165f;
            ConvertValue(dt);
            ConvertValue2(dt);
            break;
        }
        case 4:
            SetValueS1(in.Float(0.0f, 2.0f));
            break;
        case 5:
            AddMaterials();
            break;
        case 6:
        case 7:
            AddObject();
            break;
        case 8: {
            auto* id = arena.Make<int32_t>();
            *id = Id();
            // These three commands take the same payload, a bare id, so one case serves them all.
            const int32_t codes[] = {NORVIK_CMD_REMOVE_OBJECT, NORVIK_CMD_RESET_OBJECT,
                                     NORVIK_CMD_REMOVE_STATIC_COLLIDER};
            SortData(codes[in.U8() % 3], MaybeNull(in, id));
            break;
        }
        case 9: {
            auto* p = arena.Make<d_set_position_data>();
            p->id = Id();
            p->reset = in.U8() & 1;
            p->pos = in.Float3(-20.0f, 20.0f);
            p->rot = norvik_quaternion{0, 0, 0, 1};
            SortData(NORVIK_CMD_SET_OBJECT_POSITION, MaybeNull(in, p));
            break;
        }
        case 10:
            AddCollider(true);
            break;
        case 11:
            AddCollider(false);
            break;
        case 12:
            AddTerrain();
            break;
        case 13: {
            // The direction is not normalized and can be zero, NaN or infinite. The ray lives on
            // the stack, for this one call only.
            const norvik_ray ray{in.Float3(-20.0f, 20.0f), in.Float3(-1.0f, 1.0f)};
            (void)PhysicsRayCast(in.Chance(16) ? nullptr : &ray, in.Float(0.0f, 100.0f));
            break;
        }
        case 14:
            // After a stop the remaining operations still run, against a stopped engine, until
            // case 0 calls RunTimer1 again.
            if (in.Chance(4)) {
                StopTimer();
            } else {
                // Tries command codes on both sides of zero, always with a null payload.
                SortData(in.Int(-2, 9), nullptr);
            }
            break;
        default: { // a skeleton from raw bytes
            uint8_t raw[128];
            // The limit of 127 keeps the loop inside raw. Only the first count bytes are set, and
            // only that many are announced to ConstructSBUFF.
            const int count = in.Int(0, 127);
            for (int i = 0; i < count; ++i) {
                raw[i] = in.U8();
            }
            if (SB_Buffer* s = ConstructSBUFF(raw, count)) {
                // An accepted handle joins the pool, so a later AddObject can build a body on it
                // and the destructor frees it.
                skeletons.push_back(s);
            }
            break;
        }
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Longer inputs are skipped whole, not cut short.
    if (size > 4096) {
        return 0;
    }
    // Teardown sits in Run's destructor, which runs on return, so no StopTimer or FreeSBUFF call
    // is needed here.
    Run run{Reader(data, size), {}, {}, 0};
    RunTimer1();
    // A bounded program: at most a few dozen operations.
    for (int ops = 0; ops < 48 && run.in.More(); ++ops) {
        // Checking More() only between operations means the last one may run off the end of the
        // input and finish on the reader's zero values.
        run.Step(run.in.U8());
    }
    NorvikClearLastError();
    return 0;
}
