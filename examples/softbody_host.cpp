// A C++ host: reads a skeleton description (JSON), builds a soft body from it on a flat floor and
// steps it through the engine's C exports until it has dropped and settled.
//   softbody_host SKELETON.json [SECONDS]
// Prints the body's lowest and highest node heights; exits 1 if the engine reports an error or the
// body falls through the floor or leaves it.
#include <norvik_engine.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr float kFrameTime = 0.0165f; // seconds: each frame's physics job runs 33 steps of 0.5 ms
constexpr float kDropHeight = 0.5f;   // metres above the floor at the start

bool Failed(const char* what) {
    if (NorvikGetLastError()[0] == '\0')
        return false;
    std::fprintf(stderr, "%s: %s\n", what, NorvikGetLastError());
    return true;
}

/// A record list as the engine reads it: a header entry holding the item count, then the items.
struct RecordList {
    std::vector<NativeCollectionItem> items{{0, 0, nullptr}};
    RecordList& Add(int32_t typeId, void* record) {
        items.push_back({typeId, 0, record});
        items[0].TypeId = static_cast<int32_t>(items.size() - 1);
        return *this;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: softbody_host SKELETON.json [SECONDS]\n", stderr);
        return 2;
    }
    const float seconds = argc > 2 ? std::strtof(argv[2], nullptr) : 3.0f;
    std::ifstream file(argv[1], std::ios::binary);
    const std::string json{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file || json.empty()) {
        std::fprintf(stderr, "cannot read '%s'\n", argv[1]);
        return 2;
    }
    if (NorvikGetVersion() / 10000 != NORVIK_VERSION_MAJOR) {
        std::fprintf(stderr, "library version %d does not match header %d\n", NorvikGetVersion(),
                     NORVIK_VERSION);
        return 1;
    }

    // The JSON description becomes the binary form, and that a skeleton handle.
    norvik_skeleton_binary binary = SerializeSkeletonBinary(reinterpret_cast<const uint8_t*>(json.data()),
                                                            static_cast<int32_t>(json.size()));
    if (!binary.data) {
        std::fprintf(stderr, "skeleton: %s\n", NorvikGetLastError());
        return 1;
    }
    SB_Buffer* skeleton = ConstructSBUFF(binary.data, static_cast<int32_t>(binary.length));
    FreeSerializeSkeletonBinary(binary.data);
    const int32_t nodeCount = GetSBUFF(skeleton).count;
    if (nodeCount == 0) {
        std::fputs("skeleton: no nodes\n", stderr);
        FreeSBUFF(skeleton);
        return 1;
    }
    float restLowest = INFINITY;
    for (int32_t i = 0; i < nodeCount; ++i)
        restLowest = std::fmin(restLowest, GetSBUFF(skeleton).positions[i].y);

    RunTimer1();

    // One material (engine id 0): every contact uses it.
    d_physics_material_entry_data asphalt{1.0f, 0.8f, 6.0f, 3.0f, 0.01f};
    d_material_list_data materials{1, 0, &asphalt};
    SortData(NORVIK_CMD_ADD_MATERIALS, &materials);

    // The floor: a static box whose top face is at y = 0.
    d_fobject_data floorId{1};
    d_box_collider_data floor{};
    floor.position = {0, -1, 0};
    floor.scale = {1, 1, 1};
    floor.rotation = {0, 0, 0, 1};
    floor.bounds_min = {-50, -1, -50};
    floor.bounds_max = {50, 1, 50};
    RecordList floorList;
    floorList.Add(0, &floorId).Add(8, &floor);
    SortData(NORVIK_CMD_ADD_STATIC_COLLIDER, floorList.items.data());

    // The body. Its exchange buffers are the host's memory and stay at these addresses while it lives.
    std::vector<norvik_float3> positions(static_cast<size_t>(nodeCount));
    std::vector<norvik_node_hit_record> hits(1000);
    std::vector<norvik_broken_edge_record> broken(100);
    norvik_float3 origin{0, kDropHeight - restLowest, 0};
    norvik_float3 velocity{};
    int32_t hitCount = 0;
    int32_t brokenCount = 0;
    d_fobject_data bodyId{2};
    d_softbody_comp_data body{};
    body.skeleton = skeleton;
    body.positions_out = positions.data();
    body.origin_in = &origin;
    body.hit_count_out = &hitCount;
    body.hits_out = hits.data();
    body.broken_count_out = &brokenCount;
    body.broken_out = broken.data();
    body.velocity_out = &velocity;
    body.hit_capacity = static_cast<int32_t>(hits.size());
    body.broken_capacity = static_cast<int32_t>(broken.size());
    body.rotation = {0, 0, 0, 1};
    RecordList bodyList;
    bodyList.Add(0, &bodyId).Add(1, &body);
    SortData(NORVIK_CMD_ADD_OBJECT, bodyList.items.data());
    FreeSBUFF(skeleton); // the engine copied what it needs
    if (Failed("set-up")) {
        StopTimer();
        return 1;
    }

    RunTimer2();
    const int frames = static_cast<int>(seconds / kFrameTime);
    for (int frame = 0; frame < frames; ++frame) {
        ConvertValue(kFrameTime); // results of the last job are now in positions, hits, velocity
        ConvertValue2(kFrameTime);
    }
    ConvertValue(kFrameTime);
    float lowest = INFINITY, highest = -INFINITY;
    for (const norvik_float3& p : positions) {
        lowest = std::fmin(lowest, p.y);
        highest = std::fmax(highest, p.y);
    }
    std::printf("%d nodes after %.2f s: lowest %.3f m, highest %.3f m, %d touching, speed %.3f m/s\n",
                nodeCount, frames * kFrameTime, lowest, highest, hitCount,
                std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z));
    StopTimer();
    if (Failed("run"))
        return 1;
    // Resting on the floor: nothing sank through it, nothing is still hanging in the air.
    const bool resting = std::isfinite(lowest) && lowest > -0.1f && lowest < 0.1f && hitCount > 0;
    if (!resting)
        std::fputs("the body is not resting on the floor\n", stderr);
    return resting ? 0 : 1;
}
