// Scene graph nodes and the component base: hierarchy, transforms, activation and enabling.
#include "host/scene/Node.h"

#include "host/core/Time.h"
#include "host/scene/Lifecycle.h"
#include "host/scene/Scene.h"

#include <stdexcept>

namespace NorvikEngine::Host {

// --- Behaviour ---

Behaviour::~Behaviour() = default;

Scene* Behaviour::scene() const {
    return _node ? _node->scene() : nullptr;
}

bool Behaviour::isActiveAndEnabled() const {
    return _enabled && _node && !_destroying && _node->activeInHierarchy();
}

// Stores the flag first and delivers callbacks second, so a component without a node keeps the
// setting silently. A repeated value returns early and cannot trigger a second callback.
void Behaviour::SetEnabled(bool value) {
    if (value == _enabled)
        return;
    _enabled = value;
    if (!_node)
        return;
    if (value) {
        // A component that has not woken yet gets no OnEnable here. Its later wake reads the
        // stored flag, which keeps Awake ahead of OnEnable.
        if (_awoken && _node->activeInHierarchy() && !_destroying)
            Lifecycle::Enable(*this);
    } else {
        Lifecycle::Disable(*this);
    }
}

void Behaviour::Invoke(std::function<void()> fn, float seconds, bool unscaled) {
    Time::CallDelayed(std::move(fn), seconds, unscaled, this);
}

// --- Node ---

Node::Node(std::string name) : _name(std::move(name)) {}

Node::~Node() = default;

// Computed by walking up to the root on each call, so one inactive ancestor is enough for false
// and no cached state in descendants needs updating.
bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->_parent)
        if (!n->_active)
            return false;
    return true;
}

void Node::SetActive(bool value) {
    if (value == _active)
        return;
    // Compares effective activity around the change. Under an inactive parent both values are
    // false, so only the flag changes and callbacks wait until the ancestors become active.
    bool before = activeInHierarchy();
    _active = value;
    bool after = activeInHierarchy();
    if (!before && after)
        Lifecycle::WakeSubtree(*this);
    else if (before && !after)
        Lifecycle::DisableSubtree(*this);
}

namespace {
// The scene field is private to Node, so this free function receives the write as a function
// pointer, made from a lambda inside a member.
void SetSceneRecursive(Node& n, Scene* s, void (*assign)(Node&, Scene*)) {
    assign(n, s);
    for (std::size_t i = 0; i < n.childCount(); ++i)
        SetSceneRecursive(*n.GetChild(i), s, assign);
}
} // namespace

Node* Node::CreateChild(std::string name) {
    auto child = std::make_unique<Node>(std::move(name));
    child->_parent = this;
    child->_scene = _scene;
    Node* raw = child.get();
    _children.push_back(std::move(child));
    return raw;
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
    if (newParent == _parent)
        return;
    // The walk starts at the new parent itself, so it also rejects making a node its own child. A
    // cycle would leave the subtree owning itself and make every upward walk endless.
    for (Node* n = newParent; n; n = n->_parent)
        if (n == this)
            throw std::invalid_argument("Node '" + path() + "' cannot become a child of its own descendant");
    Scene* targetScene = newParent ? newParent->_scene : _scene;
    if (!targetScene && !newParent)
        throw std::logic_error("Node '" + _name + "' has no scene to become a root of");

    // These values are derived through the parent chain, so they must be read before the link
    // changes.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    bool wasActive = activeInHierarchy();

    // Detach from the current owner.
    std::unique_ptr<Node> self;
    auto& siblings = _parent ? _parent->_children : _scene->_roots;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == this) {
            // Ownership moves out before the erase, because erasing a filled pointer would destroy
            // this node in the middle of the call.
            self = std::move(*it);
            siblings.erase(it);
            break;
        }
    if (!self)
        throw std::logic_error("Node '" + _name + "' is not owned by its parent or scene");

    _parent = newParent;
    if (newParent)
        newParent->_children.push_back(std::move(self));
    else
        targetScene->_roots.push_back(std::move(self));
    if (targetScene != _scene)
        SetSceneRecursive(*this, targetScene, [](Node& n, Scene* s) { n._scene = s; });

    if (worldPositionStays) {
        // The setters convert through the current parent, so they must run after the new link is
        // in place.
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // Divides out the new parent's scale per axis: world 6 under a parent of 2 gives local 3.
        // A zero parent scale cannot be divided out, so the world value is stored as it is.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        _localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    bool isActive = activeInHierarchy();
    if (!wasActive && isActive)
        Lifecycle::WakeSubtree(*this);
    else if (wasActive && !isActive)
        Lifecycle::DisableSubtree(*this);
}

// Takes one name per pass: "a/b" looks for "a", then "b" below it. Empty parts are skipped, so
// "a//b" equals "a/b" and an empty path returns this node. The first match among equal names is
// final, with no return to a later sibling.
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty())
            continue;
        const Node* next = nullptr;
        for (auto& c : current->_children)
            if (c->_name == part && !c->_destroying) {
                next = c.get();
                break;
            }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<Node*>(current);
}

// Counts siblings marked for destruction too, since they stay in the list until they are freed.
std::size_t Node::siblingIndex() const {
    const auto& siblings = _parent ? _parent->_children : _scene->_roots;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return i;
    return 0;
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->_parent)
        if (n == ancestor)
            return true;
    return false;
}

std::string Node::path() const {
    std::string p = _name;
    for (const Node* n = _parent; n; n = n->_parent)
        p = n->_name + "/" + p;
    return p;
}

Behaviour* Node::Attach(std::unique_ptr<Behaviour> component) {
    if (!component)
        throw std::invalid_argument("Node '" + path() + "': cannot add a null component");
    if (component->_node)
        throw std::logic_error("Node '" + path() + "': the component already belongs to a node");
    Behaviour* raw = component.get();
    // The back link and ownership are set before waking, so Awake can already use its node and
    // find itself among the components.
    raw->_node = this;
    _components.push_back(std::move(component));
    if (Lifecycle::suspendWake() == 0 && activeInHierarchy() && !_destroying)
        Lifecycle::Wake(*raw);
    return raw;
}

Vector3 Node::position() const {
    return _parent ? _parent->localToWorldMatrix().MultiplyPoint(_localPosition) : _localPosition;
}

Quaternion Node::rotation() const {
    return _parent ? _parent->rotation() * _localRotation : _localRotation;
}

Vector3 Node::lossyScale() const {
    return _parent ? Vector3::Scale(_parent->lossyScale(), _localScale) : _localScale;
}

void Node::SetPosition(Vector3 world) {
    _localPosition = _parent ? _parent->worldToLocalMatrix().MultiplyPoint(world) : world;
}

// World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
// stops rounding errors from building up over repeated calls.
void Node::SetRotation(Quaternion world) {
    _localRotation = _parent ? (_parent->rotation().Inverse() * world).normalized() : world;
}

// The parent matrix stands on the left, so a point passes through the local transform first and
// then through each ancestor up to the root.
Matrix4x4 Node::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
    return _parent ? _parent->localToWorldMatrix() * local : local;
}

} // namespace NorvikEngine::Host
