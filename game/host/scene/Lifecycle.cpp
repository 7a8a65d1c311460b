// Lifecycle driver: delivers the component callbacks in hierarchy order (the per-frame ones by
// execution order first) and performs deferred destruction at the end of the frame.
#include "host/scene/Lifecycle.h"

#include "host/core/Failures.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

namespace NorvikEngine::Host {

namespace {
struct State {
    // A count, not a flag, so suspensions can nest; WakeSubtree does nothing while it is above
    // zero.
    int suspendWake = 0;
    bool inFrame = false;
    std::vector<std::unique_ptr<Scene>> scenes;
    // The raw pointer may be followed only while the token has not expired, since the node can be
    // freed before the flush reaches it.
    struct PendingNode {
        Node* node;
        std::weak_ptr<bool> alive;
    };
    struct PendingComponent {
        Behaviour* component;
        std::weak_ptr<bool> alive;
    };
    std::vector<PendingNode> nodes;
    std::vector<PendingComponent> components;
};

State& S() {
    static State s;
    return s;
}

std::string Describe(const Behaviour& b) {
    std::string type = b.typeName().empty() ? typeid(b).name() : b.typeName();
    return type + " on '" + b.node().path() + "'";
}

// Defines hierarchy order: a node's own components first, then each child's subtree in turn.
void Collect(Node& n, std::vector<Behaviour*>& out) {
    for (auto& c : n.components())
        out.push_back(c.get());
    for (std::size_t i = 0; i < n.childCount(); ++i)
        Collect(*n.GetChild(i), out);
}

void MarkSubtree(Node& n) {
    for (auto& c : n.components())
        Lifecycle::MarkDestroyed(*c);
    for (std::size_t i = 0; i < n.childCount(); ++i)
        MarkSubtree(*n.GetChild(i));
}
} // namespace

int& Lifecycle::suspendWake() {
    return S().suspendWake;
}
bool& Lifecycle::inFrame() {
    return S().inFrame;
}
std::vector<std::unique_ptr<Scene>>& Lifecycle::scenes() {
    return S().scenes;
}
// Keeps one failing component from stopping the others: a std::exception is counted, printed and
// swallowed, while other thrown types pass through. Callers set their state flags before calling,
// so a callback that failed is not tried again.
bool Lifecycle::Call(Behaviour& b, const char* what, void (Behaviour::*fn)()) {
    try {
        (b.*fn)();
        return true;
    } catch (const std::exception& e) {
        Failures::Count();
        std::fprintf(stderr, "[host] %s.%s failed: %s\n", Describe(b).c_str(), what, e.what());
    }
    return false;
}

void Lifecycle::Wake(Behaviour& b) {
    if (b._awoken || b._destroying)
        return;
    // Set before the call so that a nested wake from inside Awake cannot run it twice.
    b._awoken = true;
    Call(b, "Awake", &Behaviour::Awake);
    // Looked up after Awake, which may itself have disabled, deactivated or destroyed the
    // component.
    if (b._enabled && b._node->activeInHierarchy() && !b._destroying)
        Enable(b);
}

void Lifecycle::Enable(Behaviour& b) {
    if (b._enabledCalled)
        return;
    // This flag pairs the callbacks: OnEnable is not repeated without an OnDisable between, and
    // OnDisable runs only after an OnEnable.
    b._enabledCalled = true;
    Call(b, "OnEnable", &Behaviour::OnEnable);
}

void Lifecycle::Disable(Behaviour& b) {
    if (!b._enabledCalled)
        return;
    b._enabledCalled = false;
    Call(b, "OnDisable", &Behaviour::OnDisable);
}

void Lifecycle::WakeSubtree(Node& node) {
    if (S().suspendWake > 0 || !node.activeInHierarchy() || node._destroying)
        return;
    // Copy: a callback may add components to this node.
    std::vector<Behaviour*> own;
    for (auto& c : node._components)
        own.push_back(c.get());
    for (Behaviour* b : own) {
        // Checked before each component, since the previous callback may have deactivated the
        // node; its remaining components and children are then left alone.
        if (!node.activeInHierarchy())
            return;
        // A first activation runs Awake and then OnEnable; on a later one, awoken components get
        // OnEnable only.
        if (!b->_awoken)
            Wake(*b);
        else if (b->_enabled && !b->_destroying)
            Enable(*b);
    }
    // Indexed with the size read each time, because callbacks may add children and invalidate
    // iterators. Children added this way are visited too.
    for (std::size_t i = 0; i < node._children.size(); ++i)
        WakeSubtree(*node._children[i]);
}

void Lifecycle::DisableSubtree(Node& node) {
    for (std::size_t i = 0; i < node._components.size(); ++i)
        Disable(*node._components[i]);
    for (std::size_t i = 0; i < node._children.size(); ++i)
        DisableSubtree(*node._children[i]);
}

// The per-frame passes walk this copy, so a component added during a pass waits for a later one.
// Components marked for destruction stay allocated until FlushDestroyed.
std::vector<Behaviour*> Lifecycle::Snapshot() {
    std::vector<Behaviour*> out;
    for (auto& s : S().scenes)
        for (auto& r : s->_roots)
            Collect(*r, out);
    return out;
}

std::vector<Behaviour*> Lifecycle::OrderedSnapshot() {
    std::vector<Behaviour*> out = Snapshot();
    // A stable sort keeps hierarchy order among equals: execution orders 0, -10, 0 run as second,
    // first, third.
    std::stable_sort(out.begin(), out.end(), [](const Behaviour* a, const Behaviour* b) {
        return a->_executionOrder < b->_executionOrder;
    });
    return out;
}

// Uses hierarchy order, not execution order. A component that is inactive now stays unstarted and
// is considered again next time; until it has started, the update passes skip it.
void Lifecycle::RunStart() {
    for (Behaviour* b : Snapshot())
        if (!b->_started && b->_awoken && b->isActiveAndEnabled()) {
            b->_started = true;
            Call(*b, "Start", &Behaviour::Start);
        }
}

void Lifecycle::RunUpdate() {
    // Activity is tested just before each call, so a component disabled by an earlier one in the
    // same pass is skipped.
    for (Behaviour* b : OrderedSnapshot())
        if (b->_started && b->isActiveAndEnabled())
            Call(*b, "Update", &Behaviour::Update);
}

void Lifecycle::RunLateUpdate() {
    for (Behaviour* b : OrderedSnapshot())
        if (b->_started && b->isActiveAndEnabled())
            Call(*b, "LateUpdate", &Behaviour::LateUpdate);
}

void Lifecycle::RunEndOfFrame() {
    for (Behaviour* b : OrderedSnapshot())
        if (b->_started && b->isActiveAndEnabled())
            Call(*b, "OnEndOfFrame", &Behaviour::OnEndOfFrame);
}

// Only marks and queues the node, its components and its descendants; callbacks and freeing wait
// for FlushDestroyed. Marking twice queues nothing more.
void Lifecycle::MarkDestroyed(Node& node) {
    if (node._destroying)
        return;
    node._destroying = true;
    S().nodes.push_back({&node, node.lifeToken()});
    MarkSubtree(node);
    for (std::size_t i = 0; i < node._children.size(); ++i)
        MarkDestroyed(*node._children[i]);
}

void Lifecycle::MarkDestroyed(Behaviour& b) {
    if (b._destroying)
        return;
    b._destroying = true;
    S().components.push_back({&b, b.lifeToken()});
}

// Works from parent to children and gives each component OnDisable before OnDestroy. A component
// that never awoke gets no OnDestroy.
void Lifecycle::NotifyDestroyed(Node& node) {
    for (std::size_t i = 0; i < node._components.size(); ++i) {
        Behaviour& b = *node._components[i];
        Disable(b);
        if (b._awoken) {
            b._awoken = false; // OnDestroy once
            Call(b, "OnDestroy", &Behaviour::OnDestroy);
        }
    }
    for (std::size_t i = 0; i < node._children.size(); ++i)
        NotifyDestroyed(*node._children[i]);
}

void Lifecycle::FlushDestroyed() {
    // OnDestroy may destroy more; keep going until nothing is pending (bounded against a
    // component that re-creates and destroys itself forever).
    for (int round = 0; round < 64 && (!S().nodes.empty() || !S().components.empty()); ++round) {
        // The lists are moved out so that whatever the callbacks mark lands in fresh lists and is
        // handled in the next round.
        auto nodes = std::move(S().nodes);
        auto components = std::move(S().components);
        S().nodes.clear();
        S().components.clear();

        // Callbacks for the whole batch run before anything is erased, so an OnDestroy can still
        // reach other components of the same batch.
        for (auto& p : components) {
            if (p.alive.expired() || p.component->_node->_destroying)
                continue; // freed already, or goes with its node
            Behaviour& b = *p.component;
            Disable(b);
            if (b._awoken) {
                b._awoken = false;
                Call(b, "OnDestroy", &Behaviour::OnDestroy);
            }
        }
        for (auto& p : components) {
            // Tested again because a callback above may have marked the node, in which case the
            // component is freed with it. The cleared _awoken flag prevents a second OnDestroy.
            if (p.alive.expired() || p.component->_node->_destroying)
                continue;
            auto& list = p.component->_node->_components;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->get() == p.component) {
                    list.erase(it);
                    break;
                }
        }
        // Only the topmost marked node of each subtree is detached; the rest go with it.
        std::vector<Node*> tops;
        // If A and its child B are both marked, B is left out because its parent is being
        // destroyed; erasing A frees B as well.
        for (auto& p : nodes)
            if (!p.alive.expired() && !(p.node->_parent && p.node->_parent->_destroying))
                tops.push_back(p.node);
        for (Node* n : tops)
            NotifyDestroyed(*n);
        for (Node* n : tops) {
            // A node without a parent is owned by its scene's root list.
            auto& siblings = n->_parent ? n->_parent->_children : n->_scene->_roots;
            for (auto it = siblings.begin(); it != siblings.end(); ++it)
                if (it->get() == n) {
                    siblings.erase(it);
                    break;
                }
        }
    }
}

