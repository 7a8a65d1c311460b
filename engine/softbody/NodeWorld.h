// What a soft body's nodes collide with each step: the terrain under a node, then the static
// scenery. The collision world implements this face and registers itself as the world every soft
// body uses, so the soft body never depends on the collision layer that builds on it.
#pragma once

namespace NorvikEngine {

struct node_cl;

class NodeWorld {
public:
    virtual ~NodeWorld() = default;
    /// Ground contact of one node over dt, s; adds the contact force to node.force. True when in
    /// contact. Called concurrently for different nodes: reads the world, writes only node.
    virtual bool GroundCollision(node_cl& node, float dt) const = 0;
    /// Contact of one node with the static scenery; adds the forces to node.force. Same threads.
    virtual bool NodeCollision(node_cl& node, float dt) const = 0;
};

/// Returns the world the nodes collide with.
using NodeWorldSource = NodeWorld* (*)();
/// Installs source (nullptr empties the slot) and returns the one it replaces.
NodeWorldSource SetNodeWorldSource(NodeWorldSource source);
/// The installed source's world; throws std::logic_error when no world was registered.
NodeWorld* GetNodeWorld();

} // namespace NorvikEngine
