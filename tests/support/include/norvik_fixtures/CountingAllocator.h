// Counts global allocations between Begin and End (any thread), to show a code path never
// touches the heap. It replaces the global allocation functions, so only the executables that
// count link it (target norvik_counting_allocator).
#pragma once

namespace BenchAllocations {
/// Starts counting; returns the count so far.
long Begin();
/// Stops counting; returns the count so far.
long End();
} // namespace BenchAllocations
