// What the processor the engine runs on can do, asked once by each kernel that has a wider build.
#pragma once

namespace NorvikEngine {

/// Whether the processor runs AVX2 instructions; false off x86-64.
inline bool ProcessorHasAvx2() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace NorvikEngine
