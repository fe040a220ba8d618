#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
// Escapes through a volatile pointer so the compiler cannot pair up and remove new and delete.
void* volatile escaped = nullptr;

void allocateAndFree (int count)
{
    for (int i = 0; i < count; ++i)
    {
        escaped = new int (i);
        delete static_cast<int*> (escaped);
    }
}
} // namespace

TEST (ScopedAllocationCounter, CountsThisThreadsAllocationsAndFreesWhileAlive)
{
    allocateAndFree (3);

    ScopedAllocationCounter outer;
    allocateAndFree (2);

    {
        ScopedAllocationCounter inner;
        escaped = new std::vector<float> (100);
        EXPECT_EQ (inner.getNumAllocations(), 2u);
        EXPECT_EQ (inner.getNumDeallocations(), 0u);
        delete static_cast<std::vector<float>*> (escaped);
        EXPECT_EQ (inner.getNumDeallocations(), 2u);
    }

    EXPECT_EQ (outer.getNumAllocations(), 4u);
    EXPECT_EQ (outer.getNumDeallocations(), 4u);
    EXPECT_EQ (outer.getNumHeapOperations(), 8u);
}

TEST (ScopedAllocationCounter, IgnoresOtherThreads)
{
    ScopedAllocationCounter counter;
    const auto before = counter.getNumHeapOperations();

    std::thread other ([] { allocateAndFree (10); });
    other.join();

    // Creating and joining the thread may allocate on this thread; the other thread's 20
    // operations must not show up.
    EXPECT_LT (counter.getNumHeapOperations() - before, 20u);
}

TEST (ScopedAllocationCounter, CountsAlignedAllocations)
{
    struct alignas (64) Wide
    {
        float values[16];
    };

    ScopedAllocationCounter counter;
    auto wide = std::make_unique<Wide>();
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (wide.get()) % 64, 0u);
    wide.reset();
    EXPECT_EQ (counter.getNumAllocations(), 1u);
    EXPECT_EQ (counter.getNumDeallocations(), 1u);
}
