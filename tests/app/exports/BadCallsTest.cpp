// Bad calls through the exports, as a careless or hostile host could make them: each returns
// normally, keeps a message naming what was wrong, and the engine goes on stepping what it has.
// Built with the address and undefined-behaviour sanitizers, every case here used to crash, hang
// or read freed memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "norvik_engine.h"
#include "norvik_fixtures/BodyFixtures.h"
#include "norvik_fixtures/Scenes.h"

namespace {

using namespace NorvikFixtures;

// Copies the message into a string of its own, so a later clear cannot change what a test
// compares. Empty text means that nothing was reported since the last clear.
std::string LastError() {
    return NorvikGetLastError();
}

// Looks at the positions last written to the exchange buffer, so a test has to let the engine
// publish before calling it. One NaN or infinity in any coordinate is enough to fail.
bool AllFinite(const SoftBodyExchange& body) {
    for (const norvik_float3& p : body.positions) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            return false;
        }
    }
    return true;
}

// Gives each test a world with the default material and a flat terrain at height 0, not yet
// started. Tests add their own records, expect the bad ones to be refused, then usually start the
// world and run frames to show that stepping still works.
class BadCalls : public ::testing::Test {
protected:
    void SetUp() override {
        NorvikClearLastError();
        world = std::make_unique<World>();
        world->AddDefaultMaterial();
        terrain = FlatTerrain(0.0f);
        world->AddTerrain(*terrain, 100);
    }
    // The world goes first, while the terrain and skeleton handle it may refer to still exist.
    // Clearing the message afterwards keeps anything reported during the teardown out of the next
    // test.
    void TearDown() override {
        world.reset();
        NorvikClearLastError();
    }

    // The bodies made here share the one skeleton handle and differ only in origin. The caller
    // owns the result and with it the buffers the record points to.
    std::unique_ptr<SoftBodyExchange> Body(norvik_float3 origin) {
        return std::make_unique<SoftBodyExchange>(car->get(), static_cast<int>(skeleton.Nodes.size()),
                                                  origin);
    }

    // Sends the list and expects it refused with a message containing `named`.
    static void ExpectRefused(int code, void* record, const std::string& named) {
        // Cleared before the call so that an older message cannot satisfy the check, and again
        // after it so that later checks for an empty message see only new errors.
        NorvikClearLastError();
        SortData(code, record);
        const std::string error = LastError();
        EXPECT_NE(error.find(named), std::string::npos) << "message: \"" << error << "\"";
        NorvikClearLastError();
    }

    Skeleton skeleton = SmallCarSkeleton();
    // Built from skeleton, so it has to be declared after it: members are initialised in
    // declaration order.
    std::unique_ptr<SkeletonHandle> car = std::make_unique<SkeletonHandle>(skeleton);
    std::unique_ptr<TerrainFixture> terrain;
    std::unique_ptr<World> world;
};

// Type 0 is tested as a null id record. The other types follow a valid id and a valid body, so the
// null item at the end is the only reason left for refusing the list. The frames afterwards must
// run without a message.
TEST_F(BadCalls, NullRecordInAnyItemOfAnObjectListIsRefusedByItem) {
    auto body = Body({0, 1, 0});
    for (int typeId : {0, 1, 3, 5, 6, 12, 13, 14, 16, 17}) {
        SCOPED_TRACE(typeId);
        d_fobject_data id{7};
        RecordList list;
        if (typeId == 0) {
            list.Add(0, nullptr);
        } else {
            list.Add(0, &id);
            list.Add(1, &body->record);
            list.Add(typeId, nullptr);
        }
        ExpectRefused(NORVIK_CMD_ADD_OBJECT, list.Data(), "null Data");
    }
    world->Start();
    world->Frames(3);
    EXPECT_EQ(LastError(), "");
}

TEST_F(BadCalls, BrokenColliderAndMaterialListsAreRefused) {
    d_fobject_data id{300};
    d_box_collider_data box = Box({5, 0.5f, 5}, {1, 1, 1});
    {
        // The collider itself is valid here, so the refusal has to come from the null id record.
        RecordList list;
        list.Add(0, nullptr);
        list.Add(8, &box);
        ExpectRefused(NORVIK_CMD_ADD_STATIC_COLLIDER, list.Data(), "item 0");
    }
    {
        RecordList list; // the id alone: the collider record would be read past the list's end
        list.Add(0, &id);
        ExpectRefused(NORVIK_CMD_ADD_STATIC_COLLIDER, list.Data(), "count 1");
    }
    {
        RecordList list;
        list.Add(0, &id);
        list.Add(8, nullptr);
        ExpectRefused(NORVIK_CMD_ADD_STATIC_COLLIDER, list.Data(), "item 1");
    }
    d_material_list_data noEntries{5, 0, nullptr};
    ExpectRefused(NORVIK_CMD_ADD_MATERIALS, &noEntries, "entries is null");
    // NaN sits in the first field only, and the message is expected to give both the entry index
    // and the field name.
    d_physics_material_entry_data nan{std::numeric_limits<float>::quiet_NaN(), 0.75f, 6, 3, 0.01f};
    d_material_list_data nanList{1, 0, &nan};
    ExpectRefused(NORVIK_CMD_ADD_MATERIALS, &nanList, "entry 0 StaticFriction");

    // Nothing was added: a ray down at the box's place meets only the terrain.
    norvik_ray ray{{5, 10, 5}, {0, -1, 0}};
    EXPECT_EQ(PhysicsRayCast(&ray, 20.0f).id, 0);
}

