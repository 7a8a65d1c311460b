// Scene graph: `Node` (name, active flag, transform, parent, ordered children, components) and
// `Behaviour` (the base of every component: enabled flag, instance id, lifecycle callbacks).
//
// Lifecycle, driven by the frame loop (host/app/HostApp.h):
//   Awake       when the component is added to a node that is active in the hierarchy, or when its
//               node first becomes active (a scene load creates every node and reads every
//               setting first, then wakes the components in hierarchy order);
//   OnEnable    after Awake and whenever it becomes enabled and active again; OnDisable the reverse;
//   Start       once, at the start of the first frame update in which it is enabled and active;
//               a component created during a frame starts in the next frame;
//   Update, LateUpdate every frame while enabled and active, by execution order (lower first),
//               in hierarchy order within one order;
//   OnEndOfFrame after the frame has been drawn (by execution order as well);
//   OnDestroy   when it is destroyed; Destroy() only marks it, the removal happens at the end of
//               the frame, and a marked component receives no further callbacks.
#pragma once

#include "host/core/HostObject.h"
#include "host/core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace NorvikEngine::Host {

class Node;
class Behaviour;
class Scene;

/// Base of every component. Subclasses override the callbacks they need.
class Behaviour : public HostObject {
public:
    Behaviour() = default;
    ~Behaviour() override;

    Node& node() const { return *_node; }
    /// False for a component made outside any scene node (tests, tools).
    bool hasNode() const { return _node != nullptr; }
    Scene* scene() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    /// Enabled and on a node that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// Registry name of its type (set when made by the component registry; empty otherwise).
    const std::string& typeName() const { return _typeName; }

    /// Where its per-frame callbacks (Update, LateUpdate, OnEndOfFrame) run among the others':
    /// lower orders first, hierarchy order among equal ones. 0 unless its type sets another, so a
    /// component that must see (or feed) another's work of the same frame does not depend on
    /// where the scene file happens to put it.
    int executionOrder() const { return _executionOrder; }

    /// Calls `fn` after `seconds` of scaled time (or unscaled time); cancelled when this
    /// component is destroyed.
    void Invoke(std::function<void()> fn, float seconds, bool unscaled = false);

protected:
    /// Set by a type in its constructor (see executionOrder).
    void SetExecutionOrder(int order) { _executionOrder = order; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnEndOfFrame() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Node;
    friend class SceneManager;
    friend class ComponentRegistry;
    friend class Lifecycle;
    Node* _node = nullptr;
    std::string _typeName;
    int _executionOrder = 0;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false; ///< OnEnable delivered and no OnDisable since
};

class Node : public HostObject {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    /// The prefab this node is the root of an instance of; empty for other nodes.
    const std::string& prefabName() const { return _prefabName; }
    void SetPrefabName(std::string name) { _prefabName = std::move(name); }

    // --- activity ---
    bool activeSelf() const { return _active; }
    bool activeInHierarchy() const;
    /// Changes the own flag; components of the subtree get OnEnable / OnDisable (and a first
    /// Awake) as the subtree's activity changes.
    void SetActive(bool value);

    // --- hierarchy ---
    Node* parent() const { return _parent; }
    Scene* scene() const { return _scene; }
    std::size_t childCount() const { return _children.size(); }
    Node* GetChild(std::size_t index) const { return _children.at(index).get(); }
    /// A new child at the end of the children, local transform identity.
    Node* CreateChild(std::string name);
    /// Moves this node under `newParent` (null: a root of its scene). With `worldPositionStays`
    /// the world transform is kept; otherwise the local one is.
    void SetParent(Node* newParent, bool worldPositionStays = true);
    /// Direct child with this name, or a path "a/b/c" of child names; null when absent.
    Node* Find(std::string_view path) const;
    std::size_t siblingIndex() const;
    /// True when `ancestor` is this node or one of its ancestors.
    bool IsChildOf(const Node* ancestor) const;
    /// Path of names from the scene root, "a/b/c" (for messages).
    std::string path() const;

    // --- components ---
    /// Adds a component; it wakes at once when the node is active in the hierarchy.
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Behaviour* AddComponent(std::unique_ptr<Behaviour> component) { return Attach(std::move(component)); }
    const std::vector<std::unique_ptr<Behaviour>>& components() const { return _components; }

    /// First component of type T on this node (marked-for-destruction ones excluded).
    template <class T> T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying())
                return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying())
                out.push_back(t);
        return out;
    }
    /// Components of type T on this node and its descendants in hierarchy order (depth first,
    /// node before its children, children in order). Inactive nodes are skipped unless asked;
    /// an inactive node's subtree is skipped with it.
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    /// First component of type T on this node or its nearest ancestor that has one.
    template <class T> T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->_parent)
            if (T* t = n->GetComponent<T>())
                return t;
        return nullptr;
    }

    // --- transform (local) ---
    Vector3 localPosition() const { return _localPosition; }
    Quaternion localRotation() const { return _localRotation; }
    Vector3 localScale() const { return _localScale; }
    void SetLocalPosition(Vector3 p) { _localPosition = p; }
    void SetLocalRotation(Quaternion q) { _localRotation = q; }
    void SetLocalScale(Vector3 s) { _localScale = s; }
    Vector3 localEulerAngles() const { return _localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { _localRotation = Quaternion::Euler(e); }

    // --- transform (world) ---
    Vector3 position() const;
    Quaternion rotation() const;
    /// World scale ignoring shear (the product of the local scales along the chain).
    Vector3 lossyScale() const;
    void SetPosition(Vector3 world);
    void SetRotation(Quaternion world);
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    /// Rotates a direction into world axes (no scale).
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return rotation().Inverse() * d; }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }

private:
    friend class Scene;
    friend class SceneManager;
    friend class Lifecycle;
    Behaviour* Attach(std::unique_ptr<Behaviour> component);
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_active)
            return;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying())
                out.push_back(t);
        for (auto& child : _children)
            child->CollectInChildren<T>(out, includeInactive);
    }

    std::string _name;
    std::string _prefabName;
    bool _active = true;
    Node* _parent = nullptr;
    Scene* _scene = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Behaviour>> _components;
    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale = Vector3::one();
};

} // namespace NorvikEngine::Host
