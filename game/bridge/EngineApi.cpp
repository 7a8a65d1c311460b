#include "bridge/EngineApi.h"

#include "norvik_engine.h"

namespace NorvikEngine::Bridge {

namespace {
EngineApi NativeTable() {
    return EngineApi{::RunTimer1, ::RunTimer2,  ::ConvertValue, ::ConvertValue2,
                     ::StopTimer, ::SetValueS1, ::SortData};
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

} // namespace NorvikEngine::Bridge
