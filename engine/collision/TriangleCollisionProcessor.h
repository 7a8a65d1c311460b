// The search and contact machinery of one body collider: broad phase over the other bodies' bounds,
// a tree over their surface nodes that is kept from step to step (its boxes refitted to the moved
// nodes, and rebuilt only when they have grown too loose), range queries around each own triangle
// with adaptive skipping of triangles far from everything, and the narrow phase with a 0.02 m skin
// on both sides of each triangle.
#pragma once

#include <cstdint>
#include <vector>

#include "math/float3.h"
#include "softbody/SoftBodyTypes.h"

namespace NorvikEngine {

class CollisionManager;
class NodesColliderComponent;
struct physics_material;

/// A point of the tree: a node of another body.
struct pointid_t {
    NodesColliderComponent* body = nullptr;
    int32_t node = 0; ///< index in that body's node array
};

/// A tree element: its point and that node's position (read in place, never copied).
struct refelem_t {
    int32_t point = 0; ///< index into point_ids
    const float3* position = nullptr;
};

/// One tree node: a range of elements split at the median along the node's depth modulo 3, and
/// the box around their current positions. Node i has children 2i+1 and 2i+2.
struct kdnode_t {
    /// Smallest and largest x, y, z of its points at the last refit, metres; a fourth float each,
    /// unused, so that a box is two four-float vectors.
    alignas(16) float min[4] = {};
    alignas(16) float max[4] = {};
    int32_t start = 0; ///< index of its first element
    int32_t end = 0;   ///< one past its last element
    bool leaf = false; ///< its elements are tested one by one
};

/// Adaptive skipping of one own triangle.
struct colision_interupter {
    int32_t countdown = 0; ///< steps still to skip
    int32_t skipped = 0;   ///< steps skipped since the last test
};

/// Barycentric weights of corners b, c and a, and the signed distance from the plane, metres.
struct TriangleCoord {
    float u = 0.0f, v = 0.0f, t = 0.0f, w = 0.0f;
};

/// One body contact found in the late phase, applied after it.
struct BodyContact {
    node_cl* point = nullptr; ///< the node of the other body
    node_cl* a = nullptr;     ///< own triangle corners
    node_cl* b = nullptr;
    node_cl* c = nullptr;
    float3 force; ///< on the point, N; the corners take −u, −v, −t of it
    float u = 0.0f, v = 0.0f, t = 0.0f;
    bool outputs = false;    ///< the friction law wrote the point's contact outputs
    float3 slip_velocity;    ///< m/s
    float3 contact_force;    ///< N
    float slip_speed = 0.0f; ///< m/s, input of the point's slip filter
    int32_t material_id = 0;
};

class TriangleCollisionProcessor {
public:
    /// Half thickness of the contact skin on each side of a triangle, metres.
    static constexpr float SKIN = 0.02f;

    explicit TriangleCollisionProcessor(NodesColliderComponent* ownerCollider);

    /// Broad phase; true when any other body's points are candidates.
    bool CheckCollision(const CollisionManager& world);
    void update_structures_for_contacters(bool all);
    /// Splits the elements into a new tree and fits its boxes.
    void RebuildTree();
    /// Fits the boxes to the points' current positions; rebuilds instead when the boxes have
    /// grown to more than kLooseTree times their surface at the last build.
    void RefitTree();
    void partintwo(int start, int mid, int end, int axis, float& min, float& max);
    /// The points in the box around the triangle grown by radius, ascending by point id, so that
    /// what follows never depends on the tree's shape.
    void query(float3 a, float3 b, float3 c, float radius);
    void queryrec(int node);
    /// Narrow phase: records the contacts of this step (nothing is written to any node).
    void CalcCollisions();
    /// Applies and forgets the recorded contacts.
    void ApplyContacts();

    static bool InsideTriangleTest(const TriangleCoord& coord, float tolerance);
    /// True when the point approaches from the back of the triangle (its side is then reversed).
    static bool BackfaceCollisionTest(float w, const float3& normal, const node_cl& p,
                                      const std::vector<int32_t>& neighbours, const node_cl* nodes);
    /// Contact force of the point p (accumulating into p.force) against the triangle (nb, nc, na)
    /// at weights (u, v, t), using the effective mass and the relative velocity.
    static float3 ResolveCollisionForces(float depth, node_cl& p, const node_cl& nb, const node_cl& nc,
                                         const node_cl& na, float u, float v, float t, const float3& normal,
                                         float dt, const physics_material& material, BodyContact& contact);
    /// max(1, 2^(⌈log2 total⌉ + 1)): room for every node of a median-split tree over total points.
    static size_t TreeSize(int32_t total);
    /// Most elements a leaf holds.
    static constexpr int32_t kLeafSize = 4;
    /// Refitted boxes this much looser (in summed surface) than at the build trigger a rebuild.
    static constexpr float kLooseTree = 1.5f;

    std::vector<int32_t> results; ///< point ids found by the last query
    NodesColliderComponent* owner;
    std::vector<NodesColliderComponent*> candidates;
    std::vector<refelem_t> elements;
    std::vector<pointid_t> point_ids;
    std::vector<kdnode_t> tree;
    float3 query_min, query_max; ///< current query box, metres
    int32_t point_total = -1;
    std::vector<colision_interupter> interrupters;

private:
    node_cl& Scratch(int32_t point, const node_cl& node);
    void Build(int node, int32_t start, int32_t end, int axis);
    /// Fits every box, children before parents; returns their summed half surface, m².
    float FitBoxes();

    /// The tree's nodes in build order (parents before children).
    std::vector<int32_t> built;
    /// FitBoxes at the last build.
    float builtSurface = 0.0f;

    // Changes of the world's collider list since the point arrays were built: a collider that
    // was removed and another registered at the same address must not look like the same set.
    uint64_t candidate_generation = 0;
    std::vector<NodesColliderComponent*> new_candidates;
    // Per point, its slot in scratch (−1 when untouched this step): a copy of the point on which
    // this body's contacts accumulate, so later contacts see earlier ones as they would in place.
    std::vector<int32_t> scratch_slot;
    std::vector<node_cl> scratch;
    std::vector<int32_t> touched;
    std::vector<BodyContact> contacts;
};

} // namespace NorvikEngine