void Lifecycle::DestroyScene(std::unique_ptr<Scene> scene) {
    // Marks pointing into the freed scene have expired tokens and are skipped by the next flush.
    UnloadScene(std::move(scene), {});
}

void Lifecycle::UnloadScene(std::unique_ptr<Scene> scene, const std::function<void(Scene&)>& beforeFree) {
    if (!scene)
        return;
    // All roots are marked before the first callback, so code running in OnDestroy finds the whole
    // scene already marked.
    for (auto& r : scene->_roots)
        MarkDestroyed(*r);
    for (auto& r : scene->_roots)
        NotifyDestroyed(*r);
    scene->_loaded = false;
    // The hook runs after the OnDestroy callbacks but while the nodes still exist, which makes it
    // the last chance to look at the scene.
    if (beforeFree)
        beforeFree(*scene);
    scene.reset();
}

// Drops the siblings from index `keep` on: with three children and keep 2, the third goes. No
// callbacks run, so this suits only nodes whose components have not awoken.
void Lifecycle::DiscardUnwoken(Scene& scene, Node* parent, std::size_t keep) {
    auto& list = parent ? parent->_children : scene._roots;
    if (list.size() > keep)
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(keep), list.end());
}

void Lifecycle::Reset() {
    // Taken out first, so callbacks during the teardown find an empty scene list.
    auto scenes = std::move(S().scenes);
    S().scenes.clear();
    for (auto& s : scenes)
        DestroyScene(std::move(s));
    // Cleared after the scenes are gone, because destroying them queues marks of its own.
    S().nodes.clear();
    S().components.clear();
    S().inFrame = false;
    S().suspendWake = 0;
}

} // namespace NorvikEngine::Host
