/*
 * Holds the table of engine calls in use and sends commands through it. The current table starts
 * as a copy of the native one, and Install swaps it by value.
 */
#include "bridge/EngineApi.h"

#include "norvik_engine.h"

namespace NorvikEngine::Bridge {

namespace {
EngineApi NativeTable() {
    // Filled by position, so the order must match EngineApi's members; swapping entries of the
    // same type would still compile.
    return EngineApi{
        ::RunTimer1,  ::RunTimer2, ::ConvertValue,       ::ConvertValue2,        ::StopTimer,
        ::SetValueS1, ::SortData,  ::NorvikGetLastError, ::NorvikClearLastError, ::PhysicsRayCast};
}
EngineApi& CurrentTable() {
    static EngineApi table = NativeTable();
    return table;
}
} // namespace

const EngineApi& EngineApi::Current() {
    return CurrentTable();
}

const EngineApi& EngineApi::Native() {
    static const EngineApi table = NativeTable();
    return table;
}

EngineApi EngineApi::Install(const EngineApi& api) {
    EngineApi previous = CurrentTable();
    CurrentTable() = api;
    return previous;
}

std::string FastDataSorter::Send(std::int32_t code, void* record) {
    const EngineApi& api = EngineApi::Current();
    if (api.ClearLastError != nullptr) // a test's table may leave the error channel out
        api.ClearLastError();
    api.SortData(code, record);
    const char* message = api.GetLastError != nullptr ? api.GetLastError() : nullptr;
    // Copied at once, because the engine owns the text.
    return message != nullptr ? std::string(message) : std::string();
}

} // namespace NorvikEngine::Bridge
