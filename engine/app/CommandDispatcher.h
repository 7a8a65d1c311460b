// The command channel behind SortData: a numbered command and a pointer to its record. The runtime's
// own commands (objects and colliders: 0, 1, 4, 6, 7) are registered here; a subsystem registers
// the commands on its own state (the collision world's 3 and 5) at load time:
//
//     NORVIK_REGISTER_COMMAND(5, RemoveStaticColliderCommandProcess);
#pragma once

namespace NorvikEngine {

/// Handles one command; the record's type depends on the code.
using CommandFn = void (*)(void* record);

/// Runs the handler registered for code; a code without one throws "Undefined command!".
void ProcessExternCommand(int code, void* record);
/// Registers fn for code and returns the handler it replaces (nullptr if none); nullptr
/// unregisters.
CommandFn SetCommandHandler(int code, CommandFn fn);

void AddObjectCommandProcess(void* recordList);
void RemoveObjectCommandProcess(void* objectId);
void AddStaticColliderCommandProcess(void* recordList);
void ResetObjectCommandProcess(void* objectId);
void SetObjectPositionCommandProcess(void* setPosition);

} // namespace NorvikEngine

#define NORVIK_COMMAND_CONCAT_(a, b) a##b
#define NORVIK_COMMAND_CONCAT(a, b) NORVIK_COMMAND_CONCAT_(a, b)

/// At namespace scope in a subsystem's .cpp: registers fn (a CommandFn) for code.
#define NORVIK_REGISTER_COMMAND(code, fn)                                                                    \
    [[maybe_unused]] static const bool NORVIK_COMMAND_CONCAT(norvikCommandRegistered_, __LINE__) =           \
        (::NorvikEngine::SetCommandHandler(code, fn), true)
