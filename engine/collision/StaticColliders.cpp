// Static boxes and meshes from their bridge records, the ray tests used by the ray cast, and the
// collider init functions for type ids 8 and 15.
#include "collision/StaticColliders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/Initializer.h"
#include "collision/CollisionManager.h"

namespace NorvikEngine {

// Rotating an axis-aligned box tilts its extremes, so the world bounds are taken over all eight
// rotated corners. A box reaching 1 m each way, turned 45 degrees about Y, gets world x bounds of
// about ±1.414 m around its position.
FStaticBoxCollider::FStaticBoxCollider(int colliderId, int colliderType, const d_box_collider_data& record)
    : FStaticCollider(colliderId, colliderType), position(record.position), rotation(record.rotation),
      scale(record.scale) {
    inverse_rotation = rotation.Inverse();
    local_min = float3(record.bounds_min) * scale;
    local_max = float3(record.bounds_max) * scale;
    const float3 corners[8] = {
        {local_min.x, local_min.y, local_min.z}, {local_max.x, local_min.y, local_min.z},
        {local_min.x, local_max.y, local_min.z}, {local_max.x, local_max.y, local_min.z},
        {local_min.x, local_min.y, local_max.z}, {local_max.x, local_min.y, local_max.z},
        {local_min.x, local_max.y, local_max.z}, {local_max.x, local_max.y, local_max.z},
    };
    // Starts from a real corner rather than from zero, which would stretch the bounds to the box's
    // origin when the record's bounds lie wholly to one side of it.
    float3 lo = rotation * corners[0];
    float3 hi = lo;
    for (const float3& corner : corners) {
        const float3 c = rotation * corner;
        lo = float3(std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z));
        hi = float3(std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z));
    }
    world_min = lo + position;
    world_max = hi + position;
}

void FStaticBoxCollider::Init(CollisionManager& world) {
    world.AddBoxCollider(this);
}

StaticMeshCollider::StaticMeshCollider(CollisionManager& world, int colliderId, int colliderType,
                                       const d_mesh_collider_data& record)
    : FStaticCollider(colliderId, colliderType) {
    // Drops a trailing partial triangle: 8 indices become 6. A zero or negative count becomes 0,
    // which skips the checks and both loops and leaves a valid mesh without triangles.
    const int32_t indexCount = record.trgCount > 0 ? record.trgCount - record.trgCount % 3 : 0;
    // Validate everything before adding anything, so a bad record leaves the world unchanged.
    if (indexCount > 0 && !record.trgBuffer) {
        throw std::runtime_error("Mesh collider " + std::to_string(colliderId) + ": " +
                                 std::to_string(record.trgCount) + " triangle indices but no index buffer");
    }
    if (indexCount > 0 && (record.vertCount <= 0 || !record.vertBuffer)) {
        throw std::runtime_error("Mesh collider " + std::to_string(colliderId) +
                                 ": triangles but no vertices");
    }
    for (int32_t k = 0; k < indexCount; ++k) {
        const int32_t v = record.trgBuffer[k];
        if (v < 0 || v >= record.vertCount) {
            throw std::runtime_error("Mesh collider " + std::to_string(colliderId) + ": triangle index " +
                                     std::to_string(k) + " refers to vertex " + std::to_string(v) + " of " +
                                     std::to_string(record.vertCount));
        }
    }

    const float3 meshScale(record.scale);
    const float3 meshPosition(record.position);
    const Quaternion orientation(record.orientation);
    // The table size before and after the loop gives this mesh's range, so nothing else may add
    // triangles in between. With 120 triangles already present and 6 indices that append two more,
    // the range starts at 120 and has length 2.
    first_triangle = static_cast<int32_t>(world.GetTriangles().size());
    for (int32_t k = 0; k + 2 < indexCount; k += 3) {
        float3 t[3];
        for (int m = 0; m < 3; ++m) {
            const float3 local(record.vertBuffer[record.trgBuffer[k + m]]);
            // Scale comes first because it applies along the mesh's own axes; rotating first would
            // shear a mesh with unequal scale factors. The position is added last so that it is
            // neither scaled nor rotated.
            t[m] = orientation * (local * meshScale) + meshPosition;
        }
        world.AddCollisionTriangle(t[0], t[1], t[2], record.material);
    }
    triangle_count = static_cast<int32_t>(world.GetTriangles().size()) - first_triangle;
}

void StaticMeshCollider::Destroy(CollisionManager& world) {
    // Works by table index, so removing one triangle must not shift the ones after it; otherwise
    // the later indices would hit another mesh's triangles.
    for (int32_t i = 0; i < triangle_count; ++i) {
        world.RemoveCollisionTriangle(first_triangle + i);
    }
}

