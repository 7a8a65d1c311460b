// Broad phase, refitted kd-tree, range query and narrow phase of body-to-body contact.
//
// Nothing here writes to a node during the late phase: the narrow phase works on scratch copies
// of the points it touches and records each contact; ApplyContacts replays the records once every
// body has finished (see NodesColliderComponent.h).
#include "collision/TriangleCollisionProcessor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <xmmintrin.h>

#include "app/Constants.h"
#include "collision/CollisionManager.h"
#include "collision/NodesColliderComponent.h"
#include "math/Matrix3.h"
#include "softbody/SoftBodyComponent.h"

namespace NorvikEngine {
namespace {

float Coordinate(const refelem_t& e, int axis) {
    return (*e.position)[axis];
}

bool BoundsTouch(const NodesColliderComponent& a, const NodesColliderComponent& b) {
    if (a.bounds_state == BOUNDS_EMPTY || b.bounds_state == BOUNDS_EMPTY) {
        return false;
    }
    if (a.bounds_state == BOUNDS_INFINITE || b.bounds_state == BOUNDS_INFINITE) {
        return true;
    }
    // Inclusive on all six faces.
    return a.bounds_min.x <= b.bounds_max.x && b.bounds_min.x <= a.bounds_max.x &&
           a.bounds_min.y <= b.bounds_max.y && b.bounds_min.y <= a.bounds_max.y &&
           a.bounds_min.z <= b.bounds_max.z && b.bounds_min.z <= a.bounds_max.z;
}

} // namespace

TriangleCollisionProcessor::TriangleCollisionProcessor(NodesColliderComponent* ownerCollider)
    : owner(ownerCollider), tree(1), interrupters(static_cast<size_t>(ownerCollider->triangle_count)) {
    // Reserved once so the per-step candidate scan does not allocate.
    new_candidates.reserve(16);
    // Room for a contact per corner of every own triangle; more only in a pile-up.
    contacts.reserve(static_cast<size_t>(ownerCollider->triangle_count) * 3 + 16);
}

size_t TriangleCollisionProcessor::TreeSize(int32_t total) {
    if (total <= 0) {
        return 1;
    }
    int bits = 0;
    while ((int64_t{1} << bits) < total) {
        ++bits;
    }
    return size_t{1} << (bits + 1);
}

bool TriangleCollisionProcessor::CheckCollision(const CollisionManager& world) {
    const node_cl* ownNodes = owner->GetBodyNodes();
    new_candidates.clear();
    int32_t total = 0;
    for (NodesColliderComponent* other : world.GetNodeColliders()) {
        // A body alone this frame is stepped on its own thread: neither side looks at the other.
        if (owner->contact_alone) {
            break;
        }
        if (other == owner || other->contact_alone || !BoundsTouch(*owner, *other)) {
            continue;
        }
        new_candidates.push_back(other);
        total += other->collider_vertex_count[0];
        // A fast relative approach can cross the skin between two skipped tests: test every
        // triangle this step. The test is symmetric, and the other body resets its own triangles
        // in its own broad phase, so each body only writes its own counters.
        const node_cl* otherNodes = other->GetBodyNodes();
        if (ownNodes && otherNodes && owner->node_count > 0 && other->node_count > 0 &&
            (ownNodes[0].velocity - otherNodes[0].velocity).squaredLength() > 16.0f) {
            for (colision_interupter& interrupter : interrupters) {
                interrupter.countdown = 0;
            }
        }
    }
    if (new_candidates != candidates || total != point_total ||
        world.GetNodeColliderGeneration() != candidate_generation) {
        candidates = new_candidates;
        point_total = total;
        candidate_generation = world.GetNodeColliderGeneration();
        update_structures_for_contacters(false);
        RebuildTree();
    } else {
        RefitTree();
    }
    return !elements.empty();
}

void TriangleCollisionProcessor::update_structures_for_contacters(bool all) {
    elements.clear();
    point_ids.clear();
    elements.reserve(static_cast<size_t>(std::max(point_total, 0)));
    point_ids.reserve(static_cast<size_t>(std::max(point_total, 0)));
    for (NodesColliderComponent* body : candidates) {
        const node_cl* nodes = body->GetBodyNodes();
        if (!nodes) {
            continue;
        }
        for (int32_t n = 0; n < body->node_count; ++n) {
            const collision_node_s& flags = body->collision_nodes[static_cast<size_t>(n)];
            const bool take =
                (body == owner && !all) ? flags.collider_vertex : (flags.collider_vertex || flags.contacter);
            if (take) {
                elements.push_back({static_cast<int32_t>(point_ids.size()), &nodes[n].position});
                point_ids.push_back({body, n});
            }
        }
    }
    tree.assign(TreeSize(static_cast<int32_t>(elements.size())), kdnode_t{});
    built.clear();
    built.reserve(tree.size());
    results.clear();
    results.reserve(elements.size());
    // The touched list indexes the old point arrays: forget it with them, or the next narrow phase
    // would reset slots past the end of the new ones.
    scratch_slot.assign(elements.size(), -1);
    touched.clear();
    scratch.clear();
    scratch.reserve(elements.size());
    touched.reserve(elements.size());
}

void TriangleCollisionProcessor::Build(int i, int32_t start, int32_t end, int axis) {
    kdnode_t& node = tree[static_cast<size_t>(i)];
    node.start = start;
    node.end = end;
    node.leaf = end - start <= kLeafSize;
    built.push_back(i);
    if (node.leaf) {
        return;
    }
    const int32_t mid = start + (end - start) / 2;
    float lo = 0.0f, hi = 0.0f;
    partintwo(start, mid, end, axis, lo, hi);
    const int next = (axis + 1) % 3;
    Build(2 * i + 1, start, mid, next);
    Build(2 * i + 2, mid, end, next);
}

float TriangleCollisionProcessor::FitBoxes() {
    // Min and max only ever drop a NaN coordinate for a real one or keep it (which then prunes
    // nothing), so no point inside a query box is ever pruned.
    const auto load = [](const float3& p) { return _mm_setr_ps(p.x, p.y, p.z, 0.0f); };
    float surface = 0.0f;
    for (auto it = built.rbegin(); it != built.rend(); ++it) {
        const auto i = static_cast<size_t>(*it);
        kdnode_t& node = tree[i];
        __m128 lo, hi;
        if (node.leaf) {
            lo = hi = load(*elements[static_cast<size_t>(node.start)].position);
            for (int32_t k = node.start + 1; k < node.end; ++k) {
                const __m128 p = load(*elements[static_cast<size_t>(k)].position);
                lo = _mm_min_ps(lo, p);
                hi = _mm_max_ps(hi, p);
            }
        } else {
            const kdnode_t& l = tree[2 * i + 1];
            const kdnode_t& r = tree[2 * i + 2];
            lo = _mm_min_ps(_mm_load_ps(l.min), _mm_load_ps(r.min));
            hi = _mm_max_ps(_mm_load_ps(l.max), _mm_load_ps(r.max));
        }
        _mm_store_ps(node.min, lo);
        _mm_store_ps(node.max, hi);
        const float x = node.max[0] - node.min[0];
        const float y = node.max[1] - node.min[1];
        const float z = node.max[2] - node.min[2];
        surface += x * y + y * z + z * x;
    }
    return surface;
}

void TriangleCollisionProcessor::RebuildTree() {
    built.clear();
    if (!elements.empty()) {
        Build(0, 0, static_cast<int32_t>(elements.size()), 0);
    }
    builtSurface = FitBoxes();
}

void TriangleCollisionProcessor::RefitTree() {
    // Not finite (a node far out of control) compares false and so rebuilds too.
    const float surface = FitBoxes();
    if (!(surface <= kLooseTree * builtSurface + 1e-6f)) {
        RebuildTree();
    }
}

void TriangleCollisionProcessor::partintwo(int start, int mid, int end, int axis, float& min, float& max) {
    // Hoare's selection: partition around the element currently at mid and keep the side that
    // holds mid, until mid holds the median with nothing larger before and nothing smaller after.
    int l = start;
    int r = end - 1;
    while (l < r) {
        const float pivot = Coordinate(elements[static_cast<size_t>(mid)], axis);
        int i = l;
        int j = r;
        do {
            while (Coordinate(elements[static_cast<size_t>(i)], axis) < pivot) {
                ++i;
            }
            while (pivot < Coordinate(elements[static_cast<size_t>(j)], axis)) {
                --j;
            }
            if (i <= j) {
                std::swap(elements[static_cast<size_t>(i)], elements[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j < mid) {
            l = i;
        }
        if (mid < i) {
            r = j;
        }
    }
    min = max = Coordinate(elements[static_cast<size_t>(start)], axis);
    for (int k = start + 1; k < end; ++k) {
        const float c = Coordinate(elements[static_cast<size_t>(k)], axis);
        min = std::min(min, c);
        max = std::max(max, c);
    }
}

void TriangleCollisionProcessor::query(float3 a, float3 b, float3 c, float radius) {
    const float3 r(radius);
    query_min = float3(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})) - r;
    query_max = float3(std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})) + r;
    results.clear();
    if (!built.empty()) {
        queryrec(0);
    }
    std::sort(results.begin(), results.end());
}

