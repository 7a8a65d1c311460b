// Test-only components for the runtime's white-box tests.
#pragma once

#include <string>
#include <vector>

#include "app/Component.h"

/// Appends "name.Operation" to a shared log on every call (single-threaded use only).
class RecordingComponent : public Component {
public:
    RecordingComponent(std::string componentName, int componentPriority, std::vector<std::string>* callLog)
        : name(std::move(componentName)), priority(componentPriority), log(callLog) {}

    int GetPriority() override { return priority; }
    void Start() override { Note("Start"); }
    void PhysicsUpdate() override { Note("PhysicsUpdate"); }
    void LatePhysicsUpdate() override { Note("LatePhysicsUpdate"); }
    void BridgeRead() override { Note("BridgeRead"); }
    void BridgeWrite() override { Note("BridgeWrite"); }
    void Reset() override { Note("Reset"); }
    void Destroy() override { Note("Destroy"); }
    void Sync() override { Note("Sync"); }

    std::string name;
    int priority;
    std::vector<std::string>* log;

private:
    void Note(const char* operation) { log->push_back(name + "." + operation); }
};

/// A second concrete type, to tell GetComponent<T> lookups apart.
class OtherRecordingComponent : public RecordingComponent {
public:
    using RecordingComponent::RecordingComponent;
};
