#pragma once

#include <cstddef>

// Counts heap allocations and deallocations made by the current thread while it exists. The test
// binary replaces the global operator new and delete (AllocationCounter.cpp); they count only on
// threads that have a counter alive, so other tests and JUCE's own threads are unaffected.
// Counters nest: each reports what happened on its thread since it was created.
//
//     ScopedAllocationCounter allocations;
//     saturator.processMono (samples, numSamples);
//     EXPECT_EQ (allocations.getNumAllocations(), 0u);
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    std::size_t getNumAllocations() const noexcept;
    std::size_t getNumDeallocations() const noexcept;

    // Allocations plus deallocations: either is a fault on the audio thread.
    std::size_t getNumHeapOperations() const noexcept { return getNumAllocations() + getNumDeallocations(); }

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t allocationsAtStart;
    std::size_t deallocationsAtStart;
};