void TriangleCollisionProcessor::queryrec(int i) {
    const kdnode_t& node = tree[static_cast<size_t>(i)];
    if (node.max[0] < query_min.x || node.min[0] > query_max.x || node.max[1] < query_min.y ||
        node.min[1] > query_max.y || node.max[2] < query_min.z || node.min[2] > query_max.z) {
        return;
    }
    if (!node.leaf) {
        queryrec(2 * i + 1);
        queryrec(2 * i + 2);
        return;
    }
    for (int32_t k = node.start; k < node.end; ++k) {
        const refelem_t& e = elements[static_cast<size_t>(k)];
        const float3& p = *e.position;
        if (p.x >= query_min.x && p.x <= query_max.x && p.y >= query_min.y && p.y <= query_max.y &&
            p.z >= query_min.z && p.z <= query_max.z) {
            results.push_back(e.point);
        }
    }
}

bool TriangleCollisionProcessor::InsideTriangleTest(const TriangleCoord& coord, float tolerance) {
    return coord.u >= 0.0f && coord.v >= 0.0f && coord.t >= 0.0f && std::abs(coord.w) <= tolerance;
}

bool TriangleCollisionProcessor::BackfaceCollisionTest(float w, const float3& normal, const node_cl& p,
                                                       const std::vector<int32_t>& neighbours,
                                                       const node_cl* nodes) {
    // The side of the plane counts three votes; with enough neighbours, each neighbour votes for
    // the side its body lies on, so a node that has sunk through the plane is still pushed back
    // out of the side it came from.
    int score = w >= 0.0f ? 3 : -3;
    if (neighbours.size() >= 4) {
        for (const int32_t j : neighbours) {
            score += normal.dot(nodes[j].position - p.position) >= 0.0f ? 1 : -1;
        }
    }
    return score < 0;
}

