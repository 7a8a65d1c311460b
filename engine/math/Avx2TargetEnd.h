// Closes the AVX2 region opened by math/Avx2TargetBegin.h. Deliberately without an include guard.
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
