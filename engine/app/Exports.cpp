// The runtime's C exports (the ray cast is exported beside the collision world, the skeleton
// buffers beside their format). Each forwards to the App namespace inside CallGuarded, so no exception
// ever reaches the host: a failure is kept as the last error and the call returns normally.
#include "norvik_engine.h"

#include "app/Application.h"
#include "app/LastError.h"

using NorvikEngine::CallGuarded;

NORVIK_API void RunTimer1(void) {
    CallGuarded([] {
        App::CreateThreadPool();
        App::CreateApplication();
    });
}

NORVIK_API void RunTimer2(void) {
    CallGuarded([] { App::StartApplication(); });
}

NORVIK_API void ConvertValue(float frameTime) {
    CallGuarded([frameTime] { App::UpdateApplication(frameTime); });
}

NORVIK_API void ConvertValue2(float frameTime) {
    CallGuarded([frameTime] { App::FinishUpdateApplication(frameTime); });
}

NORVIK_API void SetValueS1(float timeScale) {
    CallGuarded([timeScale] { App::SetTimeScale(timeScale); });
}

NORVIK_API void StopTimer(void) {
    CallGuarded([] { App::DisposeApplication(); });
}

NORVIK_API void SortData(int32_t code, void* record) {
    CallGuarded([code, record] { App::ProcessExternCommand(code, record); });
}

NORVIK_API void DisposeEngine(void) {}

NORVIK_API const char* NorvikGetLastError(void) {
    return NorvikEngine::GetLastError();
}

NORVIK_API void NorvikClearLastError(void) {
    NorvikEngine::ClearLastError();
}

NORVIK_API int32_t NorvikGetVersion(void) {
    return NORVIK_VERSION;
}

NORVIK_API void NorvikPluginLoad(void*) {}

NORVIK_API void NorvikPluginUnload(void) {}
