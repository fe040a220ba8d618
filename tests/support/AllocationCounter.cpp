/*
 * Counts heap operations made through the global operator new and delete on each thread, for the
 * whole test binary. Every form of new funnels into allocate or allocateAligned and every form of
 * delete into release; these bump per-thread running totals and then forward to malloc,
 * posix_memalign or free. The totals only grow, and only while activeCounters is above zero on
 * that thread. ScopedAllocationCounter raises activeCounters for its lifetime and records the
 * totals at construction, so a counter reports the difference, including anything counted for
 * counters nested inside it.
 */
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
// Plain thread-local integers: constant-initialised, so touching them never allocates.
thread_local int activeCounters = 0;
// Running totals for this thread, never reset; each counter reads them against its own starting
// snapshot.
thread_local std::size_t allocationCount = 0;
thread_local std::size_t deallocationCount = 0;

void noteAllocation() noexcept
{
    if (activeCounters > 0)
        ++allocationCount;
}

void noteDeallocation (void* pointer) noexcept
{
    // Deleting a null pointer frees nothing, so it is not counted.
    if (pointer != nullptr && activeCounters > 0)
        ++deallocationCount;
}

void* allocate (std::size_t size) noexcept
{
    noteAllocation();
    // A zero-byte request becomes one byte, because malloc (0) may return null and operator new
    // would then throw.
    return std::malloc (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    // Counted before the call, so a failed allocation still adds one.
    noteAllocation();
    void* pointer = nullptr;
    // posix_memalign wants at least the alignment of a pointer.
    const auto align = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
    // A non-zero result from posix_memalign yields null, which the throwing forms turn into
    // bad_alloc; release hands the block to std::free.
    return posix_memalign (&pointer, align, size == 0 ? 1 : size) == 0 ? pointer : nullptr;
}

void release (void* pointer) noexcept
{
    noteDeallocation (pointer);
    std::free (pointer);
}
} // namespace

// The snapshot is taken before activeCounters rises, so the constructor itself is never part of
// the count.
ScopedAllocationCounter::ScopedAllocationCounter() noexcept :
    allocationsAtStart (allocationCount), deallocationsAtStart (deallocationCount)
{
    ++activeCounters;
}

ScopedAllocationCounter::~ScopedAllocationCounter() { --activeCounters; }

// For example, a counter created when allocationCount is 5 that sees two allocations reports 7 - 5
// = 2.
std::size_t ScopedAllocationCounter::getNumAllocations() const noexcept { return allocationCount - allocationsAtStart; }

std::size_t ScopedAllocationCounter::getNumDeallocations() const noexcept
{
    return deallocationCount - deallocationsAtStart;
}

//==============================================================================
// Replacements for every form of the global allocation functions, for the whole test binary.

void* operator new (std::size_t size)
{
    if (auto* pointer = allocate (size))
        return pointer;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    if (auto* pointer = allocate (size))
        return pointer;

    throw std::bad_alloc();
}

// The nothrow forms return null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (auto* pointer = allocateAligned (size, alignment))
        return pointer;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    if (auto* pointer = allocateAligned (size, alignment))
        return pointer;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

// All twelve delete forms ignore the size and alignment, since free needs neither.
void operator delete (void* pointer) noexcept { release (pointer); }
void operator delete[] (void* pointer) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
