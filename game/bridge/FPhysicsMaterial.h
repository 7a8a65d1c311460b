// FPhysicsMaterial: an authored surface material. A material's engine id is its index in the
// world's material list, which the world sends once, before any collider or terrain.
#pragma once

#include <string>
#include <vector>

namespace NorvikEngine::Bridge {

struct FPhysicsMaterial {
    float StaticFriction = 1.2f;   ///< static friction coefficient, dimensionless
    float DynamicFriction = 0.75f; ///< sliding friction coefficient, dimensionless
    float sVelocity = 6.0f;        ///< Stribeck slip speed, m/s
    float Adhesion = 3.0f;         ///< sticking speed, m/s
    float FluidFriction = 0.01f;   ///< viscous coefficient, per m/s of slip
    std::string name;              ///< how mesh colliders in scene files refer to it
};

/// One 20-byte entry of the add-materials command: the five coefficients in engine order.
struct PhysicsMaterialEntry {
    float StaticFriction, DynamicFriction, sVelocity, Adhesion, FluidFriction;
};
static_assert(sizeof(PhysicsMaterialEntry) == 20);

/// The entries of `materials` in list order; an empty reference sends the asset defaults.
std::vector<PhysicsMaterialEntry> BuildMaterialEntries(const std::vector<const FPhysicsMaterial*>& materials);

} // namespace NorvikEngine::Bridge