float3 TriangleCollisionProcessor::ResolveCollisionForces(float depth, node_cl& p, const node_cl& nb,
                                                          const node_cl& nc, const node_cl& na, float u,
                                                          float v, float t, const float3& normal, float dt,
                                                          const physics_material& material,
                                                          BodyContact& contact) {
    // The triangle acts as one point of the weighted corner mass moving at the weighted corner
    // velocity; the contact law sees the pair's reduced mass and relative velocity.
    const float triangleMass = u * nb.Mass + v * nc.Mass + t * na.Mass;
    const float3 triangleVelocity = nb.velocity * u + nc.velocity * v + na.velocity * t;
    const float mass = p.Mass * triangleMass / (p.Mass + triangleMass);
    const float3 relative = p.velocity - triangleVelocity;
    ContactOutputs outputs;
    const float3 force = primitiveCollision(p, relative, mass, normal, dt, material, depth, &outputs);
    p.force += force;
    contact.force = force;
    contact.u = u;
    contact.v = v;
    contact.t = t;
    contact.outputs = outputs.written;
    contact.slip_speed = outputs.slipSpeed;
    contact.slip_velocity = p.slip_velocity;
    contact.contact_force = p.contact_force;
    contact.material_id = p.material_id;
    return force;
}

node_cl& TriangleCollisionProcessor::Scratch(int32_t point, const node_cl& node) {
    int32_t& slot = scratch_slot[static_cast<size_t>(point)];
    if (slot < 0) {
        slot = static_cast<int32_t>(scratch.size());
        scratch.push_back(node);
        touched.push_back(point);
    }
    return scratch[static_cast<size_t>(slot)];
}

