#pragma once

#include <cstddef>

// Counts every heap operation the current thread makes while it exists, through the C allocation
// functions (malloc, calloc, realloc, the aligned forms and free), which operator new uses too.
// For test programs that load the built plug-ins: the framework inside them allocates with malloc
// (its heap blocks and arrays), which ScopedAllocationCounter, counting operator new, does not see.
// Only a program that links HeapCounter.cpp, which replaces the C allocation functions with
// counting ones around glibc's own, has it. Counters nest like ScopedAllocationCounter's.
class ScopedHeapCounter
{
public:
    ScopedHeapCounter() noexcept;
    ~ScopedHeapCounter();

    // Allocations (a realloc counts once) plus frees.
    std::size_t getNumHeapOperations() const noexcept;

    ScopedHeapCounter (const ScopedHeapCounter&) = delete;
    ScopedHeapCounter& operator= (const ScopedHeapCounter&) = delete;

private:
    std::size_t operationsAtStart;
};
