/*
 * Makes render meshes follow a soft body. At set-up each vertex is bound to three skeleton nodes
 * at their rest positions, and its position and normal are stored as coordinates in the frame
 * those nodes span. MeshDeformer uploads these once; after that a tick only sends current node
 * positions and an origin, and the compute program writes the mesh's vertex buffer. MeshComponent
 * does this for one mesh, and MeshController first merges several into one. StaticMeshComponent
 * bypasses all of it and poses its node from three soft-body nodes.
 */
#include "bridge/MeshDeformation.h"

#include "bridge/PreloadObjectManager.h"
#include "bridge/SoftBodyComponent.h"

#include "host/scene/Scene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <stdexcept>

namespace NorvikEngine::Bridge {

static_assert(sizeof(Vector3) == 12, "node positions and normals are uploaded as 12-byte float3");

namespace {

Vector3 Node(const std::vector<norvik_float3>& nodes, std::int32_t k) {
    return ToVector3(nodes[static_cast<std::size_t>(k)]);
}

/// The candidate nearest to p among those not excluded; ties keep the earlier one; none gives 0.
std::int32_t Nearest(Vector3 p, const std::vector<std::int32_t>& verts,
                     const std::vector<norvik_float3>& nodes, std::int32_t exclude) {
    std::int32_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::int32_t k : verts) {
        if (k == exclude)
            continue;
        float d = (Node(nodes, k) - p).magnitude();
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

// The edges e1 and e2 keep their real length while n is a unit vector, so a stored vertex
// stretches with the node triangle in its plane but keeps its distance from that plane.
struct Frame {
    Vector3 e1, e2, n;
};

Frame FrameOf(const VertexBasis& basis, const std::vector<norvik_float3>& nodes) {
    Vector3 a = Node(nodes, basis.posInt[0]);
    Vector3 e1 = Node(nodes, basis.posInt[1]) - a;
    Vector3 e2 = Node(nodes, basis.posInt[2]) - a;
    return {e1, e2, Vector3::Cross(e1, e2).normalized()};
}

/// M⁻¹·v for M with columns e1, e2, n: the rows of the inverse are the cross products of the
/// other two columns over the determinant. A singular frame (collapsed or collinear nodes)
/// inverts to the zero matrix, as the affine inverse of the binding frame does.
Vector3 InverseTimes(const Frame& f, Vector3 v) {
    // With e1 = (2,0,0), e2 = (0,4,0) and n = (0,0,1), v = (1,1,3) gives r0 = (4,0,0), r1 =
    // (0,2,0), r2 = (0,0,8) and a determinant of 8, so the result is (0.5, 0.25, 3).
    Vector3 r0 = Vector3::Cross(f.e2, f.n), r1 = Vector3::Cross(f.n, f.e1), r2 = Vector3::Cross(f.e1, f.e2);
    float det = Vector3::Dot(f.e1, r0);
    if (det == 0.0f)
        return {};
    return {Vector3::Dot(r0, v) / det, Vector3::Dot(r1, v) / det, Vector3::Dot(r2, v) / det};
}

// Has to run before any binding, because Node() indexes the rest positions without a range check.
// An empty list passes, and BindVertex then falls back to node 0.
void CheckCandidates(const std::vector<std::int32_t>& verts, std::size_t nodeCount, const Host::Node& where) {
    for (std::size_t i = 0; i < verts.size(); ++i)
        if (verts[i] < 0 || static_cast<std::size_t>(verts[i]) >= nodeCount)
            throw std::runtime_error("mesh on '" + where.path() + "': candidate " + std::to_string(i) +
                                     " is node " + std::to_string(verts[i]) + ", the skeleton has " +
                                     std::to_string(nodeCount) + " nodes");
}

SoftBodyComponent& RequireSoftBody(SoftBodyComponent* body, const Host::Node& where) {
    if (body == nullptr)
        throw std::runtime_error("mesh on '" + where.path() + "': no soft body to follow");
    return *body;
}

/// A private copy of a shared mesh asset: several nodes may show the same asset, and each one
/// deforms its own vertices.
std::shared_ptr<Host::Mesh> CopyMesh(const Host::Mesh& source) {
    auto copy = std::make_shared<Host::Mesh>(source.name());
    copy->SetVertices(source.GetPositions());
    copy->SetNormals(source.GetNormals());
    copy->SetColors(source.GetColors());
    copy->SetUVs(source.GetUVs());
    copy->SetSubMeshCount(source.subMeshCount());
    for (std::size_t s = 0; s < source.subMeshCount(); ++s)
        copy->SetTriangles(source.GetTriangles(s), s);
    copy->RecalculateBounds();
    return copy;
}

// Without a format or precision, to_chars writes the shortest text that reads back as the same
// float, so different values never share a text. That text always fits in 32 characters, hence no
// look at the error code.
void AppendNumber(std::string& out, float value) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof(text), value);
    out.append(text, result.ptr);
}

} // namespace

