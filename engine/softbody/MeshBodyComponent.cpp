/*
 * Binds the vertices of a render mesh to the nodes of a soft body and rebuilds the mesh from them
 * as the body moves. init_MeshBodyComponent checks a set-up record and stores its values and
 * buffer pointers; Start then reads the caller's vertex and normal arrays as the rest pose and
 * turns them into bindings. BridgeWrite calls UpdateVerticles, which evaluates the bindings on the
 * published node positions and overwrites those same arrays. Start must therefore run before the
 * first write, because afterwards the arrays hold deformed data.
 */
#include "softbody/MeshBodyComponent.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "app/Initializer.h"
#include "app/Object.h"
#include "math/Math.h"
#include "math/Matrix3.h"
#include "math/Quaternion.h"
#include "softbody/SoftBodyComponent.h"

namespace NorvikEngine {
namespace {

// Unit vector by the fast inverse square root; a zero vector stays zero (the estimate's Newton
// step would turn 1/√0 into NaN).
float3 FastNormalised(const float3& v) {
    const float sq = v.squaredLength();
    if (sq > 0.0f) {
        return v * FastInvSqrt(sq);
    }
    return v;
}

float3 Normalised(float3 v) {
    v.normalise();
    return v;
}

// Third candidate is accepted only if it lies at least 45° off the a→b direction, so the binding
// frame is well conditioned.
constexpr float kMaxAxisCos = 0.70710677f;

} // namespace

void MeshBodyComponent::Start() {
    body = GetComponent<SoftBodyComponent>();
    const node_cl* nodes = body->GetNodes();
    auto L = [nodes](int32_t k) { return nodes[k].local_position; };

    Quaternion qx, qy, qz;
    qx.FromAngleAxis(Radian(rotationEuler.x * Math::fDeg2Rad), float3::UNIT_X);
    qy.FromAngleAxis(Radian(rotationEuler.y * Math::fDeg2Rad), float3::UNIT_Y);
    qz.FromAngleAxis(Radian(rotationEuler.z * Math::fDeg2Rad), float3::UNIT_Z);
    // Applied to a vector, the product turns it about X first, then Y, then Z.
    const Quaternion r = qz * qy * qx;

    // Anchor frame on the rest positions. Without anchor nodes (anchor_node_a < 0) node 0 is the
    // anchor with no frame of its own, matching what UpdateVerticles reports then.
    Quaternion frame = Quaternion::IDENTITY;
    float3 restAnchor = L(0);
    if (anchorNodeA >= 0) {
        const float3 eb = L(anchorNodeB) - L(anchorNodeA);
        const float3 ec = L(anchorNodeC) - L(anchorNodeA);
        // The cross product order must match UpdateVerticles, or the anchor would lie on the other
        // side of the triangle there.
        const float3 m = Normalised(ec.cross(eb));
        const float3 xh = Normalised(eb);
        // m is perpendicular to eb, so the three axes are orthonormal and right-handed.
        frame.FromAxes(xh, m, xh.cross(m));
        // eb and ec keep their full length while m is a unit vector: an offset of (0.5, 0, 0.2)
        // lands halfway from node a to node b and 0.2 m along m.
        restAnchor = L(anchorNodeA) + eb * anchorOffset.x + ec * anchorOffset.y + m * anchorOffset.z;
    }
    const Quaternion meshRotation = frame * r;

    restVertices.resize(static_cast<size_t>(vertexCount));
    restNormals.resize(static_cast<size_t>(vertexCount));
    bindings.resize(static_cast<size_t>(vertexCount));
    for (int32_t i = 0; i < vertexCount; ++i) {
        const float3 p = meshRotation * float3(verticesIo[i]) + restAnchor;
        restVertices[static_cast<size_t>(i)] = p;

        // Nearest and second-nearest candidate by squared distance; ties keep the earlier one.
        int32_t a = -1, b = -1, c = -1;
        float best = 0.0f;
        for (int32_t k : candidates) {
            const float d = (L(k) - p).squaredLength();
            if (a < 0 || d < best) {
                a = k;
                best = d;
            }
        }
        // Reached only with an empty candidate list; node 0 then serves as a.
        if (a < 0) {
            a = 0;
        }
        for (int32_t k : candidates) {
            // Compares node numbers, not list positions, so a repeated entry for a cannot become b
            // as well.
            if (k == a) {
                continue;
            }
            const float d = (L(k) - p).squaredLength();
            // best still holds a's distance here; the b < 0 test makes the first remaining
            // candidate overwrite it. The search for c restarts the same way.
            if (b < 0 || d < best) {
                b = k;
                best = d;
            }
        }
        if (b < 0) {
            b = 0;
        }
        const float3 dir = Normalised(L(b) - L(a));
        for (int32_t k : candidates) {
            if (k == a || k == b) {
                continue;
            }
            // The absolute value rejects directions near the line on both sides of a: 30° (0.87)
            // and 150° (-0.87) fail, 60° (0.5) passes.
            if (std::fabs(dir.dot(Normalised(L(k) - L(a)))) > kMaxAxisCos) {
                continue;
            }
            const float d = (L(k) - p).squaredLength();
            if (c < 0 || d < best) {
                c = k;
                best = d;
            }
        }
        // Node 0 stands in without the angle test. If it is already a or b, the triple is
        // degenerate and handled below.
        if (c < 0) {
            c = 0;
        }

        const float3 e1 = L(b) - L(a);
        const float3 e2 = L(c) - L(a);
        const float3 n = Normalised(e1.cross(e2));
        Matrix3 frameMatrix;
        frameMatrix.FromAxes(e1, e2, n);
        // A degenerate triple (coincident or collinear nodes) gets zero coordinates, so the vertex
        // simply follows its node a.
        Matrix3 inv;
        if (!frameMatrix.Inverse(inv, 0.000001f)) {
            inv = Matrix3::ZERO;
        }
        // Solves p - a = x·e1 + y·e2 + z·n. With a at the origin, b = (2, 0, 0), c = (0, 2, 0) and
        // p = (1, 0.5, 3) the result is (0.5, 0.25, 3). The x and y parts thus scale as the edges
        // stretch, while z stays a distance along the unit normal.
        const float3 coords = inv * (p - L(a));
        bindings[static_cast<size_t>(i)] = vertex_offset{a, b, c, coords.x, coords.y, coords.z};
        // A normal is a direction, so node a's position is not subtracted.
        restNormals[static_cast<size_t>(i)] = inv * (meshRotation * float3(normalsIo[i]));
    }
}

void MeshBodyComponent::BridgeWrite() {
    if (!body) {
        return; // not started yet: nothing is bound
    }
    // Also refreshes anchor, so it has to run before the copy below.
    UpdateVerticles();
    *anchorOut = anchor;
}

void MeshBodyComponent::UpdateVerticles() {
    // The soft body (priority 0) has just published this frame's positions.
    const norvik_float3* published = body->positionsOut;
    auto N = [published](int32_t k) { return float3(published[k]); };

    if (anchorNodeA < 0) {
        anchor = N(0);
    } else {
        const float3 eb = N(anchorNodeB) - N(anchorNodeA);
        const float3 ec = N(anchorNodeC) - N(anchorNodeA);
        const float3 m = FastNormalised(ec.cross(eb));
        anchor = N(anchorNodeA) + eb * anchorOffset.x + ec * anchorOffset.y + m * anchorOffset.z;
    }

    for (int32_t i = 0; i < vertexCount; ++i) {
        const vertex_offset& bind = bindings[static_cast<size_t>(i)];
        const float3 na = N(bind.node_a);
        const float3 e1 = N(bind.node_b) - na;
        const float3 e2 = N(bind.node_c) - na;
        // If the three nodes have become collinear, n stays zero and the vertex loses its offset
        // along the normal for this frame.
        const float3 n = FastNormalised(e1.cross(e2));
        // The result is relative to the anchor, in world axes. Subtracting the anchor from na
        // first keeps the sum small; adding the offsets to a distant world position would round
        // them.
        verticesIo[i] = (na - anchor) + e1 * bind.x + e2 * bind.y + n * bind.z;
        const float3& rn = restNormals[static_cast<size_t>(i)];
        // Stretching changes the lengths of e1 and e2, so the sum is not of unit length until it
        // is normalised again.
        normalsIo[i] = FastNormalised(e1 * rn.x + e2 * rn.y + n * rn.z);
    }
}

void init_MeshBodyComponent(std::shared_ptr<Object>& object, const d_meshbody_comp_data& record) {
    // Every index is checked here, where the sender can still be told which item is wrong; Start
    // and the frame update then index the node array without checks.
    const auto bodies = object->GetComponents<SoftBodyComponent>();
    if (bodies.empty()) {
        throw std::runtime_error("Mesh body: object " + std::to_string(object->id) +
                                 " has no soft body before it in its record list");
    }
    const int32_t nodeCount = bodies.front()->GetNodeCount();
    auto checkNode = [nodeCount](int32_t value, const std::string& what) {
        if (value < 0 || value >= nodeCount) {
            throw std::runtime_error("Mesh body: " + what + " = " + std::to_string(value) +
                                     " is out of range (node count " + std::to_string(nodeCount) + ")");
        }
    };
    // Nodes b and c are read only when a is not negative, so otherwise they are left unchecked.
    if (record.anchor_node_a >= 0) {
        checkNode(record.anchor_node_a, "anchor_node_a");
        checkNode(record.anchor_node_b, "anchor_node_b");
        checkNode(record.anchor_node_c, "anchor_node_c");
    }
    if (record.candidate_count < 0) {
        throw std::runtime_error("Mesh body: negative candidate_count " +
                                 std::to_string(record.candidate_count));
    }
    if (record.candidate_count > 0 && record.candidate_nodes == nullptr) {
        throw std::runtime_error("Mesh body: null candidate_nodes");
    }
    for (int32_t i = 0; i < record.candidate_count; ++i) {
        checkNode(record.candidate_nodes[i], "candidate_nodes[" + std::to_string(i) + "]");
    }
    if (record.vertex_count < 0) {
        throw std::runtime_error("Mesh body: negative vertex_count " + std::to_string(record.vertex_count));
    }
    if (record.vertex_count > 0 && (record.vertices == nullptr || record.normals == nullptr)) {
        throw std::runtime_error("Mesh body: null vertex or normal buffer");
    }
    if (record.anchor_out == nullptr) {
        throw std::runtime_error("Mesh body: null anchor buffer");
    }

    auto component = std::make_shared<MeshBodyComponent>();
    component->anchorNodeA = record.anchor_node_a;
    component->anchorNodeB = record.anchor_node_b;
    component->anchorNodeC = record.anchor_node_c;
    component->anchorOffset = record.anchor_offset;
    component->rotationEuler = record.rotation_euler;
    component->vertexCount = record.vertex_count;
    component->candidateCount = record.candidate_count;
    // The candidates are copied. A zero count may come with a null pointer, since null plus 0
    // still forms an empty range.
    component->candidates.assign(record.candidate_nodes, record.candidate_nodes + record.candidate_count);
    // Only the pointers are kept, so the caller's buffers must outlive the last BridgeWrite.
    component->verticesIo = record.vertices;
    component->normalsIo = record.normals;
    component->anchorOut = record.anchor_out;
    object->AddComponent(component);
}

namespace {

void InitFromRecord(std::shared_ptr<Object>& object, void* record) {
    if (record == nullptr) {
        throw std::runtime_error("Mesh body: null set-up record");
    }
    init_MeshBodyComponent(object, *static_cast<const d_meshbody_comp_data*>(record));
}

} // namespace

NORVIK_REGISTER_COMPONENT(TypeId::MeshBody, InitFromRecord);

} // namespace NorvikEngine
