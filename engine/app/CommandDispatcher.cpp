#include "app/CommandDispatcher.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/Application.h"
#include "app/Initializer.h"
#include "app/Object.h"
#include "norvik/norvik_records_core.h"

namespace NorvikEngine {
namespace {

// The game side never sends a null record, but a null here would crash the host, so it fails
// the command instead.
template <class T> T* Record(void* record, int code) {
    if (!record) {
        throw std::runtime_error("Command " + std::to_string(code) + ": null record");
    }
    return static_cast<T*>(record);
}

// Function-local static: registrations run from other translation units' static initialisers,
// whose order relative to this file is unspecified.
std::map<int, CommandFn>& Handlers() {
    static std::map<int, CommandFn> handlers;
    return handlers;
}

} // namespace

void AddObjectCommandProcess(void* recordList) {
    App::Application* app = App::GetApp();
    app->SyncPhysicsThread();
    auto object = std::make_shared<Object>();
    // If an item fails, the exception leaves here and the object, with whatever components it
    // already had, is released without being registered.
    Initializer::InitializeComponents(object, Record<void>(recordList, 0));
    app->RegisterObject(std::move(object));
}

void RemoveObjectCommandProcess(void* objectId) {
    App::GetApp()->DisposeObject(*Record<const int32_t>(objectId, 1));
}

void AddStaticColliderCommandProcess(void* recordList) {
    App::GetApp()->SyncPhysicsThread();
    Initializer::InitializeCollider(Record<void>(recordList, 4));
}

void ResetObjectCommandProcess(void* objectId) {
    App::GetApp()->ResetObject(*Record<const int32_t>(objectId, 6));
}

void SetObjectPositionCommandProcess(void* setPosition) {
    const auto* data = Record<const d_set_position_data>(setPosition, 7);
    if (App::Application* app = App::GetApp()) {
        app->SetObjectPosition(data->id, float3(data->pos), Quaternion(data->rot), data->reset != 0);
    }
}

NORVIK_REGISTER_COMMAND(0, AddObjectCommandProcess);
NORVIK_REGISTER_COMMAND(1, RemoveObjectCommandProcess);
NORVIK_REGISTER_COMMAND(4, AddStaticColliderCommandProcess);
NORVIK_REGISTER_COMMAND(6, ResetObjectCommandProcess);
NORVIK_REGISTER_COMMAND(7, SetObjectPositionCommandProcess);

CommandFn SetCommandHandler(int code, CommandFn fn) {
    auto& handlers = Handlers();
    CommandFn previous = nullptr;
    if (auto it = handlers.find(code); it != handlers.end()) {
        previous = it->second;
        handlers.erase(it);
    }
    if (fn) {
        handlers.emplace(code, fn);
    }
    return previous;
}

void ProcessExternCommand(int code, void* record) {
    const auto& handlers = Handlers();
    const auto it = handlers.find(code);
    if (it == handlers.end()) {
        throw std::runtime_error("Undefined command!");
    }
    it->second(record);
}

} // namespace NorvikEngine
