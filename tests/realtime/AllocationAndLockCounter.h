#pragma once

// Counts heap allocations and mutex locks made by the current thread while armed. The
// counting hooks (replaced operator new, malloc and pthread mutex entry points) live in
// AllocationAndLockCounter.cpp and are linked into this test executable only.

namespace vyktest
{
struct Counts
{
    long allocations = 0;
    long locks = 0;
};

/** Starts counting on this thread. */
void armCounting();

/** Stops counting and returns what happened since armCounting. */
Counts disarmCounting();
} // namespace vyktest