// The list stores the address of box, so changing box between calls changes what the same list
// sends. The message must carry the collider's id, 301, so the caller can tell which box was
// refused.
TEST_F(BadCalls, AHugeBoxIsRefusedInsteadOfFillingMemory) {
    d_box_collider_data box = Box({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    box.scale = norvik_float3{30000, 1, 30000};
    d_fobject_data id{301};
    RecordList list;
    list.Add(0, &id);
    list.Add(8, &box);
    ExpectRefused(NORVIK_CMD_ADD_STATIC_COLLIDER, list.Data(), "Box collider 301");
    // Two sides of 1e30 multiply to 1e60, which is also beyond the largest float, about 3.4e38, so
    // the size has to be judged without trusting an integer product.
    box.scale = norvik_float3{1e30f, 1, 1e30f}; // a cell count beyond every integer type
    ExpectRefused(NORVIK_CMD_ADD_STATIC_COLLIDER, list.Data(), "Box collider 301");

    // Back to an ordinary size, so that only the infinite position can cause the next refusal.
    box.scale = norvik_float3{1, 1, 1};
    box.position = norvik_float3{std::numeric_limits<float>::infinity(), 0, 0};
    ExpectRefused(NORVIK_CMD_ADD_STATIC_COLLIDER, list.Data(), "not finite");
}

// The first case is finite throughout but has a tiny direction vector; the others put an infinity
// or NaN into the distance or the origin. A refused cast reports no hit and leaves a message that
// names the export.
TEST_F(BadCalls, RayCastsThatWouldMarchForMinutesAreRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        norvik_ray ray;
        float distance;
    } cases[] = {
        {{{0, 10, 0}, {0, -1e-6f, 0}}, 100.0f}, // 10^8 steps of a micrometre
        {{{0, 10, 0}, {0, -1, 0}}, inf},
        {{{0, 10, 0}, {0, -1, 0}}, std::numeric_limits<float>::quiet_NaN()},
        {{{inf, 10, 0}, {0, -1, 0}}, 20.0f},
    };
    for (const auto& c : cases) {
        NorvikClearLastError();
        const RayCastResult result = PhysicsRayCast(&c.ray, c.distance);
        EXPECT_EQ(result.hit, 0);
        EXPECT_NE(LastError().find("PhysicsRayCast"), std::string::npos) << LastError();
    }
    NorvikClearLastError();
}

TEST_F(BadCalls, SoftBodyRecordWithoutARequiredBufferIsRefusedByField) {
    const struct {
        const char* field;
        std::function<void(d_softbody_comp_data&)> spoil;
    } cases[] = {
        {"origin_in", [](d_softbody_comp_data& r) { r.origin_in = nullptr; }},
        {"positions_out", [](d_softbody_comp_data& r) { r.positions_out = nullptr; }},
        {"velocity_out", [](d_softbody_comp_data& r) { r.velocity_out = nullptr; }},
        {"hit_count_out", [](d_softbody_comp_data& r) { r.hit_count_out = nullptr; }},
        {"hits_out", [](d_softbody_comp_data& r) { r.hits_out = nullptr; }},
    };
    // Keeps the spoilt records and their buffers alive until the frames below have run.
    std::vector<std::unique_ptr<SoftBodyExchange>> bodies;
    for (const auto& c : cases) {
        bodies.push_back(Body({0, 1, 0}));
        // Nulls one pointer in an otherwise complete record, so the field named in the message
        // must be this one.
        c.spoil(bodies.back()->record);
        d_fobject_data id{8};
        RecordList list;
        list.Add(0, &id);
        list.Add(1, &bodies.back()->record);
        ExpectRefused(NORVIK_CMD_ADD_OBJECT, list.Data(), c.field);
    }
    world->Start();
    world->Frames(3);
    EXPECT_EQ(LastError(), "");
}

// Spoils one value per case, either in the skeleton or in the body record; the unused function is
// null. Two cases are finite but still unusable: a node of mass 0 and an edge that joins a node to
// itself. The neighbour must then step for 20 frames and stay finite.
TEST_F(BadCalls, NonFiniteValuesInASoftBodyAreRefusedAndItsNeighbourStaysClean) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* field;
        std::function<void(Skeleton&)> spoilSkeleton;
        std::function<void(SoftBodyExchange&)> spoilRecord;
    } cases[] = {
        {"node 3 X", [&](Skeleton& s) { s.Nodes[3].X = nan; }, nullptr},
        {"node 0 Mass", [&](Skeleton& s) { s.Nodes[0].Mass = 0; }, nullptr},
        {"node 2 Friction", [&](Skeleton& s) { s.Nodes[2].Friction = -inf; }, nullptr},
        {"edge 4 Spring", [&](Skeleton& s) { s.Edges[4].Spring = inf; }, nullptr},
        {"edge 1 Precompression", [&](Skeleton& s) { s.Edges[1].Precompression = nan; }, nullptr},
        {"edge 0 joins nodes", [&](Skeleton& s) { s.Edges[0].Node2 = s.Edges[0].Node1; }, nullptr},
        {"origin_in y", nullptr, [&](SoftBodyExchange& b) { b.origin.y = nan; }},
        {"rotation w", nullptr, [&](SoftBodyExchange& b) { b.record.rotation.w = inf; }},
    };
    auto neighbour = Body({4, 1, 0});
    ASSERT_TRUE(world->AddSoftBody(*neighbour, 1)) << LastError();
    std::vector<std::unique_ptr<SkeletonHandle>> handles;
    std::vector<std::unique_ptr<SoftBodyExchange>> bodies;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // A fresh copy for each case, so that one spoilt value does not carry over into the next.
        Skeleton spoilt = skeleton;
        if (c.spoilSkeleton) {
            c.spoilSkeleton(spoilt);
        }
        handles.push_back(std::make_unique<SkeletonHandle>(spoilt));
        // The handle is created even from spoilt values; the refusal is expected only when the
        // body is added.
        ASSERT_NE(handles.back()->get(), nullptr);
        bodies.push_back(std::make_unique<SoftBodyExchange>(
            handles.back()->get(), static_cast<int>(skeleton.Nodes.size()), norvik_float3{-4, 1, 0}));
        if (c.spoilRecord) {
            c.spoilRecord(*bodies.back());
        }
        // Id 2 is used again for each case, which works because a refused body leaves no object
        // behind.
        EXPECT_FALSE(world->AddSoftBody(*bodies.back(), 2));
        EXPECT_NE(LastError().find(c.field), std::string::npos) << LastError();
    }
    NorvikClearLastError();
    world->Start();
    world->Frames(20);
    ConvertValue(0.0165f);
    EXPECT_TRUE(AllFinite(*neighbour));
    EXPECT_EQ(LastError(), "");
}

