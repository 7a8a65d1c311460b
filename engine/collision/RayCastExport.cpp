// The PhysicsRayCast export: checks the ray, then casts it into the process-wide collision world.
#include <cmath>
#include <stdexcept>
#include <string>

#include "app/LastError.h"
#include "collision/CollisionManager.h"
#include "math/Ray.h"
#include "norvik_engine.h"

namespace {

// Most cells one ray cast may march through.
constexpr double MAX_RAY_STEPS = 1 << 20;

RayCastResult CastRay(const norvik_ray* ray, float maxDistance) {
    if (!ray) {
        throw std::runtime_error("PhysicsRayCast: null ray");
    }
    const NorvikEngine::Ray r(*ray);
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(r.origin[axis]) || !std::isfinite(r.direction[axis])) {
            throw std::runtime_error("PhysicsRayCast: the ray's origin or direction is not finite");
        }
    }
    // The cast marches in steps of the direction's length; a tiny step over a long distance
    // would hold the frame for minutes. A zero direction is a miss.
    const double length = static_cast<double>(r.direction.length());
    if (std::isnan(maxDistance) ||
        (length > 0.0 && static_cast<double>(maxDistance) / length > MAX_RAY_STEPS)) {
        throw std::runtime_error("PhysicsRayCast: maxDistance " + std::to_string(maxDistance) +
                                 " takes more than " + std::to_string(MAX_RAY_STEPS) +
                                 " steps of the direction's length " + std::to_string(r.direction.length()));
    }
    NorvikEngine::HitData hit; // zero vectors, distance 0, id -1
    RayCastResult result{};
    if (App::GetCollisionManager()->RayCast(r, maxDistance, hit)) {
        result.point = hit.point;
        result.normal = hit.normal;
        result.distance = hit.distance;
        result.id = hit.id;
        result.hit = 1;
    }
    return result;
}

} // namespace

NORVIK_API RayCastResult PhysicsRayCast(const norvik_ray* ray, float maxDistance) {
    return NorvikEngine::CallGuarded(RayCastResult{},
                                     [ray, maxDistance] { return CastRay(ray, maxDistance); });
}
