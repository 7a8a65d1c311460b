// Black-box tests: only the public header and the shared library, as a host uses them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "norvik_engine.h"

namespace {

/// A record list laid out as the game side sends it.
class RecordList {
public:
    // Each call grows the list by one and rewrites the count in entry 0: after two calls there are
    // three entries and the header holds 2. Only the record's address is stored, so the record has
    // to outlive the SortData call that reads it.
    RecordList& Add(int typeId, void* record) {
        entries.push_back(NativeCollectionItem{typeId, 0, record});
        entries[0].TypeId = static_cast<int32_t>(entries.size() - 1); // the header's count
        return *this;
    }
    // Take the pointer after the last Add, because a growing vector may move its entries. Without
    // an Add it points at a lone header whose count is 0.
    void* Data() { return entries.data(); }

private:
    // The header entry exists from the start, so Add can write entries[0] at once.
    std::vector<NativeCollectionItem> entries{NativeCollectionItem{0, 0, nullptr}};
};

// Returns a std::string so that EXPECT_EQ compares the text; two C strings would be compared by
// address.
std::string LastError() {
    return NorvikGetLastError();
}

class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override { NorvikClearLastError(); }
    void TearDown() override {
        // Stops before clearing, so an error raised while stopping does not leak into the next
        // test.
        StopTimer();
        NorvikClearLastError();
    }
};

TEST_F(ExportsTest, WithoutAnApplicationEveryCallDoesNothing) {
    StopTimer();
    d_fobject_data id{1};
    RecordList list;
    list.Add(0, &id);
    SortData(NORVIK_CMD_ADD_OBJECT, list.Data());
    SortData(2, nullptr); // not even an unknown code is looked at
    RunTimer2();
    ConvertValue(0.0165f);
    ConvertValue2(0.0165f);
    SetValueS1(0.5f);
    StopTimer();
    DisposeEngine();
    NorvikPluginLoad(nullptr);
    NorvikPluginUnload();
    EXPECT_EQ(LastError(), "");
}

TEST_F(ExportsTest, TheLibraryReportsTheVersionOfItsHeader) {
    EXPECT_EQ(NorvikGetVersion(), NORVIK_VERSION);
    EXPECT_EQ(NorvikGetVersion() / 10000, NORVIK_VERSION_MAJOR);
}

TEST_F(ExportsTest, UnknownCommandCodesFailWithoutCrossingTheBoundary) {
    RunTimer1();
    // A valid pointer, so a failure below comes from the code and not from a null record.
    int32_t id = 1;
    // 2 is the gap among the known codes 0 to 7, 8 is the first one past them, and -1 and 100 lie
    // further out.
    for (int code : {2, 8, -1, 100}) {
        NorvikClearLastError();
        SortData(code, &id);
        EXPECT_EQ(LastError(), "Undefined command!") << code;
    }
    NorvikClearLastError();
    EXPECT_EQ(LastError(), "");
}

TEST_F(ExportsTest, UnknownTypeIdsFailTheirListAndTheEngineKeepsRunning) {
    RunTimer1();
    d_fobject_data id{5};
    int dummy = 0;
    RecordList object;
    // The good record comes first, so the failure must come from the second entry, type 7.
    object.Add(0, &id).Add(7, &dummy);
    SortData(NORVIK_CMD_ADD_OBJECT, object.Data());
    EXPECT_EQ(LastError(), "Undefined type cast!");

    NorvikClearLastError();
    RecordList collider;
    collider.Add(0, &id).Add(3, &dummy); // a wheel record is no collider
    SortData(NORVIK_CMD_ADD_STATIC_COLLIDER, collider.Data());
    EXPECT_EQ(LastError(), "Undefined type cast!");

    NorvikClearLastError();
    // One full frame after the two failures. The last ConvertValue collects the job that
    // ConvertValue2 launched, so an error in that job would show in the final check.
    RunTimer2();
    ConvertValue(0.0165f);
    ConvertValue2(0.0165f);
    ConvertValue(0.0165f);
    EXPECT_EQ(LastError(), "");
}

TEST_F(ExportsTest, NullRecordsFailTheirCommand) {
    RunTimer1();
    // The known codes; 2 is left out because it fails as an unknown command whatever its record
    // is.
    for (int code : {0, 1, 3, 4, 5, 6, 7}) {
        NorvikClearLastError();
        SortData(code, nullptr);
        EXPECT_NE(LastError(), "") << code;
    }
    NorvikClearLastError();
    const RayCastResult miss = PhysicsRayCast(nullptr, 10.0f);
    EXPECT_NE(LastError(), "");
    const unsigned char zero[sizeof(RayCastResult)] = {};
    EXPECT_EQ(std::memcmp(&miss, zero, sizeof miss), 0);
}

