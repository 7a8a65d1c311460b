/*
 * Feeds hand-built record lists through the Initializer's static functions and the extern command
 * entry, then checks the ids, the component order, the collider arguments and the refusals. The
 * fixture registers two test handlers before a test and takes them out again afterwards, because
 * registration is shared static state that would otherwise reach other tests. The handlers leave
 * their traces in callLog and lastCollider, which SetUp clears, so a test can tell a handler that
 * ran from one that was never reached.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "RecordLists.h"
#include "TestComponents.h"
#include "app/Application.h"
#include "app/CommandDispatcher.h"
#include "app/Initializer.h"
#include "app/Object.h"

namespace {

using NorvikEngine::Initializer;

// Well away from the type ids 0 to 19 tried below, so registering a handler here does not change
// what those ids do.
constexpr int kRecordingType = 1000;

struct RecordingRecord {
    const char* name;
    int priority;
};

std::vector<std::string> callLog;

// The cast back from void* holds only because the lists below pair kRecordingType with a
// RecordingRecord. The component gets the address of callLog, which outlives it as a file-wide
// variable.
void init_RecordingComponent(std::shared_ptr<Object>& object, void* record) {
    const auto* r = static_cast<const RecordingRecord*>(record);
    object->AddComponent(std::make_shared<RecordingComponent>(r->name, r->priority, &callLog));
}

struct ColliderCall {
    int id = 0;
    int typeId = 0;
    void* record = nullptr;
};
// Record of the last collider dispatch. A null record after a refused list proves that
// init_TestCollider was not reached.
ColliderCall lastCollider;

void init_TestCollider(int id, int typeId, void* record) {
    lastCollider = {id, typeId, record};
}

class InitializerTest : public ::testing::Test {
protected:
    void SetUp() override {
        callLog.clear();
        lastCollider = {};
        Initializer::SetComponentInit(kRecordingType, init_RecordingComponent);
        // Registration hands back the function it replaces, and TearDown needs that one to restore
        // box colliders for later tests.
        previousBox = Initializer::SetColliderInit(NorvikEngine::TypeId::BoxCollider, init_TestCollider);
    }
    // Registering nullptr takes the recording handler out again, while the box collider gets its
    // earlier handler back.
    void TearDown() override {
        Initializer::SetComponentInit(kRecordingType, nullptr);
        Initializer::SetColliderInit(NorvikEngine::TypeId::BoxCollider, previousBox);
    }

    // The unchecked downcast is valid only for objects whose components were all made by
    // init_RecordingComponent.
    static std::vector<std::string> Names(const Object& object) {
        std::vector<std::string> names;
        for (const auto& c : object.components) {
            names.push_back(static_cast<RecordingComponent&>(*c).name);
        }
        return names;
    }

    NorvikEngine::ColliderInitFn previousBox = nullptr;
};

// The list still carries its header entry with count 0, so this exercises an empty list and not a
// null address.
TEST_F(InitializerTest, EmptyListMakesAnObjectWithIdZeroAndNoComponents) {
    RecordList list;
    auto object = std::make_shared<Object>();
    Initializer::InitializeComponents(object, list.Data());
    EXPECT_EQ(object->id, 0);
    EXPECT_TRUE(object->components.empty());
}

// Both lists hold the same three records in opposite orders. Before Start the components mirror
// the list; after it the priorities 0, 1, 4 decide, so both objects end up as soft, engine, wheel.
TEST_F(InitializerTest, ItemsBecomeTheIdAndComponentsInListOrderThenPriorityOrder) {
    d_fobject_data id{17};
    RecordingRecord wheel{"wheel", 4}, soft{"soft", 0}, engine{"engine", 1};
    RecordList forward, backward;
    forward.Add(0, &id).Add(kRecordingType, &wheel).Add(kRecordingType, &soft).Add(kRecordingType, &engine);
    backward.Add(0, &id).Add(kRecordingType, &engine).Add(kRecordingType, &soft).Add(kRecordingType, &wheel);

    auto a = std::make_shared<Object>();
    auto b = std::make_shared<Object>();
    Initializer::InitializeComponents(a, forward.Data());
    Initializer::InitializeComponents(b, backward.Data());
    EXPECT_EQ(a->id, 17);
    EXPECT_EQ(Names(*a), (std::vector<std::string>{"wheel", "soft", "engine"}));
    EXPECT_EQ(Names(*b), (std::vector<std::string>{"engine", "soft", "wheel"}));

    a->Start();
    b->Start();
    EXPECT_EQ(Names(*a), (std::vector<std::string>{"soft", "engine", "wheel"}));
    EXPECT_EQ(Names(*b), Names(*a));
}

TEST_F(InitializerTest, NegativeCountDoesNothing) {
    d_fobject_data id{3};
    RecordList list;
    list.Add(0, &id);
    auto* header = static_cast<norvik_record_list_header*>(list.Data());
    // The item with id 3 is really in the list, so an object id still at 0 shows that the negative
    // count stopped it from being read.
    header->count = -1;
    auto object = std::make_shared<Object>();
    Initializer::InitializeComponents(object, header);
    EXPECT_EQ(object->id, 0);
}

TEST_F(InitializerTest, TypeIdsWithoutHandlerAreUndefinedTypeCasts) {
    // 7 and 11 have no handler; 8 and 15 are colliders; 10 and 18 are command records.
    for (int typeId : {7, 8, 10, 11, 15, 18, 19, -1}) {
        auto object = std::make_shared<Object>();
        int dummy = 0;
        // Caught by hand and not with EXPECT_THROW, because the exact message matters as well as
        // the exception type.
        try {
            Initializer::InitializeComponent(object, typeId, &dummy);
            ADD_FAILURE() << "type id " << typeId << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Undefined type cast!") << typeId;
        }
    }
}

// Type 7 fails only as the third item, after the id and a component have been read. The
// application must still hold no trace of the half-built object, and id 5 must be free for the
// good list that follows.
TEST_F(InitializerTest, FailedObjectListIsDiscardedWithItsComponents) {
    App::CreateApplication();
    d_fobject_data id{5};
    RecordingRecord soft{"soft", 0};
    int bad = 0;
    RecordList list;
    list.Add(0, &id).Add(kRecordingType, &soft).Add(7, &bad);
    EXPECT_THROW(NorvikEngine::ProcessExternCommand(0, list.Data()), std::runtime_error);
    EXPECT_EQ(App::GetApp()->objectCount, 0);
    EXPECT_TRUE(App::GetApp()->objects.empty());

    RecordList good;
    good.Add(0, &id).Add(kRecordingType, &soft);
    NorvikEngine::ProcessExternCommand(0, good.Data());
    ASSERT_EQ(App::GetApp()->objectCount, 1);
    EXPECT_EQ(App::GetApp()->GetObject(5), App::GetApp()->objects[0]);
    EXPECT_EQ(App::GetApp()->GetObject(6), nullptr);
    App::DisposeApplication();
}

TEST_F(InitializerTest, ColliderListReadsTheIdFromItemZeroAndDispatchesItemOne) {
    d_fobject_data id{901};
    int box = 0;
    RecordList list;
    list.Add(0, &id).Add(NorvikEngine::TypeId::BoxCollider, &box);
    // The buffer holds three entries: the header and two items. With the count raised to 3, a loop
    // over the count would read a fourth entry past the end.
    auto* header = static_cast<norvik_record_list_header*>(list.Data());
    header->count = 3; // items beyond the second are not read
    Initializer::InitializeCollider(header);
    EXPECT_EQ(lastCollider.id, 901);
    EXPECT_EQ(lastCollider.typeId, 8);
    EXPECT_EQ(lastCollider.record, &box);
}

// Each case breaks one thing only: the short counts come with two valid records, and the null
// records with a correct count of 2. The message must name the offending count or item.
TEST_F(InitializerTest, ColliderListsTooShortOrWithNullRecordsAreRefusedUnread) {
    d_fobject_data id{903};
    int box = 0;
    const struct {
        int count;
        void* idRecord;
        void* colliderRecord;
        const char* named;
    } cases[] = {
        {0, &id, &box, "count 0"},
        {1, &id, &box, "count 1"},
        {2, nullptr, &box, "item 0"},
        {2, &id, nullptr, "item 1"},
    };
    for (const auto& c : cases) {
        RecordList list;
        list.Add(0, c.idRecord).Add(NorvikEngine::TypeId::BoxCollider, c.colliderRecord);
        auto* header = static_cast<norvik_record_list_header*>(list.Data());
        header->count = c.count;
        try {
            Initializer::InitializeCollider(header);
            ADD_FAILURE() << c.named << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        EXPECT_EQ(lastCollider.record, nullptr) << c.named;
    }
}

// A type id that is valid for a component is still refused in the collider position.
TEST_F(InitializerTest, ColliderListWithAComponentRecordIsAnUndefinedTypeCast) {
    d_fobject_data id{902};
    int wheel = 0;
    RecordList list;
    list.Add(0, &id).Add(NorvikEngine::TypeId::Wheel, &wheel);
    try {
        Initializer::InitializeCollider(list.Data());
        ADD_FAILURE() << "collider type 3 accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Undefined type cast!");
    }
    EXPECT_EQ(lastCollider.record, nullptr);
}

// Removing returns the handler from SetUp, and registering again returns nullptr since the slot
// was empty. The order leaves the slot as TearDown expects it.
TEST_F(InitializerTest, RegistrationReturnsTheReplacedFunction) {
    EXPECT_EQ(Initializer::SetComponentInit(kRecordingType, nullptr), &init_RecordingComponent);
    EXPECT_EQ(Initializer::SetComponentInit(kRecordingType, init_RecordingComponent), nullptr);
}

} // namespace