VertexBasis BindVertex(Vector3 p, const std::vector<std::int32_t>& verts,
                       const std::vector<norvik_float3>& nodes) {
    const std::int32_t a = Nearest(p, verts, nodes, -1);
    // Excluding a by index also skips repeats of a in the list. With a single candidate nothing is
    // left and b becomes node 0.
    const std::int32_t b = Nearest(p, verts, nodes, a);
    const Vector3 na = Node(nodes, a);
    const Vector3 d1 = (Node(nodes, b) - na).normalized();

    // The third node must span a plane with the first edge: anything within 45° of it would make
    // a thin, badly conditioned frame.
    std::int32_t c = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::int32_t k : verts) {
        if (k == a || k == b)
            continue;
        float d = (Node(nodes, k) - p).magnitude();
        // The bound is cos 45°, and the absolute value also rejects nodes lying backwards along
        // the edge. With a at the origin and d1 = (1,0,0), a node at (1,0.5,0) has a cosine of
        // 0.894 and is refused, while one at (0.2,1,0) has 0.196 and qualifies. The angle is
        // measured at node a, the distance from p.
        if (d < bestDistance &&
            std::fabs(Vector3::Dot(d1, (Node(nodes, k) - na).normalized())) <= 0.70710677f) {
            bestDistance = d;
            c = k;
        }
    }

    VertexBasis basis{};
    basis.posInt[0] = a;
    basis.posInt[1] = b;
    basis.posInt[2] = c;
    // The offset is taken from node a because DeformPoint adds that node's current position back.
    basis.pos = ToFloat3(InverseTimes(FrameOf(basis, nodes), p - na));
    return basis;
}

// Takes v as it is, without subtracting node a, which is what a normal needs: a direction has no
// anchor point.
Vector3 ToBindingFrame(const VertexBasis& basis, const std::vector<norvik_float3>& nodes, Vector3 v) {
    return InverseTimes(FrameOf(basis, nodes), v);
}

// Inverts what BindVertex stored: at the rest positions with a zero origin, a non-singular binding
// gives the bound point back. If e1 stretches from (2,0,0) to (3,0,0) with e2 = (0,4,0), pos (0.5,
// 0.25, 3) lands at a + (1.5, 1, 3). A singular binding has pos zero, so its vertex sits on node
// a. Node indices are not checked here.
Vector3 DeformPoint(const VertexBasis& basis, const std::vector<Vector3>& nodes, Vector3 origin) {
    Vector3 a = nodes[basis.posInt[0]];
    Vector3 e1 = nodes[basis.posInt[1]] - a, e2 = nodes[basis.posInt[2]] - a;
    Vector3 n = Vector3::Cross(e1, e2).normalized();
    return a + basis.pos.x * e1 + basis.pos.y * e2 + basis.pos.z * n - origin;
}

// --- the program instance ---

