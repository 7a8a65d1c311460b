// A scene's root nodes (the scene manager is in SceneManager.cpp).
#include "host/scene/Scene.h"

namespace NorvikEngine::Host {

Scene::Scene(std::string name, int buildIndex, std::string path)
    : _name(std::move(name)), _buildIndex(buildIndex), _path(std::move(path)) {}

Scene::~Scene() = default;

Node* Scene::CreateNode(std::string name) {
    auto n = std::make_unique<Node>(std::move(name));
    // The parent stays null, which marks the node as a root and makes its sibling lookups use this
    // scene's list.
    n->_scene = this;
    Node* raw = n.get();
    _roots.push_back(std::move(n));
    return raw;
}

// Leaves out roots marked for destruction, so positions here may differ from GetRoot() indexes and
// the size from rootCount().
std::vector<Node*> Scene::roots() const {
    std::vector<Node*> out;
    for (auto& r : _roots)
        if (!r->IsDestroying())
            out.push_back(r.get());
    return out;
}

} // namespace NorvikEngine::Host
