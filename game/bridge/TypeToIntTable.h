// Record type -> type id. Every record the game side sends carries the id that the engine's
// initializer dispatches on; the numbering is shared with the engine. The map is a compile-time
// trait: a record type gets its id by one NORVIK_FSERIALIZE(type, id) line, and a type without
// one is refused at run time by the record list ("Unsupported type!").
#pragma once

#include "norvik_engine.h"

#include <cstdint>

namespace NorvikEngine::Bridge {

template <class T> struct FSerialize {
    static constexpr bool hasId = false;
    static constexpr std::int32_t TypeId = -1;
};

#define NORVIK_FSERIALIZE(Type, Id)                                                                          \
    template <> struct NorvikEngine::Bridge::FSerialize<Type> {                                              \
        static constexpr bool hasId = true;                                                                  \
        static constexpr std::int32_t TypeId = (Id);                                                         \
    }

struct TypeToIntTable {
    template <class T> static bool TryGetTypeId(std::int32_t& id) {
        if constexpr (FSerialize<T>::hasId) {
            id = FSerialize<T>::TypeId;
            return true;
        } else {
            return false;
        }
    }
};

/// The game side's form of the engine's object-id record: item 0 of every record list.
struct FObjectId {
    std::int32_t id; ///< host instance id of the object or collider
};
static_assert(sizeof(FObjectId) == 4);

} // namespace NorvikEngine::Bridge

NORVIK_FSERIALIZE(NorvikEngine::Bridge::FObjectId, 0);

// The records this game sends, with the engine's type ids.
NORVIK_FSERIALIZE(d_softbody_comp_data, 1);
NORVIK_FSERIALIZE(d_wheel_comp_data, 3);
NORVIK_FSERIALIZE(d_terrain_comp_data, 5);
NORVIK_FSERIALIZE(d_nodes_collider_comp_data, 6);
NORVIK_FSERIALIZE(d_box_collider_data, 8);
NORVIK_FSERIALIZE(d_material_list_data, 10);
NORVIK_FSERIALIZE(d_engine_data, 12);
NORVIK_FSERIALIZE(d_differential_data, 13);
NORVIK_FSERIALIZE(d_mesh_collider_data, 15);
NORVIK_FSERIALIZE(d_steering_data, 16);
NORVIK_FSERIALIZE(d_esc_data, 17);
NORVIK_FSERIALIZE(d_set_position_data, 18);