void MeshDeformer::SetUp(Host::Mesh& mesh, const std::vector<VertexBasis>& bindings,
                         const std::vector<Vector3>& normals, const std::vector<Vector3>& nodePositions) {
    using Host::BufferTarget;
    // Drops the buffers and bindings of an earlier set-up, so the deformer can be pointed at
    // another mesh.
    Release();
    std::shared_ptr<Host::ComputeProgram> preloaded = PreloadObjectManager::GetObject();
    // Buffers and values are set on the program object itself, so each deformer needs its own
    // instance; on a shared one, the next mesh would replace them.
    tempObject = preloaded->Instantiate();
    kernel = tempObject->FindKernel(kKernel);
    // Dropping the instance before throwing keeps ready() false, so a later Deform returns at
    // once.
    if (kernel < 0) {
        tempObject.reset();
        throw std::runtime_error("compute program '" + preloaded->name() + "' has no kernel \"" + kKernel +
                                 "\"");
    }
    // The kernel writes the mesh's own vertex buffer: it must be usable as raw and structured.
    mesh.vertexBufferTarget = mesh.vertexBufferTarget | BufferTarget::Structured | BufferTarget::Raw;
    // Fetched after the target flags are widened, since they describe how this buffer may be used.
    // The pointer is borrowed: the mesh has to outlive its use here.
    tempObject5 = &mesh.GetVertexBuffer();
    tempObject->SetBuffer(kernel, "verticesBuffer", tempObject5);
    vertexCount = static_cast<std::int32_t>(mesh.vertexCount());
    tempObject->SetInt("vertexCount", vertexCount);

    // One element per mesh vertex, in vertex order; the normals below follow the same order.
    tempObject3 = std::make_unique<Host::GraphicsBuffer>(BufferTarget::Structured, bindings.size(),
                                                         sizeof(VertexBasis));
    tempObject3->SetData(bindings);
    tempObject->SetBuffer(kernel, "basisBuffer", tempObject3.get());
    // Sized for the node count given here, and Deform refills this same buffer, so later calls
    // must pass the same number of nodes.
    tempObject2 = std::make_unique<Host::GraphicsBuffer>(BufferTarget::Structured, nodePositions.size(), 12);
    tempObject2->SetData(nodePositions);
    tempObject->SetBuffer(kernel, "nBuffer", tempObject2.get());
    tempObject4 = std::make_unique<Host::GraphicsBuffer>(BufferTarget::Structured, normals.size(), 12);
    tempObject4->SetData(normals);
    tempObject->SetBuffer(kernel, "snBuffer", tempObject4.get());
}

void MeshDeformer::Deform(const std::vector<Vector3>& nodePositions, Vector3 currentPos) {
    if (!tempObject)
        return;
    tempObject2->SetData(nodePositions);
    const float origin[3] = {currentPos.x, currentPos.y, currentPos.z};
    tempObject->SetFloats("currentPos", std::span<const float>(origin, 3));
    // One thread per vertex, 16 to a group.
    auto groups = static_cast<std::uint32_t>(std::ceil(static_cast<float>(vertexCount) * 0.0625f));
    // Rounding up covers the last partial group: 100 vertices give 6.25, so 7 groups with 112
    // threads are dispatched.
    tempObject->Dispatch(kernel, groups, 1, 1);
}

// Unbinds the buffers before freeing them, so the program is never left holding a freed one. It
// runs from SetUp, from the components' destroy hooks and from the destructor; a repeated call
// finds null pointers and changes nothing.
void MeshDeformer::Release() {
    if (tempObject)
        for (const char* name : {"verticesBuffer", "basisBuffer", "nBuffer", "snBuffer"})
            tempObject->SetBuffer(kernel, name, nullptr);
    for (auto* buffer : {&tempObject2, &tempObject3, &tempObject4})
        if (*buffer) {
            (*buffer)->Release();
            buffer->reset();
        }
    tempObject5 = nullptr; // the mesh owns its vertex buffer; only the handle goes
    tempObject.reset();
    kernel = -1;
}

// --- MeshComponent ---

