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
    /// Upper bound of the ground height anywhere, m: GroundCollision reports no contact, and
    /// changes nothing, for a node above it.
    virtual float GroundTop() const = 0;
    /// Upper bound, m, of the scenery a node with x in [x0, x1] and z in [z0, z1] can be tested
    /// against: NodeCollision reports no contact, and changes nothing, for such a node above it.
    /// A body asks once per step for the region its nodes lie in.
    virtual float SceneryTopIn(float x0, float z0, float x1, float z1) const = 0;
    /// The same bound for the whole world (minus infinity while it holds no scenery).
    virtual float SceneryTop() const = 0;
};

/// Returns the world the nodes collide with.
using NodeWorldSource = NodeWorld* (*)();
/// Installs source (nullptr empties the slot) and returns the one it replaces.
NodeWorldSource SetNodeWorldSource(NodeWorldSource source);
/// The installed source's world; throws std::logic_error when no world was registered.
NodeWorld* GetNodeWorld();

} // namespace NorvikEngine
