// Counts global allocations between Begin and End (any thread), to show a code path never
// touches the heap. Compile CountingAllocator.cpp into the one executable that uses it: it replaces
// the global allocation functions.
#pragma once

namespace BenchAllocations {
/// Starts counting; returns the count so far.
long Begin();
/// Stops counting; returns the count so far.
long End();
} // namespace BenchAllocations
