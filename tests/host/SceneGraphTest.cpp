/*
 * Checks the node tree and the component lifecycle on scenes built in code, without scene files.
 * Add() and AddOrdered() attach labelled recorders whose calls go to the shared log; Frame()
 * advances the host, and Take() returns and empties the log, so an expected list covers just the
 * calls since the previous Take(). Further tests cover searches, weak references and transforms.
 */
#include "HostTestSupport.h"

#include "host/scene/Node.h"

using namespace NorvikEngine::Host;
using namespace NorvikEngine::Host::Testing;
using ::testing::ElementsAre;

namespace {

class SceneGraphTest : public HostTest {};

// The label is set before the component is attached, because AddComponent() on an active node runs
// Awake at once and would otherwise log the default label "r". The node takes ownership; the
// returned pointer is good only while the component lives.
Recorder* Add(Node* n, const std::string& label) {
    auto r = std::make_unique<Recorder>();
    r->label = label;
    return static_cast<Recorder*>(n->AddComponent(std::move(r)));
}

TEST_F(SceneGraphTest, LifecycleOrderIncludingObjectsCreatedAndDestroyedDuringAFrame) {
    Scene& s = SceneManager::CreateEmptyScene();
    Recorder* a = Add(s.CreateNode("A"), "a");
    Recorder* b = Add(s.CreateNode("B"), "b");
    EXPECT_THAT(Take(), ElementsAre("a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"));

    Frame();
    EXPECT_THAT(Take(), ElementsAre("a:Start", "b:Start", "a:Update", "b:Update", "a:LateUpdate",
                                    "b:LateUpdate", "a:EndOfFrame", "b:EndOfFrame"));

    // During a's Update: create c (wakes at once, starts next frame) and destroy b (b gets no
    // further callbacks and is removed at the end of the frame).
    Recorder* c = nullptr;
    a->onUpdate = [&](Recorder&) {
        if (!c)
            c = Add(s.CreateNode("C"), "c");
        // b comes after a in the update order and is marked before its turn, so it misses this
        // frame's Update; its OnDisable and OnDestroy follow a's EndOfFrame.
        SceneManager::Destroy(&b->node());
        a->onUpdate = nullptr;
    };
    Frame();
    EXPECT_THAT(Take(), ElementsAre("a:Update", "c:Awake", "c:OnEnable", "a:LateUpdate", "a:EndOfFrame",
                                    "b:OnDisable", "b:OnDestroy"));
    EXPECT_EQ(SceneManager::FindNode("B"), nullptr);

    Frame();
    EXPECT_THAT(Take(), ElementsAre("c:Start", "a:Update", "c:Update", "a:LateUpdate", "c:LateUpdate",
                                    "a:EndOfFrame", "c:EndOfFrame"));
}

/// A recorder whose type asks for another execution order.
class OrderedRecorder : public Recorder {
public:
    // Set in the constructor, so the order is in place before the node receives the component.
    explicit OrderedRecorder(int order) { SetExecutionOrder(order); }
};

Recorder* AddOrdered(Node* n, const std::string& label, int order) {
    auto r = std::make_unique<OrderedRecorder>(order);
    r->label = label;
    return static_cast<Recorder*>(n->AddComponent(std::move(r)));
}

// The per-frame callbacks run by execution order, hierarchy order among equal orders; waking and
// starting keep to the hierarchy.
TEST_F(SceneGraphTest, PerFrameCallbacksFollowTheExecutionOrderThenTheHierarchy) {
    Scene& s = SceneManager::CreateEmptyScene();
    Node* first = s.CreateNode("First");
    Add(first, "a");
    // Second in the hierarchy, it starts right after a, but order 5 puts it last in each per-frame
    // phase.
    AddOrdered(first->CreateChild("Child"), "late", 5);
    Add(s.CreateNode("Second"), "b");
    AddOrdered(s.CreateNode("Third"), "early", -5);
    Add(s.CreateNode("Fourth"), "c");
    Take();

    Frame();
    const std::vector<std::string> expected{
        "a:Start",          "late:Start",   "b:Start",      "early:Start",  "c:Start",
        "early:Update",     "a:Update",     "b:Update",     "c:Update",     "late:Update",
        "early:LateUpdate", "a:LateUpdate", "b:LateUpdate", "c:LateUpdate", "late:LateUpdate",
        "early:EndOfFrame", "a:EndOfFrame", "b:EndOfFrame", "c:EndOfFrame", "late:EndOfFrame"};
    EXPECT_EQ(Take(), expected);
}

TEST_F(SceneGraphTest, InactiveNodesWakeWhenActivatedAndDisabledComponentsWaitToStart) {
    Scene& s = SceneManager::CreateEmptyScene();
    Node* parent = s.CreateNode("P");
    parent->SetActive(false);
    Recorder* r = Add(parent->CreateChild("Child"), "r");
    EXPECT_TRUE(Take().empty()); // nothing wakes under an inactive parent
    Frame();
    EXPECT_TRUE(Take().empty());

    parent->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("r:Awake", "r:OnEnable"));
    // Disabled before its first active frame, r has woken but not started; Start stays pending and
    // runs once it is enabled again, with no second Awake.
    r->SetEnabled(false);
    Frame();
    EXPECT_THAT(Take(), ElementsAre("r:OnDisable"));
    r->SetEnabled(true);
    Frame();
    EXPECT_THAT(Take(), ElementsAre("r:OnEnable", "r:Start", "r:Update", "r:LateUpdate", "r:EndOfFrame"));
}

