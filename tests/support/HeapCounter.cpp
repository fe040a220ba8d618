/*
 * Replaces the C allocation functions for the whole program, counting each call on the calling
 * thread and then forwarding to glibc's own implementations. One per-thread running total covers
 * allocations, reallocations and frees, and grows only while activeCounters is above zero.
 * ScopedHeapCounter raises activeCounters for its lifetime and reports the growth of the total
 * since its construction.
 */
#include "support/HeapCounter.h"

#include <cerrno>

// glibc's own allocator, which the replacements below count and then call.
extern "C"
{
    void* __libc_malloc (std::size_t size);
    void* __libc_calloc (std::size_t count, std::size_t size);
    void* __libc_realloc (void* pointer, std::size_t size);
    void* __libc_memalign (std::size_t alignment, std::size_t size);
    void __libc_free (void* pointer);
}

namespace
{
// Plain thread-local integers: constant-initialised, so touching them never allocates.
thread_local int activeCounters = 0;
thread_local std::size_t operationCount = 0;

void noteOperation() noexcept
{
    if (activeCounters > 0)
        ++operationCount;
}
} // namespace

ScopedHeapCounter::ScopedHeapCounter() noexcept : operationsAtStart (operationCount) { ++activeCounters; }

ScopedHeapCounter::~ScopedHeapCounter() { --activeCounters; }

std::size_t ScopedHeapCounter::getNumHeapOperations() const noexcept { return operationCount - operationsAtStart; }

//==============================================================================
// Replacements for the C allocation functions, for the whole program and every library it loads.

extern "C"
{
    void* malloc (std::size_t size)
    {
        noteOperation();
        // Calling malloc here instead of __libc_malloc would recurse into this replacement.
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteOperation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size)
    {
        noteOperation();
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer)
    {
        // A null free releases nothing, so it is not counted.
        if (pointer != nullptr)
            noteOperation();
        __libc_free (pointer);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteOperation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteOperation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        // Bad alignments are rejected before counting, so a rejected call adds nothing; 24, for
        // instance, fails because 24 & 23 is 16.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        noteOperation();
        auto* pointer = __libc_memalign (alignment, size);
        // The attempt has already been counted, and *result is left untouched on failure.
        if (pointer == nullptr)
            return ENOMEM;

        *result = pointer;
        return 0;
    }
}
