// Thread-sanitizer builds only. The worker queue hands slots between threads with atomic fences,
// which the sanitizer does not model, so it reports the queue's own slot reuse as a race. These
// reports are suppressed by function name; races in our code, whose stacks hold no queue frame,
// are still reported. The sanitizer looks this hook up in the executable, so executables that
// link the engine's objects get it from here; those that load the shared library define their own.
#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "race:moodycamel::ConcurrentQueue\n";
}
#endif
