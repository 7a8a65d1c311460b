/*
 * Flattens the material list into engine records, one per slot, so list indices keep matching.
 */
#include "bridge/FPhysicsMaterial.h"

namespace NorvikEngine::Bridge {

std::vector<PhysicsMaterialEntry>
BuildMaterialEntries(const std::vector<const FPhysicsMaterial*>& materials) {
    std::vector<PhysicsMaterialEntry> entries;
    entries.reserve(materials.size());
    const FPhysicsMaterial defaults;
    for (const FPhysicsMaterial* m : materials) {
        // A null slot still gets an entry; skipping it would shift every later id.
        const FPhysicsMaterial& src = m ? *m : defaults;
        entries.push_back(
            {src.StaticFriction, src.DynamicFriction, src.sVelocity, src.Adhesion, src.FluidFriction});
    }
    return entries;
}

} // namespace NorvikEngine::Bridge
