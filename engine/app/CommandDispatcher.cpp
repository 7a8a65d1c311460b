#include "app/CommandDispatcher.h"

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

void ProcessExternCommand(int code, void* record) {
    switch (code) {
    case 0:
        AddObjectCommandProcess(record);
        break;
    case 1:
        RemoveObjectCommandProcess(record);
        break;
    case 3:
        AddPhysicMaterialsCommandProcess(record);
        break;
    case 4:
        AddStaticColliderCommandProcess(record);
        break;
    case 5:
        RemoveStaticColliderCommandProcess(record);
        break;
    case 6:
        ResetObjectCommandProcess(record);
        break;
    case 7:
        SetObjectPositionCommandProcess(record);
        break;
    default:
        throw std::runtime_error("Undefined command!");
    }
}

} // namespace NorvikEngine
