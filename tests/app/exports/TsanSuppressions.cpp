// The engine's thread-sanitizer suppressions (see engine/app/TsanSuppressions.cpp) for this
// executable, which loads the shared library and so cannot take them from the engine's objects.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "race:moodycamel::ConcurrentQueue\n";
}
#endif
