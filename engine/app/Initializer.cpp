/*
 * Keeps two tables from type id to init function, one for components and one for static colliders,
 * and walks record lists through them. Registrations fill the tables at load time; a list item's
 * type id then picks the function that receives its Data. An object's list may hold any number of
 * items, whereas a collider's list is read as a fixed pair, id first and shape second.
 */
#include "app/Initializer.h"

#include <map>
#include <stdexcept>
#include <string>

#include "app/Object.h"
#include "norvik/norvik_records_core.h"

namespace NorvikEngine {
namespace {

// Function-local statics: registrations run from other translation units' static initialisers,
// whose order relative to this file is unspecified.
std::map<int, ComponentInitFn>& ComponentInits() {
    static std::map<int, ComponentInitFn> inits;
    return inits;
}

std::map<int, ColliderInitFn>& ColliderInits() {
    static std::map<int, ColliderInitFn> inits;
    return inits;
}

// Erases the old entry first because emplace leaves an existing key untouched. The returned
// function lets a caller restore the earlier registration.
template <class Fn> Fn Replace(std::map<int, Fn>& table, int typeId, Fn fn) {
    Fn previous = nullptr;
    if (auto it = table.find(typeId); it != table.end()) {
        previous = it->second;
        table.erase(it);
    }
    if (fn) {
        table.emplace(typeId, fn);
    }
    return previous;
}

// The items lie directly behind the header in the same memory block, so the first one starts
// sizeof(header) bytes in.
const NativeCollectionItem* Items(void* recordList) {
    return reinterpret_cast<const NativeCollectionItem*>(static_cast<const char*>(recordList) +
                                                         sizeof(norvik_record_list_header));
}

std::string ItemName(int index, int typeId) {
    return "Record list item " + std::to_string(index) + " (type id " + std::to_string(typeId) + ")";
}

void init_FObject(std::shared_ptr<Object>& object, void* record) {
    object->id = static_cast<const d_fobject_data*>(record)->id;
}

} // namespace

// The id record is registered like a component, so the list loop needs no special case for it.
NORVIK_REGISTER_COMPONENT(TypeId::FObject, init_FObject);

ComponentInitFn Initializer::SetComponentInit(int typeId, ComponentInitFn fn) {
    return Replace(ComponentInits(), typeId, fn);
}

ColliderInitFn Initializer::SetColliderInit(int typeId, ColliderInitFn fn) {
    return Replace(ColliderInits(), typeId, fn);
}

void Initializer::InitializeComponents(std::shared_ptr<Object>& object, void* recordList) {
    const auto* header = static_cast<const norvik_record_list_header*>(recordList);
    const NativeCollectionItem* items = Items(recordList);
    // Each item is checked just before it is built, not the whole list up front: if item 2 fails,
    // items 0 and 1 have already been applied to the object, and the caller must discard it.
    for (int i = 0; i < header->count; ++i) {
        const auto& inits = ComponentInits();
        if (inits.find(items[i].TypeId) == inits.end()) {
            throw std::runtime_error("Undefined type cast!");
        }
        if (items[i].Data == nullptr) {
            throw std::runtime_error(ItemName(i, items[i].TypeId) + ": null Data");
        }
        InitializeComponent(object, items[i].TypeId, items[i].Data);
    }
}

// Repeats the list loop's checks because it can also be called directly; here the message has no
// item index to give.
void Initializer::InitializeComponent(std::shared_ptr<Object>& object, int typeId, void* data) {
    auto& inits = ComponentInits();
    auto it = inits.find(typeId);
    if (it == inits.end()) {
        throw std::runtime_error("Undefined type cast!");
    }
    if (data == nullptr) {
        throw std::runtime_error("Type id " + std::to_string(typeId) + ": null record");
    }
    it->second(object, data);
}

void Initializer::InitializeCollider(void* recordList) {
    // Exactly two items are read: a shorter list would be read past its end.
    const int count = static_cast<const norvik_record_list_header*>(recordList)->count;
    // A count of 1 throws; a count of 5 passes, but items 2 to 4 are ignored.
    if (count < 2) {
        throw std::runtime_error("Collider record list: count " + std::to_string(count) +
                                 ", but the id and the collider record take two items");
    }
    const NativeCollectionItem* items = Items(recordList);
    if (items[0].Data == nullptr) {
        throw std::runtime_error(ItemName(0, items[0].TypeId) + ": null Data (the collider id)");
    }
    // The id must come first: item 0's Data is read as d_fobject_data whatever its type id says.
    const int id = static_cast<const d_fobject_data*>(items[0].Data)->id;
    auto& inits = ColliderInits();
    auto it = inits.find(items[1].TypeId);
    if (it == inits.end()) {
        throw std::runtime_error("Undefined type cast!");
    }
    if (items[1].Data == nullptr) {
        throw std::runtime_error(ItemName(1, items[1].TypeId) + ": null Data (collider " +
                                 std::to_string(id) + ")");
    }
    it->second(id, items[1].TypeId, items[1].Data);
}

} // namespace NorvikEngine
