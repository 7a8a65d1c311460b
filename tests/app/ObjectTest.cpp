/*
 * Checks how an Object orders, drives and releases its components, and how a component finds its
 * owner and siblings. RecordingComponent appends "name.Operation" to a log local to the test, so
 * call order is compared as plain text. Start sorts by priority; the other operations are checked
 * on lists that were never started, where insertion order is still in force.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "TestComponents.h"
#include "app/Object.h"

namespace {

using Log = std::vector<std::string>;

// The component keeps only a pointer to the log, so the log must outlive every call on it. The
// returned pointer is a second owner if the caller stores it.
std::shared_ptr<RecordingComponent> Add(Object& object, const std::string& name, int priority, Log& log) {
    auto component = std::make_shared<RecordingComponent>(name, priority, &log);
    object.AddComponent(component);
    return component;
}

TEST(Object, StartSortsByPriorityAndStartsInThatOrder) {
    // A car added in a scrambled order: wheels (4), soft body (0), engine (1), two differentials
    // (2) and two priority-9999 components.
    Log log;
    auto object = std::make_shared<Object>();
    Add(*object, "wheel0", 4, log);
    Add(*object, "mesh", 9999, log);
    Add(*object, "diff0", 2, log);
    Add(*object, "wheel1", 4, log);
    Add(*object, "engine", 1, log);
    Add(*object, "soft", 0, log);
    Add(*object, "steer", 9999, log);
    Add(*object, "diff1", 2, log);
    Add(*object, "wheel2", 4, log);
    Add(*object, "wheel3", 4, log);
    object->Start();

    // Below every priority used here, so the first comparison passes.
    int previous = -1;
    for (const auto& component : object->components) {
        EXPECT_LE(previous, component->GetPriority());
        previous = component->GetPriority();
    }
    // Ten components give ten entries: soft at 0, engine at 1, differentials at 2 and 3, wheels at
    // 4 to 7, priority 9999 at 8 and 9. Only name prefixes are compared, so the order among equal
    // priorities is left open.
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[0], "soft.Start");
    EXPECT_EQ(log[1], "engine.Start");
    EXPECT_EQ(log[2].substr(0, 4), "diff");
    EXPECT_EQ(log[4].substr(0, 5), "wheel");
    EXPECT_EQ(log[8].find("wheel"), std::string::npos);
    EXPECT_EQ(log[9].find("wheel"), std::string::npos);
}

TEST(Object, OperationsCallEveryComponentInListOrder) {
    struct Case {
        const char* operation;
        std::function<void(Object&)> call;
    };
    const Case cases[] = {
        {"PhysicsUpdate", [](Object& o) { o.PhysicsUpdate(); }},
        {"LatePhysicsUpdate", [](Object& o) { o.LatePhysicsUpdate(); }},
        {"BridgeRead", [](Object& o) { o.BridgeRead(); }},
        {"BridgeWrite", [](Object& o) { o.BridgeWrite(); }},
        {"Sync", [](Object& o) { o.Sync(); }},
    };
    // Priority 5 is added before priority 1 and Start is not called, so "b" coming first shows
    // that these operations do not sort by themselves.
    for (const auto& c : cases) {
        Log log;
        auto object = std::make_shared<Object>();
        Add(*object, "b", 5, log);
        Add(*object, "a", 1, log);
        c.call(*object);
        const std::string op = c.operation;
        EXPECT_EQ(log, (Log{"b." + op, "a." + op})) << op;
    }
}

// Both resets must come before either physics update, so that no component steps against a sibling
// still in its old state.
TEST(Object, ResetResetsEveryComponentBeforeTheFirstPhysicsUpdate) {
    Log log;
    auto object = std::make_shared<Object>();
    Add(*object, "a", 0, log);
    Add(*object, "b", 0, log);
    object->ResetObject();
    EXPECT_EQ(log, (Log{"a.Reset", "b.Reset", "a.PhysicsUpdate", "b.PhysicsUpdate"}));
}

TEST(Object, DestroyReleasesComponentsAndLaterCallsDoNothing) {
    Log log;
    auto object = std::make_shared<Object>();
    // Only a weak pointer is kept, and the temporary shared one ends with this statement. The
    // object is then the sole owner, so expiry proves that Destroy released the component.
    std::weak_ptr<RecordingComponent> component = Add(*object, "a", 0, log);
    Add(*object, "b", 0, log);
    object->Destroy();
    EXPECT_EQ(log, (Log{"a.Destroy", "b.Destroy"}));
    EXPECT_TRUE(object->destroyed);
    EXPECT_TRUE(object->components.empty());
    EXPECT_TRUE(component.expired());

    object->PhysicsUpdate();
    object->ResetObject();
    object->BridgeWrite();
    object->Destroy();
    // Still the two Destroy entries: the calls on the destroyed object, a second Destroy included,
    // reached no component.
    EXPECT_EQ(log.size(), 2u);
}

TEST(Component, SiblingLookupReturnsTheFirstOfItsTypeInListOrder) {
    Log log;
    auto object = std::make_shared<Object>();
    object->id = 42;
    auto plain = Add(*object, "plain", 0, log);
    auto first = std::make_shared<OtherRecordingComponent>("wheel0", 4, &log);
    auto second = std::make_shared<OtherRecordingComponent>("wheel1", 4, &log);
    object->AddComponent(first);
    object->AddComponent(second);

    EXPECT_EQ(plain->GetComponent<OtherRecordingComponent>(), first);
    // OtherRecordingComponent derives from RecordingComponent, yet the answer is plain, which
    // stands first in the list.
    EXPECT_EQ(second->GetComponent<RecordingComponent>(), plain);
    EXPECT_EQ(object->GetComponents<OtherRecordingComponent>(),
              (std::vector<std::shared_ptr<OtherRecordingComponent>>{first, second}));
    EXPECT_EQ(plain->GetObjectId(), 42);

    // The components are still held by the local pointers, but they do not keep their object
    // alive. Once it is gone, the id reads -1 and sibling lookup gives nullptr.
    object.reset();
    EXPECT_EQ(plain->GetObjectId(), -1);
    EXPECT_EQ(plain->GetComponent<RecordingComponent>(), nullptr);
}

// The component can live on the stack here because Init only links it to the object and the list
// takes no ownership.
TEST(Component, InitSetsTheOwnerWithoutAddingTheComponent) {
    Log log;
    auto object = std::make_shared<Object>();
    object->id = 7;
    RecordingComponent component("c", 0, &log);
    component.Init(object);
    EXPECT_EQ(component.GetObjectId(), 7);
    EXPECT_TRUE(object->components.empty());
}

// An object on the stack has no shared_ptr owning it, so asking it for a shared pointer to itself
// throws.
TEST(Object, AddComponentNeedsSharedOwnership) {
    Log log;
    Object unowned;
    EXPECT_THROW(unowned.AddComponent(std::make_shared<RecordingComponent>("c", 0, &log)), std::bad_weak_ptr);
}

} // namespace
