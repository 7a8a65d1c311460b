// Work of a higher subsystem that the runtime runs at fixed points without knowing its types: the
// collision world's contact pass and lifetime, moving an object's body for a set-position request,
// and the validation builds' check of an object's state. The subsystem registers each function at
// load time, the way components register their init functions:
//
//     NORVIK_REGISTER_HOOK(App::SetStepEndHook, ApplyBodyContacts);
//
// Each hook has one slot; an empty slot does nothing.
#pragma once

#include <cstdint>

#include "math/Quaternion.h"
#include "math/float3.h"

class Object;

namespace App {

/// After every step's second phase and its barrier, on the job's thread alone.
using StepEndFn = void (*)();
/// When the application is disposed, after its objects are destroyed.
using DisposeFn = void (*)();
/// Moves an object for a set-position request.
using PlaceObjectFn = void (*)(Object& object, NorvikEngine::float3 position,
                               NorvikEngine::Quaternion rotation);
/// Validation builds, after each step: fails a check when the object's state is broken.
using CheckObjectFn = void (*)(const Object& object, uint64_t step);

/// Each setter installs fn (nullptr empties the slot) and returns the function it replaces.
StepEndFn SetStepEndHook(StepEndFn fn);
DisposeFn SetDisposeHook(DisposeFn fn);
PlaceObjectFn SetPlaceObjectHook(PlaceObjectFn fn);
CheckObjectFn SetCheckObjectHook(CheckObjectFn fn);

/// Each runs the installed function, if any.
void RunStepEndHook();
void RunDisposeHook();
void RunPlaceObjectHook(Object& object, NorvikEngine::float3 position, NorvikEngine::Quaternion rotation);
void RunCheckObjectHook(const Object& object, uint64_t step);

} // namespace App

#define NORVIK_HOOK_CONCAT_(a, b) a##b
#define NORVIK_HOOK_CONCAT(a, b) NORVIK_HOOK_CONCAT_(a, b)

/// At namespace scope in a subsystem's .cpp: installs fn with setter (one of the App::Set...Hook).
#define NORVIK_REGISTER_HOOK(setter, fn)                                                                     \
    [[maybe_unused]] static const bool NORVIK_HOOK_CONCAT(norvikHookRegistered_, __LINE__) =                 \
        (setter(fn), true)