TEST_F(SceneGraphTest, ComponentSearchFollowsHierarchyOrder) {
    Scene& s = SceneManager::CreateEmptyScene();
    Node* root = s.CreateNode("Root");
    Node* x = root->CreateChild("X");
    Node* x1 = x->CreateChild("X1");
    Node* y = root->CreateChild("Y");
    // Added in an order unlike the tree's, so the results below can only match if the search walks
    // the hierarchy, parent before children.
    Add(y, "y");
    Add(x1, "x1");
    Add(root, "root");
    Add(x, "x");
    y->SetActive(false);

    auto names = [](const std::vector<Recorder*>& v) {
        std::vector<std::string> out;
        for (auto* r : v)
            out.push_back(r->label);
        return out;
    };
    EXPECT_THAT(names(root->GetComponentsInChildren<Recorder>()), ElementsAre("root", "x", "x1"));
    EXPECT_THAT(names(root->GetComponentsInChildren<Recorder>(true)), ElementsAre("root", "x", "x1", "y"));
    // The search begins at the node itself, so x1 finds its own recorder before X's.
    EXPECT_EQ(x1->GetComponentInParent<Recorder>()->label, "x1");
    EXPECT_EQ(SceneManager::FindNode("Y"), nullptr);
    EXPECT_EQ(SceneManager::FindNode("Y", true), y);
    EXPECT_EQ(SceneManager::FindObjectOfType<Recorder>()->label, "root");
    EXPECT_EQ(SceneManager::FindObjectsOfType<Recorder>(true).size(), 4u);
    EXPECT_EQ(root->Find("X/X1"), x1);
    EXPECT_EQ(root->Find("X/nope"), nullptr);
}

TEST_F(SceneGraphTest, InstanceIdsAreUniqueAndWeakReferencesSeeDestruction) {
    Scene& s = SceneManager::CreateEmptyScene();
    Recorder* a = Add(s.CreateNode("A"), "a");
    Recorder* b = Add(s.CreateNode("B"), "b");
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    EXPECT_GT(a->GetInstanceID(), 0);
    WeakRef<Recorder> ref = a;
    EXPECT_EQ(ref.get(), a);
    SceneManager::Destroy(a);
    EXPECT_EQ(ref.get(), nullptr); // reads as gone as soon as it is marked
    Frame();
    EXPECT_EQ(ref.get(), nullptr);
    // Destroying a component leaves its node in the scene, so root 0 is still A, now without a
    // recorder.
    EXPECT_EQ(s.GetRoot(0)->GetComponent<Recorder>(), nullptr);
}

TEST_F(SceneGraphTest, WorldTransformsComposeAndReparentingKeepsTheWorldPose) {
    Scene& s = SceneManager::CreateEmptyScene();
    Node* parent = s.CreateNode("P");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    parent->SetLocalScale({2, 2, 2});
    Node* child = parent->CreateChild("C");
    child->SetLocalPosition({0, 0, 1});
    // The child's offset (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0), then
    // moved by the parent's position to (12, 0, 0).
    Vector3 p = child->position();
    EXPECT_NEAR(p.x, 12.0f, 1e-5f); // +z of a yaw of 90° is +x, scaled by 2
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    Vector3 e = child->eulerAngles();
    EXPECT_NEAR(e.y, 90.0f, 1e-3f);

    // For a root node local and world pose are the same, so keeping the pose means the local
    // position changes from (0, 0, 1) to about (12, 0, 0) and the local scale from 1 to 2.
    child->SetParent(nullptr);
    EXPECT_NEAR(child->position().x, 12.0f, 1e-5f);
    EXPECT_NEAR(child->lossyScale().x, 2.0f, 1e-5f);
    EXPECT_THROW(parent->SetParent(parent), std::invalid_argument);
}

} // namespace