TEST_F(BadCalls, RequestsBeforeTheStartStepNothing) {
    auto body = Body({0, 1, 0});
    ASSERT_TRUE(world->AddSoftBody(*body, 9)) << LastError();
    auto gone = Body({4, 1, 0});
    ASSERT_TRUE(world->AddSoftBody(*gone, 10)) << LastError();

    // Frames before the start neither publish nor step: the bodies have not taken their origin.
    std::fill(body->positions.begin(), body->positions.end(), norvik_float3{7, 7, 7});
    // The value 7 written above is a marker: if it is still there after two frames, nothing was
    // published into the buffer.
    world->Frames(2);
    EXPECT_EQ(body->positions[0].y, 7.0f);
    int32_t id = 9;
    // Reset and remove are accepted before the start without a message, whereas moving an object
    // is refused.
    SortData(NORVIK_CMD_RESET_OBJECT, &id);
    EXPECT_EQ(LastError(), "");
    int32_t goneId = 10;
    SortData(NORVIK_CMD_REMOVE_OBJECT, &goneId);
    EXPECT_EQ(LastError(), "");
    d_set_position_data move{9, 1, {}, {0, 2, 0}, {0, 0, 0, 1}};
    ExpectRefused(NORVIK_CMD_SET_OBJECT_POSITION, &move, "not started");

    // The untouched body starts where its origin says and falls from there.
    world->Start();
    ConvertValue(0.0165f);
    ASSERT_TRUE(AllFinite(*body));
    // One job of 33 steps at scale 1 drops a resting body by 9.8·0.0005²·33·34/2, about 1.4 mm,
    // well within 0.05. A result near 2 would mean that the refused move had been applied after
    // all.
    EXPECT_NEAR(body->positions[0].y, 1.0f, 0.05f);
    world->Frames(5);
    // The same record that was refused earlier is accepted now that the engine runs.
    SortData(NORVIK_CMD_SET_OBJECT_POSITION, &move);
    EXPECT_EQ(LastError(), "");
    ConvertValue(0.0165f);
    EXPECT_TRUE(AllFinite(*body));
}

