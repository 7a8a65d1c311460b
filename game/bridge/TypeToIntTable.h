// Record type -> type id. Every record the game side sends carries the id that the engine's
// initializer dispatches on; the numbering is shared with the engine. The map is a compile-time
// trait: a record type gets its id by one NORVIK_FSERIALIZE(type, id) line, and a type without
// one is refused at run time by the record list ("Unsupported type!").
#pragma once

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