void MeshComponent::OnAfterInit() {
    // A merged source (MeshController) is on its way out: nothing to set up.
    if (!active || IsDestroying())
        return;
    auto* filter = node().GetComponent<Host::MeshFilter>();
    if (filter == nullptr || filter->sharedMesh == nullptr)
        throw std::runtime_error("mesh on '" + node().path() + "': the node has no mesh to deform");
    _renderer = node().GetComponent<Host::MeshRenderer>();
    _softBodyComponent = node().GetComponentInParent<SoftBodyComponent>();
    SoftBodyComponent& body = RequireSoftBody(_softBodyComponent, node());
    const std::vector<norvik_float3>& rest = body.GetMeshNodes();
    // Checked before the mesh is copied or the filter changed, so a bad list throws with the
    // shared asset still in place.
    CheckCandidates(verts, rest.size(), node());

    _mesh = CopyMesh(*filter->sharedMesh);
    // The filter must show the copy, because that is the mesh whose vertex buffer the program
    // writes.
    filter->sharedMesh = _mesh;
    // Replaces the normals CopyMesh brought over with ones computed from the triangles; these are
    // the ones converted below.
    _mesh->RecalculateNormals();
    vertexCount = static_cast<std::int32_t>(_mesh->vertexCount());
    std::vector<Vector3> positions = _mesh->GetPositions();
    std::vector<VertexBasis> bindings;
    bindings.reserve(positions.size());
    // The offset is applied for the binding only; the positions stored in the mesh stay as they
    // are.
    for (Vector3 v : positions)
        bindings.push_back(BindVertex(v + Offset, verts, rest));
    std::vector<Vector3> normals = _mesh->GetNormals();
    for (std::size_t i = 0; i < normals.size(); ++i)
        normals[i] = ToBindingFrame(bindings[i], rest, normals[i]);
    // Bindings and normals come from the rest positions, but the first node upload uses the
    // current ones.
    deformer_.SetUp(*_mesh, bindings, normals, body.NodePositions());
    if (_renderer != nullptr) {
        // The mesh moves with the body; a fixed box around it keeps the visibility test honest.
        _renderer->hasLocalBounds = true;
        _renderer->localBounds = Host::Bounds(Vector3::zero(), Vector3{5.0f, 5.0f, 5.0f});
    }
}

void MeshComponent::OnTick(float) {
    if (!active || !deformer_.ready() || _softBodyComponent == nullptr)
        return;
    // The same point places the node and is subtracted from every vertex, so the two cancel and
    // the surface stays on the skeleton. With X below zero the vertices carry full skeleton
    // coordinates and the node stays at the origin.
    Vector3 p = initIntPos.X < 0 ? Vector3::zero() : _softBodyComponent->Center() + Offset;
    node().SetPosition(p);
    // Tested after the node has moved, so a hidden mesh still travels with the body and can come
    // back into view; only the upload and dispatch are saved.
    if (_renderer != nullptr && !_renderer->isVisible)
        return;
    deformer_.Deform(_softBodyComponent->NodePositions(), p);
}

void MeshComponent::OnComponentDestroy() {
    if (active)
        deformer_.Release();
}

// --- MeshController ---