// The refused second start must leave the first one working, so frames continue and the positions
// stay finite.
TEST_F(BadCalls, ASecondStartIsRefusedWhileTheFirstJobRuns) {
    auto body = Body({0, 1, 0});
    ASSERT_TRUE(world->AddSoftBody(*body, 11)) << LastError();
    world->Start();
    RunTimer2();
    EXPECT_NE(LastError().find("already started"), std::string::npos) << LastError();
    NorvikClearLastError();
    world->Frames(5);
    ConvertValue(0.0165f);
    EXPECT_TRUE(AllFinite(*body));
}

TEST_F(BadCalls, TimeScalesThatWouldHangTheFrameAreRefusedAndTheOldOneKept) {
    // Dropped from height 5, far above the terrain, so node 0 is in free fall for the whole
    // measurement.
    auto body = Body({0, 5, 0});
    ASSERT_TRUE(world->AddSoftBody(*body, 12)) << LastError();
    // A valid scale that differs from 1, so that a refused value resetting the scale would show up
    // in the drop measured below.
    SetValueS1(0.5f);
    for (float scale : {std::numeric_limits<float>::infinity(), 1e6f, 10.5f, -1.0f,
                        std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(scale);
        NorvikClearLastError();
        SetValueS1(scale);
        EXPECT_NE(LastError().find("time scale"), std::string::npos) << LastError();
    }
    NorvikClearLastError();
    // Still at 0.5: a job of 16 steps from rest drops node 0 by g·dt²·16·17/2.
    world->Start();
    ConvertValue(0.0165f);
    const float before = body->positions[0].y;
    ConvertValue2(0.0165f);
    ConvertValue(0.0165f);
    // Velocity is updated before position, so step k adds g·k·dt² and 16 steps sum to 136·g·dt².
    // The 16 steps before the first reading give v0 = 0.0784 m/s. The drop is then 0.00063 +
    // 0.00033, about 0.00096 m; 33 steps per job would give about 0.0040 m, far outside the
    // tolerance.
    const double dt = 0.0005, g = 9.8, v0 = g * 16 * dt;
    EXPECT_NEAR(before - body->positions[0].y, 16 * dt * v0 + g * dt * dt * 16 * 17 / 2, 1e-4);
    EXPECT_EQ(LastError(), "");
}

TEST_F(BadCalls, ASecondRunTimer1LeavesNoBodyColliderBehindInTheWorld) {
    // Two bodies touching through their collision triangles, then a fresh application while the
    // collision world lives on: the old colliders must not stay registered with freed memory.
    const std::vector<int32_t> triangles = NorvikTest::LatticeSurface(LatticeOptions{});
    // The triangle list is flat with three node indices per triangle, hence the division by 3. The
    // record only points into triangles, which therefore has to stay in place for the whole test.
    d_nodes_collider_comp_data colliderRecord{static_cast<int32_t>(triangles.size() / 3), 0,
                                              triangles.data()};
    std::vector<std::unique_ptr<SoftBodyExchange>> bodies;
    // Filled at once and never grown, so the id addresses put into the lists stay valid. The
    // bodies are held through unique_ptr for the same reason: growing that vector does not move
    // them.
    std::vector<d_fobject_data> ids{{21}, {22}, {23}, {24}};
    auto add = [&](int k, norvik_float3 origin) {
        bodies.push_back(Body(origin));
        RecordList list;
        list.Add(0, &ids[static_cast<size_t>(k)]);
        list.Add(1, &bodies.back()->record);
        list.Add(6, &colliderRecord);
        SortData(NORVIK_CMD_ADD_OBJECT, list.Data());
        // A fatal assertion returns from the lambda only, so the test itself goes on after a
        // failure here.
        ASSERT_EQ(LastError(), "");
    };
    add(0, {0, 1, 0});
    add(1, {0, 2.2f, 0});
    world->Start();
    world->Frames(10);

    RunTimer1();
    // The new pair takes the places where the old pair started, so colliders left over from the
    // old bodies would be right in its way.
    add(2, {0, 1, 0});
    add(3, {0, 2.2f, 0});
    RunTimer2();
    world->Frames(10);
    ConvertValue(0.0165f);
    EXPECT_TRUE(AllFinite(*bodies[2]));
    EXPECT_TRUE(AllFinite(*bodies[3]));
    EXPECT_EQ(LastError(), "");
}

} // namespace
