/*
 * Checks the memory layout through which records reach the engine: a header entry with the count,
 * then one entry per record with its type id and a pointer to a copy. The tests add records
 * through NativeCollection, pack the list and read it back as raw bytes, so a change of layout
 * fails even if both sides of the C++ code agree. They also hold the list and NativeValue cells to
 * stable addresses, since the engine keeps raw pointers. An unregistered type must be refused
 * without leaving a trace in the list.
 */
#include "bridge/NativeCollection.h"
#include "bridge/NativeValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <typeinfo>

using namespace NorvikEngine::Bridge;

namespace {

// Deliberately given no type id, for the refusal test.
struct Unregistered {
    int value;
};

struct Pair {
    std::int32_t a;
    float b;
};

// Reads the packed list back as raw bytes, the way the engine sees it.
struct RawEntry {
    // In entry 0 this is the number of records; in later entries it is the record's type id.
    std::int32_t typeOrCount;
    std::int32_t zero;
    const void* data;
};

// Entries are 16 bytes apart, with fields at offsets 0, 4 and 8, so entry 2 starts at byte 32. The
// eight-byte copy assumes 64-bit pointers.
RawEntry ReadEntry(const void* list, int index) {
    RawEntry e{};
    std::memcpy(&e.typeOrCount, static_cast<const unsigned char*>(list) + 16 * index, 4);
    std::memcpy(&e.zero, static_cast<const unsigned char*>(list) + 16 * index + 4, 4);
    std::memcpy(&e.data, static_cast<const unsigned char*>(list) + 16 * index + 8, 8);
    return e;
}

} // namespace

// Shares id 13 with d_differential_data, which is harmless here because the tests know which
// record they added.
NORVIK_FSERIALIZE(Pair, 13);

TEST(NativeCollection, EmptyListPacksToOneZeroEntry) {
    NativeCollection list;
    const void* packed = list.GetUnsafePtr();
    RawEntry header = ReadEntry(packed, 0);
    EXPECT_EQ(header.typeOrCount, 0);
    EXPECT_EQ(header.zero, 0);
    EXPECT_EQ(header.data, nullptr);
}

TEST(NativeCollection, ItemsFollowHeaderInOrderWithOwnCopies) {
    NativeCollection list;
    FObjectId id{42};
    Pair pair{7, 2.5f};
    list.AddStruct(id);
    list.AddStruct(pair);
    list.AddStruct(pair);
    pair.a = 99; // the caller's record no longer matters once added

    const void* packed = list.GetUnsafePtr();
    EXPECT_EQ(list.GetPtr(), reinterpret_cast<std::intptr_t>(list.GetUnsafePtr()));
    RawEntry header = ReadEntry(packed, 0);
    // Must stop the test on failure, since the reads below rely on entries 1 to 3 being there.
    ASSERT_EQ(header.typeOrCount, 3);
    EXPECT_EQ(header.data, nullptr);

    RawEntry item0 = ReadEntry(packed, 1);
    // 0 is the real type id of FObjectId, not an end marker; only the header's count bounds the
    // list.
    EXPECT_EQ(item0.typeOrCount, 0);
    EXPECT_EQ(item0.zero, 0);
    EXPECT_EQ(static_cast<const FObjectId*>(item0.data)->id, 42);

    RawEntry item1 = ReadEntry(packed, 2), item2 = ReadEntry(packed, 3);
    EXPECT_EQ(item1.typeOrCount, 13);
    EXPECT_EQ(item2.typeOrCount, 13);
    // Adding the same record twice makes two separate copies.
    EXPECT_NE(item1.data, item2.data);
    EXPECT_EQ(static_cast<const Pair*>(item1.data)->a, 7);
    EXPECT_EQ(static_cast<const Pair*>(item2.data)->b, 2.5f);
}

