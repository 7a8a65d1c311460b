// The command channel behind SortData: a numbered command and a pointer to its record.
#pragma once

namespace NorvikEngine {

/// Runs the handler of code; any other code than 0, 1, 3 to 7 throws "Undefined command!".
void ProcessExternCommand(int code, void* record);

void AddObjectCommandProcess(void* recordList);
void RemoveObjectCommandProcess(void* objectId);
void AddPhysicMaterialsCommandProcess(void* materialList);
void AddStaticColliderCommandProcess(void* recordList);
void RemoveStaticColliderCommandProcess(void* colliderId);
void ResetObjectCommandProcess(void* objectId);
void SetObjectPositionCommandProcess(void* setPosition);

} // namespace NorvikEngine
