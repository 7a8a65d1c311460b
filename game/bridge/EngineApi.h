// The engine exports that drive the world, reached through one table of function pointers. In the
// game the table points straight at the shared library's exports; a test may install its own table
// (a recording shim) to watch the frame protocol without running the physics.
#pragma once

#include "norvik_engine.h"

#include <cstdint>
#include <string>

namespace NorvikEngine::Bridge {

struct EngineApi {
    void (*RunTimer1)();
    void (*RunTimer2)();
    void (*ConvertValue)(float dt);  ///< frame time, s
    void (*ConvertValue2)(float dt); ///< frame time, s (unused by the engine)
    void (*StopTimer)();
    void (*SetValueS1)(float timeScale);
    void (*SortData)(std::int32_t code, void* record);
    const char* (*GetLastError)(); ///< "" when the engine has kept no failure
    void (*ClearLastError)();
    /// The collision world's ray cast; only while no physics job runs. May be null in a test's table.
    RayCastResult (*PhysicsRayCast)(const norvik_ray* ray, float maxDistance);

    /// The table every call below goes through.
    static const EngineApi& Current();
    /// The table bound to the engine's exports.
    static const EngineApi& Native();
    /// Replaces the current table (tests); returns the previous one.
    static EngineApi Install(const EngineApi& api);
};

/// The game side's binding of the engine's command channel.
struct FastDataSorter {
    static void SortData(std::int32_t code, void* record) { EngineApi::Current().SortData(code, record); }
    /// Sends one command and returns the engine's message when it refused it ("" when accepted).
    /// The engine keeps its last failure until cleared, so it is cleared before the command.
    static std::string Send(std::int32_t code, void* record);
};

} // namespace NorvikEngine::Bridge