TEST_F(ExportsTest, RayCastIntoAnEmptyWorldReturnsThirtySixZeroBytes) {
    RunTimer1();
    norvik_ray ray{{0, 10, 0}, {0, -1, 0}};
    RayCastResult result;
    // A non-zero pattern first, so the zeros found afterwards must come from the call.
    std::memset(&result, 0xAB, sizeof result);
    result = PhysicsRayCast(&ray, 100.0f);
    const unsigned char zero[sizeof(RayCastResult)] = {};
    EXPECT_EQ(std::memcmp(&result, zero, sizeof result), 0);
    // Hitting nothing is a normal result, unlike the null ray, which sets an error.
    EXPECT_EQ(LastError(), "");
}

// The whole life of a track as the world driver runs it: create, materials and objects, start,
// many frames with time-scale changes and requests while the job runs, dispose, recreate.
TEST_F(ExportsTest, CreateRunDisposeRecreate) {
    for (int session = 0; session < 3; ++session) {
        RunTimer1();
        d_physics_material_entry_data materials[3] = {
            {2.0f, 0.75f, 6, 3, 0.01f}, {1.0f, 0.5f, 6, 3, 0.01f}, {0.2f, 0.1f, 6, 3, 0.01f}};
        d_material_list_data materialList{3, 0, materials};
        SortData(NORVIK_CMD_ADD_MATERIALS, &materialList);
        d_material_list_data none{0, 0, nullptr};
        SortData(NORVIK_CMD_ADD_MATERIALS, &none);

        std::vector<d_fobject_data> ids;
        for (int i = 0; i < 12; ++i) {
            ids.push_back({100 + i});
        }
        // A second loop, because the lists hold addresses into ids, and push_back could still move
        // its elements.
        for (auto& id : ids) {
            RecordList list;
            list.Add(0, &id);
            SortData(NORVIK_CMD_ADD_OBJECT, list.Data());
        }
        RecordList empty;
        SortData(NORVIK_CMD_ADD_OBJECT, empty.Data());

        ConvertValue(0.0f); // the very first update of the process sends 0
        RunTimer2();
        for (int frame = 0; frame < 120; ++frame) {
            ConvertValue(0.0165f);
            // The scale goes from slow motion through a standstill back to full speed, while the
            // requests below keep arriving.
            if (frame == 30) {
                SetValueS1(0.1f);
            } else if (frame == 60) {
                SetValueS1(0.0f);
            } else if (frame == 90) {
                SetValueS1(1.0f);
            }
            ConvertValue2(frame % 2 ? 0.0f : 10.0f); // the argument is not used
            // Requests while the job runs wait for it, change the object and launch a new job.
            if (frame % 10 == 3) {
                // Frame 3 gives id 103 and frame 13 gives 101. Frames 53 and 113 give 105, which
                // was removed at frame 50, so resetting an absent object must not set an error
                // either.
                int32_t id = 100 + frame % 12;
                SortData(NORVIK_CMD_RESET_OBJECT, &id);
                d_set_position_data move{};
                move.id = 101;
                // Alternates between the two kinds of move: frames 3, 23, 43 ask for a reset,
                // frames 13, 33, 53 do not.
                move.reset = static_cast<uint8_t>(frame % 20 == 3);
                move.pos = {1, 2, 3};
                move.rot = {0, 0, 0, 1};
                SortData(NORVIK_CMD_SET_OBJECT_POSITION, &move);
                // No collider was ever added, so this removes an unknown id, which must pass
                // without an error.
                int32_t colliderId = 77;
                SortData(NORVIK_CMD_REMOVE_STATIC_COLLIDER, &colliderId);
            }
            if (frame == 50) {
                int32_t id = 105;
                SortData(NORVIK_CMD_REMOVE_OBJECT, &id);
                // The repeated removal of the same id must be accepted quietly.
                SortData(NORVIK_CMD_REMOVE_OBJECT, &id);
            }
            if (frame == 70) {
                d_fobject_data late{500};
                RecordList list;
                list.Add(0, &late);
                SortData(NORVIK_CMD_ADD_OBJECT, list.Data());
            }
        }
        norvik_ray ray{{0, 10, 0}, {0, -1, 0}};
        ConvertValue(0.0165f);
        EXPECT_EQ(PhysicsRayCast(&ray, 50.0f).hit, 0);
        if (session == 1) {
            RunTimer1(); // replaces a running application directly
        }
        StopTimer();
        // The session never clears the error text, so this one check stands for all of its calls.
        EXPECT_EQ(LastError(), "") << "session " << session;
    }
    StopTimer(); // a second stop does nothing
    EXPECT_EQ(LastError(), "");
}

} // namespace