void TriangleCollisionProcessor::CalcCollisions() {
    for (const int32_t point : touched) {
        scratch_slot[static_cast<size_t>(point)] = -1;
    }
    touched.clear();
    scratch.clear();
    contacts.clear();

    node_cl* own = owner->GetBodyNodes();
    for (size_t k = 0; k < owner->triangles.size(); ++k) {
        colision_interupter& interrupter = interrupters[k];
        if (interrupter.countdown >= 1) {
            --interrupter.countdown;
            ++interrupter.skipped;
            continue;
        }
        interrupter.countdown = std::min(interrupter.skipped, 12);
        interrupter.skipped = 0;

        const node_collider_triangle& tri = owner->triangles[k];
        node_cl& na = own[tri.a];
        node_cl& nb = own[tri.b];
        node_cl& nc = own[tri.c];
        query(na.position, nb.position, nc.position, SKIN);
        if (results.empty()) {
            ++interrupter.countdown;
            continue;
        }

        const float3 e1 = nb.position - na.position;
        const float3 e2 = nc.position - na.position;
        float3 normal = e1.cross(e2);
        const float len = normal.length();
        if (len > 0.0f) {
            normal.x /= len;
            normal.y /= len;
            normal.z /= len;
        }
        Matrix3 frame;
        frame.FromAxes(e1, e2, normal);
        const Matrix3 inverse = frame.Inverse(1e-6f);

        for (const int32_t point : results) {
            const pointid_t& id = point_ids[static_cast<size_t>(point)];
            node_cl& p = id.body->GetBodyNodes()[id.node];
            const float3 uvw = inverse * (p.position - na.position);
            const TriangleCoord coord{uvw.x, uvw.y, 1.0f - uvw.x - uvw.y, uvw.z};
            if (!InsideTriangleTest(coord, SKIN)) {
                continue;
            }
            interrupter.countdown = 0;
            float w = coord.w;
            float3 contactNormal = normal;
            if (BackfaceCollisionTest(w, contactNormal, p, id.body->soft_body->GetNodeNeighbours()[id.node],
                                      id.body->GetBodyNodes())) {
                w = -w;
                contactNormal = -contactNormal;
            }
            BodyContact contact;
            contact.point = &p;
            contact.a = &na;
            contact.b = &nb;
            contact.c = &nc;
            ResolveCollisionForces(SKIN - w, Scratch(point, p), nb, nc, na, coord.u, coord.v, coord.t,
                                   contactNormal, PHYSICS_STEP, DEFAULT_PHYSICS_MATERIAL, contact);
            contacts.push_back(contact);
        }
    }
}

void TriangleCollisionProcessor::ApplyContacts() {
    for (const BodyContact& c : contacts) {
        node_cl& p = *c.point;
        p.force += c.force;
        c.b->force -= c.force * c.u;
        c.c->force -= c.force * c.v;
        c.a->force -= c.force * c.t;
        if (c.outputs) {
            p.slip_velocity = c.slip_velocity;
            p.contact_force = c.contact_force;
            p.accumulated_contact_force += c.contact_force;
            p.slip = static_cast<float>(0.995 * static_cast<double>(p.slip) +
                                        static_cast<double>(0.005f * c.slip_speed));
            p.material_id = c.material_id;
        }
        p.body_contact = true;
        c.a->body_contact = true;
        c.b->body_contact = true;
        c.c->body_contact = true;
    }
    contacts.clear();
}

} // namespace NorvikEngine
