// Opens the region of a file that is compiled for AVX2; math/Avx2TargetEnd.h closes it. Include it
// after every header the file needs (so no inline function of another header is built here with
// instructions an older processor lacks), and call what the region defines only when
// ProcessorHasAvx2(). Deliberately without an include guard: each file opens its own region.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