void MeshController::DoConversion(Host::Node& bodyObject, const std::vector<Host::MeshFilter*>& entry1,
                                  std::shared_ptr<Host::Mesh>& result1, std::vector<Conversion>& result2) {
    using Host::Material;
    auto materialsOf = [](const Host::MeshFilter* f) -> const std::vector<std::shared_ptr<Material>>& {
        // A mesh without materials counts as having one null material. The list is therefore never
        // empty, which keeps own.size() - 1 below from wrapping around.
        static const std::vector<std::shared_ptr<Material>> none{nullptr};
        auto* renderer = f->node().GetComponent<Host::MeshRenderer>();
        return renderer && !renderer->sharedMaterials.empty() ? renderer->sharedMaterials : none;
    };
    // Distinct materials by pointer, in order of first appearance. Each becomes one sub-mesh of
    // the result, and indexLists runs parallel to it.
    std::vector<std::shared_ptr<Material>> materials;
    for (const Host::MeshFilter* f : entry1)
        for (const auto& m : materialsOf(f))
            if (std::find(materials.begin(), materials.end(), m) == materials.end())
                materials.push_back(m);
    std::vector<std::vector<std::uint32_t>> indexLists(materials.size());

    std::map<std::string, std::int32_t> merged;
    std::vector<Vector3> positions;
    std::vector<Host::Vector2> uvs;
    // Filled with one entry per filter in the order of entry1; OnAfterInit pairs them with its
    // sources by position.
    result2.clear();
    for (const Host::MeshFilter* f : entry1) {
        Conversion conversion;
        const Host::Mesh& mesh = *f->sharedMesh;
        const auto& own = materialsOf(f);
        const std::vector<Host::Vertex>& vertices = mesh.vertices();
        for (std::size_t s = 0; s < mesh.subMeshCount(); ++s) {
            // Sub-mesh s draws with material s (the last one when there are fewer).
            const auto& material = own[std::min(s, own.size() - 1)];
            // The search always succeeds, since the list was gathered from these same filters.
            auto m = static_cast<std::size_t>(std::find(materials.begin(), materials.end(), material) -
                                              materials.begin());
            for (std::uint32_t i : mesh.GetTriangles(s)) {
                const Host::Vertex& v = vertices[i];
                // The key joins position and texture coordinate, such as "1,0.5,0,0,1". Normals
                // are not part of it, so vertices that differ only in their normal are merged as
                // well.
                std::string key;
                for (float value : {v.position.x, v.position.y, v.position.z, v.uv.x, v.uv.y}) {
                    if (!key.empty())
                        key += ',';
                    AppendNumber(key, value);
                }
                // The offered index is the next free one and is used only if the key is new. After
                // three distinct vertices numbered 0, 1 and 2, a repeat of the second gives 1
                // again and adds nothing.
                auto [it, added] = merged.try_emplace(key, static_cast<std::int32_t>(positions.size()));
                if (added) {
                    positions.push_back(v.position);
                    uvs.push_back(v.uv);
                }
                indexLists[m].push_back(static_cast<std::uint32_t>(it->second));
                conversion.values.push_back(it->second);
            }
        }
        result2.push_back(std::move(conversion));
    }

    result1 = std::make_shared<Host::Mesh>("body");
    result1->SetVertices(positions);
    result1->SetUVs(uvs);
    result1->SetSubMeshCount(materials.size());
    for (std::size_t m = 0; m < materials.size(); ++m)
        result1->SetTriangles(indexLists[m], m);
    // Computed after merging, so faces that now share a vertex also share its normal.
    result1->RecalculateNormals();
    result1->RecalculateBounds();
    bodyObject.AddComponent<Host::MeshFilter>()->sharedMesh = result1;
    bodyObject.AddComponent<Host::MeshRenderer>()->sharedMaterials = materials;
    // Hides the sources, which would otherwise be drawn together with the merged mesh.
    for (Host::MeshFilter* f : entry1)
        f->node().SetActive(false);
}

void MeshController::InitializeMesh(const Host::Mesh& mesh, const FNMesh& source,
                                    std::vector<VertexBasis>& bindings) const {
    const std::vector<norvik_float3>& rest = _softBodyComponent->GetMeshNodes();
    const std::vector<Host::Vertex>& vertices = mesh.vertices();
    // The list holds one entry per index, so a vertex used by several triangles is bound
    // repeatedly with the same result. If two sources share a merged vertex, the source handled
    // later decides its binding. The caller must have sized bindings to the merged vertex count.
    for (std::int32_t index : source.vertexIndexes)
        bindings[static_cast<std::size_t>(index)] =
            BindVertex(vertices[index].position + source.Offset, source.verts, rest);
}

