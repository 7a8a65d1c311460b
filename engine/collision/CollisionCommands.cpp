/*
 * Turns two untyped command records into changes to the collision world. Each handler rejects a
 * null record, then calls SyncPhysicsThread, and only after that reads the record and touches the
 * world that the physics workers query. The handlers report bad input by throwing
 * std::runtime_error before they change anything.
 */
#include "collision/CollisionCommands.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/Application.h"
#include "app/CommandDispatcher.h"
#include "collision/CollisionManager.h"
#include "norvik/norvik_records_collision.h"
#include "norvik/norvik_records_core.h"

namespace NorvikEngine {

void AddPhysicMaterialsCommandProcess(void* materialList) {
    if (!materialList) {
        throw std::runtime_error("Command 3: null record");
    }
    App::GetApp()->SyncPhysicsThread();
    const auto* list = static_cast<const d_material_list_data*>(materialList);
    const auto* entries = static_cast<const d_physics_material_entry_data*>(list->entries);
    // A count of zero or less passes even with null entries: both loops then run no iteration and
    // nothing is added.
    if (list->count > 0 && entries == nullptr) {
        throw std::runtime_error("Materials: count " + std::to_string(list->count) + " but entries is null");
    }
    // Every entry is checked before any is added, so a bad list adds nothing.
    for (int i = 0; i < list->count; ++i) {
        const d_physics_material_entry_data& e = entries[i];
        const std::pair<const char*, float> fields[] = {{"StaticFriction", e.StaticFriction},
                                                        {"DynamicFriction", e.DynamicFriction},
                                                        {"sVelocity", e.sVelocity},
                                                        {"Adhesion", e.Adhesion},
                                                        {"FluidFriction", e.FluidFriction}};
        for (const auto& [name, value] : fields) {
            // Rejects NaN and both infinities but no finite value, so a negative friction passes.
            if (!std::isfinite(value)) {
                throw std::runtime_error("Materials: entry " + std::to_string(i) + " " + name + " is " +
                                         std::to_string(value));
            }
        }
    }
    CollisionManager* world = App::GetCollisionManager();
    // Materials take their indices in list order.
    for (int i = 0; i < list->count; ++i) {
        physics_material material;
        material.StaticFriction = entries[i].StaticFriction;
        material.DynamicFriction = entries[i].DynamicFriction;
        material.sVelocity = entries[i].sVelocity;
        material.Adhesion = entries[i].Adhesion;
        material.FluidFriction = entries[i].FluidFriction;
        // The id is left unset here because AddPhysicsMaterial overwrites it with the table's
        // current size. A second list therefore continues the numbering: after 3 materials its
        // first entry gets id 3.
        world->AddPhysicsMaterial(material);
    }
}

void RemoveStaticColliderCommandProcess(void* colliderId) {
    if (!colliderId) {
        throw std::runtime_error("Command 5: null record");
    }
    App::GetApp()->SyncPhysicsThread();
    // The record is a bare int32_t id, not a struct. Every collider with that id is removed, and
    // an id that matches none changes nothing.
    App::GetCollisionManager()->RemoveStaticCollider(*static_cast<const int32_t*>(colliderId));
}

NORVIK_REGISTER_COMMAND(3, AddPhysicMaterialsCommandProcess);
NORVIK_REGISTER_COMMAND(5, RemoveStaticColliderCommandProcess);

} // namespace NorvikEngine