void CheckBoxArea(int id, const FStaticBoxCollider& box) {
    const std::string who = "Box collider " + std::to_string(id);
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(box.world_min[axis]) || !std::isfinite(box.world_max[axis])) {
            throw std::runtime_error(who +
                                     ": its bounds are not finite (position, scale, rotation or bounds)");
        }
    }
    // The box is entered in every 1 m cell it covers; a huge one would take the memory and the
    // minutes of millions of cells.
    const double cells = (std::floor(static_cast<double>(box.world_max.x - box.world_min.x)) + 2.0) *
                         (std::floor(static_cast<double>(box.world_max.z - box.world_min.z)) + 2.0);
    // A span of length L touches at most floor(L) + 2 cells wherever it starts, so 1.5 m counts as
    // 3. A 10 m by 4 m box counts as 12 × 6 = 72. The product is kept in double because huge spans
    // would overflow an integer.
    if (cells > static_cast<double>(MAX_BOX_CELLS)) {
        char count[32];
        std::snprintf(count, sizeof count, "%.3g", cells);
        throw std::runtime_error(who + " covers about " + count + " cells of 1 m, more than the " +
                                 std::to_string(MAX_BOX_CELLS) + " allowed");
    }
}

// Intersects the ray's entry and exit intervals for the three axes; the ray hits when a common
// interval remains that is not entirely behind the origin. If the ray starts inside the bounds,
// near is negative and the result is still true.
bool RayBoxIntersection(const Ray& ray, const FStaticBoxCollider& box, float& near, float& far) {
    near = -std::numeric_limits<float>::infinity();
    far = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float o = ray.origin[axis];
        const float d = ray.direction[axis];
        // A zero direction component divides to infinities. With the origin strictly between the
        // two planes they have opposite signs and the axis sets no limit; with it outside they
        // share a sign and the test fails.
        const float t1 = (box.world_min[axis] - o) / d;
        const float t2 = (box.world_max[axis] - o) / d;
        near = std::max(near, std::min(t1, t2));
        far = std::min(far, std::max(t1, t2));
    }
    return far >= near && far >= 0.0f;
}

bool RayTriangleIntersection(const Ray& ray, const collision_tri_t& triangle, float& t) {
    constexpr float epsilon = 1e-6f;
    const float3 e1 = triangle.t1 - triangle.t0;
    const float3 e2 = triangle.t2 - triangle.t0;
    const float3 pvec = ray.direction.cross(e2);
    // The determinant scales with the direction's length and the triangle's area, so a triangle
    // collapsed to a line or point gives zero and is rejected along with parallel rays, before the
    // division.
    const float det = e1.dot(pvec);
    // Two-sided: only a ray (nearly) parallel to the plane is rejected.
    if (det > -epsilon && det < epsilon) {
        return false;
    }
    const float invDet = 1.0f / det;
    const float3 tvec = ray.origin - triangle.t0;
    const float u = tvec.dot(pvec) * invDet;
    if (u < 0.0f || u > 1.0f) {
        return false;
    }
    const float3 qvec = tvec.cross(e1);
    const float v = ray.direction.dot(qvec) * invDet;
    // u and v weight the corners t1 and t2, and t0 gets the remainder. With u = 0.7 and v = 0.5
    // each is in range, but the sum of 1.2 puts the point beyond the edge from t1 to t2.
    if (v < 0.0f || u + v > 1.0f) {
        return false;
    }
    // t is written even when the result is false because the plane lies behind or at the origin,
    // so callers may use it only after true.
    t = e2.dot(qvec) * invDet;
    return t > epsilon;
}

void init_StaticBoxCollider(int id, int type, void* record) {
    if (!record) {
        throw std::runtime_error("Box collider " + std::to_string(id) + ": null record");
    }
    auto box =
        std::make_shared<FStaticBoxCollider>(id, type, *static_cast<const d_box_collider_data*>(record));
    // Must come before the box is added, since adding it runs Init, which enters it in the hash.
    CheckBoxArea(id, *box);
    App::GetCollisionManager()->AddStaticCollider(box);
}

void init_StaticMeshCollider(int id, int type, void* record) {
    if (!record) {
        throw std::runtime_error("Mesh collider " + std::to_string(id) + ": null record");
    }
    CollisionManager& world = *App::GetCollisionManager();
    // The constructor puts the triangles into the world before the collider itself is added. A bad
    // record throws before the first triangle, so neither step takes effect.
    world.AddStaticCollider(std::make_shared<StaticMeshCollider>(
        world, id, type, *static_cast<const d_mesh_collider_data*>(record)));
}

NORVIK_REGISTER_COLLIDER(TypeId::BoxCollider, init_StaticBoxCollider);
NORVIK_REGISTER_COLLIDER(TypeId::MeshCollider, init_StaticMeshCollider);

} // namespace NorvikEngine