TEST(NativeCollection, RecordsKeepTheirAddressesWhileListGrows) {
    NativeCollection list;
    list.AddStruct(FObjectId{1});
    const void* first = list.Items()[0].Data;
    // Enough additions to make a growing array move its storage; the records themselves must stay
    // where they are.
    for (int i = 0; i < 100; ++i)
        list.AddStruct(Pair{i, 0.0f});
    EXPECT_EQ(list.Items()[0].Data, first);
    EXPECT_EQ(ReadEntry(list.GetUnsafePtr(), 1).data, first);
}

TEST(NativeCollection, UnregisteredTypeIsRefused) {
    NativeCollection list;
    std::int32_t id = 123;
    EXPECT_FALSE(TypeToIntTable::TryGetTypeId<Unregistered>(id));
    // A failed lookup leaves the output argument as it was.
    EXPECT_EQ(id, 123);
    try {
        list.AddStruct(Unregistered{1});
        FAIL() << "expected an error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Unsupported type!");
    }
    // The refused record leaves no half-added item, and the list still packs as empty.
    EXPECT_TRUE(list.Items().empty());
    EXPECT_EQ(ReadEntry(list.GetUnsafePtr(), 0).typeOrCount, 0);
}

TEST(NativeValue, CellHasFixedAddressAndForgetsItOnDispose) {
    NativeValue<float> empty;
    EXPECT_EQ(empty.Value(), 0.0f);
    NativeValue<Pair> cell(Pair{3, 1.5f});
    Pair* address = cell.GetUnsafePtr();
    EXPECT_EQ(address->a, 3);
    NativeValue<Pair> moved = std::move(cell);
    EXPECT_EQ(moved.GetUnsafePtr(), address); // the engine's copy of the address stays good
    // Written through the address taken before the move and read back through the new owner, which
    // shows both refer to one cell.
    address->b = 4.0f;
    EXPECT_EQ(moved.Value().b, 4.0f);
    moved.Dispose();
    EXPECT_EQ(moved.GetPtr(), 0);
}

namespace {
// Fills a record with a byte pattern, adds it, and checks the packed item: its type id and a
// byte-for-byte copy of the record.
template <class Record> void ExpectPackedAs(std::int32_t typeId) {
    Record record;
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    // 7 shares no factor with 256, so the pattern repeats only after 256 bytes (1, 8, 15, and 4 at
    // i = 37 after wrapping). Shifted or swapped fields therefore show up.
    for (std::size_t i = 0; i < sizeof(Record); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    NativeCollection list;
    list.AddStruct(record);
    RawEntry item = ReadEntry(list.GetUnsafePtr(), 1);
    EXPECT_EQ(item.typeOrCount, typeId) << typeid(Record).name();
    EXPECT_EQ(item.zero, 0);
    // Compares padding as well as fields, so the copy has to be made bytewise.
    EXPECT_EQ(std::memcmp(item.data, &record, sizeof(Record)), 0) << typeid(Record).name();
}
} // namespace

// The ids are written out as literals and have gaps, such as 2 and 4. Renumbering a record on the
// C++ side alone fails here.
TEST(NativeCollection, EveryRecordTypeCarriesItsTypeIdAndExactBytes) {
    ExpectPackedAs<FObjectId>(0);
    ExpectPackedAs<d_softbody_comp_data>(1);
    ExpectPackedAs<d_wheel_comp_data>(3);
    ExpectPackedAs<d_terrain_comp_data>(5);
    ExpectPackedAs<d_nodes_collider_comp_data>(6);
    ExpectPackedAs<d_box_collider_data>(8);
    ExpectPackedAs<d_material_list_data>(10);
    ExpectPackedAs<d_engine_data>(12);
    ExpectPackedAs<d_differential_data>(13);
    ExpectPackedAs<d_mesh_collider_data>(15);
    ExpectPackedAs<d_steering_data>(16);
    ExpectPackedAs<d_esc_data>(17);
    ExpectPackedAs<d_set_position_data>(18);
}
