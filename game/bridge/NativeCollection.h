// Record lists: the packed form in which an object's or a static collider's set-up records travel
// to the engine with commands 0 and 4. Each added record is copied into a holder of its own whose
// address stays fixed for the life of the collection; packing builds the engine's layout of
// count + 1 entries of 16 bytes (entry 0 = {count, null}, then {type id, record address}).
#pragma once

#include "bridge/TypeToIntTable.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace NorvikEngine::Bridge {

/// One entry of a packed record list; 16 bytes.
struct NativeCollectionItem {
    std::int32_t TypeId;  ///< record type id (or the item count in entry 0)
    std::int32_t padding; ///< always zero
    void* Data;           ///< record address (null in entry 0)
};
static_assert(sizeof(NativeCollectionItem) == 16);
static_assert(offsetof(NativeCollectionItem, TypeId) == 0);
static_assert(offsetof(NativeCollectionItem, Data) == 8);

class NativeCollection {
    struct HolderBase {
        virtual ~HolderBase() = default;
    };

public:
    /// A heap copy of one record; its `Struct` is what the list points at.
    template <class T> struct Data final : HolderBase {
        explicit Data(const T& value) : Struct(value) {}
        T Struct;
    };

    /// Copies `data` into a new holder and appends an item for it. A record type without a type
    /// id fails with "Unsupported type!" (the holder has already been kept, the item is not added).
    template <class T> void AddStruct(const T& data) {
        auto holder = std::make_unique<Data<T>>(data);
        T* address = &holder->Struct;
        _cache.push_back(std::move(holder));
        std::int32_t id = 0;
        if (!TypeToIntTable::TryGetTypeId<T>(id))
            throw std::logic_error("Unsupported type!");
        _items.push_back(NativeCollectionItem{id, 0, address});
    }

    /// Packs the list and returns the address of entry 0; valid until the next pack or the
    /// collection's end, so it outlives the command that carries it.
    NativeCollectionItem* GetUnsafePtr() {
        _packed.assign(_items.size() + 1, NativeCollectionItem{0, 0, nullptr});
        _packed[0].TypeId = static_cast<std::int32_t>(_items.size());
        for (std::size_t i = 0; i < _items.size(); ++i)
            _packed[i + 1] = _items[i];
        return _packed.data();
    }
    std::intptr_t GetPtr() { return reinterpret_cast<std::intptr_t>(GetUnsafePtr()); }

    const std::vector<NativeCollectionItem>& Items() const { return _items; }

private:
    std::vector<NativeCollectionItem> _items;
    std::vector<std::unique_ptr<HolderBase>> _cache;
    std::vector<NativeCollectionItem> _packed;
};

} // namespace NorvikEngine::Bridge