void MeshController::OnAfterInit() {
    _softBodyComponent = node().GetComponent<SoftBodyComponent>();
    SoftBodyComponent& body = RequireSoftBody(_softBodyComponent, node());
    const std::vector<norvik_float3>& rest = body.GetMeshNodes();

    // Tyres keep their own deformation; everything else becomes one mesh.
    std::vector<MeshComponent*> sources;
    std::vector<Host::MeshFilter*> filters;
    for (MeshComponent* m : node().GetComponentsInChildren<MeshComponent>()) {
        // A case-sensitive match anywhere in the node name; such meshes are neither merged nor
        // destroyed.
        if (m->node().name().find("tire") != std::string::npos)
            continue;
        auto* filter = m->node().GetComponent<Host::MeshFilter>();
        if (filter == nullptr || filter->sharedMesh == nullptr)
            throw std::runtime_error("mesh on '" + m->node().path() + "': the node has no mesh to merge");
        CheckCandidates(m->verts, rest.size(), m->node());
        sources.push_back(m);
        filters.push_back(filter);
    }

    // Every source has been validated by now, so a bad mesh or candidate list throws before the
    // scene is changed.
    _tr = node().scene()->CreateNode("body");
    std::shared_ptr<Host::Mesh> mesh;
    std::vector<Conversion> conversions;
    DoConversion(*_tr, filters, mesh, conversions);
    _tr->SetParent(&node(), true);
    _tr->SetPosition(node().position());
    vertexCount = static_cast<std::int32_t>(mesh->vertexCount());
    // Starts zeroed, and the loop fills every slot, because each merged vertex was created from an
    // index entry of some source.
    std::vector<VertexBasis> bindings(mesh->vertexCount());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Candidates and offset are copied into the FNMesh before the node that owns them is
        // destroyed.
        InitializeMesh(*mesh, FNMesh{sources[i]->verts, sources[i]->Offset, conversions[i].values}, bindings);
        Host::SceneManager::Destroy(&sources[i]->node());
    }
    std::vector<Vector3> normals = mesh->GetNormals();
    for (std::size_t i = 0; i < normals.size(); ++i)
        normals[i] = ToBindingFrame(bindings[i], rest, normals[i]);
    deformer_.SetUp(*mesh, bindings, normals, body.NodePositions());
}

void MeshController::OnTick(float) {
    // The deformer is ready only after OnAfterInit has found a soft body and created the body
    // node, so neither pointer needs its own test.
    if (!deformer_.ready())
        return;
    Vector3 center = _softBodyComponent->Center();
    // The node position and the origin given to Deform must be the same point, or the mesh would
    // drift off the skeleton.
    _tr->SetPosition(center);
    deformer_.Deform(_softBodyComponent->NodePositions(), center);
}

void MeshController::OnComponentDestroy() {
    deformer_.Release();
}

// --- StaticMeshComponent ---

void StaticMeshComponent::OnAfterInit() {
    // A missing body is tolerated here, unlike in the deforming components: the tick then leaves
    // the part where it is.
    _softBodyComponent = node().GetComponentInParent<SoftBodyComponent>();
}

void StaticMeshComponent::OnTick(float) {
    if (_softBodyComponent == nullptr)
        return;
    const std::vector<Vector3>& p = _softBodyComponent->NodePositions();
    const auto count = static_cast<std::int32_t>(p.size());
    // One index out of range skips the whole update, so the part keeps its last pose.
    for (std::int32_t k : {initIntPos.X, initIntPos.Y, initIntPos.Z})
        if (k < 0 || k >= count)
            return;
    Vector3 axis = (p[initIntPos.X] - p[initIntPos.Y]).normalized();
    // With node Y at the origin, node X at (2,0,0) and a width of 1, the centre lands at
    // (0.5,0,0).
    node().SetPosition(p[initIntPos.Y] + axis * width * 0.5f);
    // Up is perpendicular to the plane of the three nodes, and its side depends on their order.
    // For an axis of (1,0,0) and Z - X = (0,0,-1), up is (0,1,0) and forward is (0,0,1), pointing
    // away from node Z.
    Vector3 up = Vector3::Cross(axis, p[initIntPos.Z] - p[initIntPos.X]).normalized();
    Vector3 forward = Vector3::Cross(axis, up);
    node().SetLocalRotation(Quaternion::LookRotation(forward, up));
}

} // namespace NorvikEngine::Bridge
