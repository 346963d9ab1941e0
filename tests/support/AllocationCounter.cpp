/*
 * When SKYRAIL_COUNT_ALLOCATIONS is set, this replaces malloc, calloc, realloc and every global
 * operator new and delete, so each allocation on a thread first passes through noteAllocation.
 * That function adds to a thread-local tally while any AllocationCounter is open on the thread,
 * and it makes the allocation fail while any ScopedFailure is open. The memory itself comes from
 * glibc's __libc_ entry points, and every delete form returns it through __libc_free. A counter
 * records the tally when it is made, and count() returns how far the tally has moved since.
 * Without the macro, counters report zero.
 */
#include "AllocationCounter.h"

#if SKYRAIL_COUNT_ALLOCATIONS

#include <cstdlib>
#include <new>

// The framework's heap blocks call malloc directly, so malloc and its relatives are counted
// as well as operator new: glibc lets the executable interpose them.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
// The aligned forms of operator new get their memory from memalign, with the alignment as its
// first argument.
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
// One tally per thread, never reset. It grows only while a counter is open, so nested counters
// each see the allocations made since they were constructed.
thread_local std::size_t allocationsOnThisThread = 0;
// These are depth counts rather than flags, so nested scopes of either kind close correctly.
thread_local int openCounters = 0;
thread_local int openFailures = 0;

/** Counts the allocation; false when it is to fail. */
bool noteAllocation() noexcept
{
    // An allocation that is about to be made to fail is still counted.
    if (openCounters > 0)
        ++allocationsOnThisThread;

    return openFailures == 0;
}

void* allocate (std::size_t size)
{
    // A size of zero is raised to one, so operator new (0) still gets a real block instead of a
    // null result that would throw.
    if (noteAllocation())
        if (void* memory = __libc_malloc (size == 0 ? 1 : size))
            return memory;

    // This is reached both when a ScopedFailure forces the failure and when glibc itself returns
    // null.
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (noteAllocation())
        if (void* memory = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
            return memory;

    throw std::bad_alloc();
}
} // namespace

// The C entry points signal a forced failure with null instead of throwing, and they pass size
// zero through unchanged.
extern "C" void* malloc (std::size_t size)
{
    return noteAllocation() ? __libc_malloc (size) : nullptr;
}

extern "C" void* calloc (std::size_t numItems, std::size_t size)
{
    return noteAllocation() ? __libc_calloc (numItems, size) : nullptr;
}

extern "C" void* realloc (void* memory, std::size_t size)
{
    // Under a failure the old block is neither freed nor moved, because __libc_realloc is never
    // called.
    return noteAllocation() ? __libc_realloc (memory, size) : nullptr;
}

// The start count is taken before the counter opens. For example, if the tally is 5 and three
// allocations follow, count() returns 8 − 5 = 3.
AllocationCounter::AllocationCounter() : startCount (allocationsOnThisThread) { ++openCounters; }
AllocationCounter::~AllocationCounter() { --openCounters; }

std::size_t AllocationCounter::count() const noexcept { return allocationsOnThisThread - startCount; }

AllocationCounter::ScopedFailure::ScopedFailure() { ++openFailures; }
AllocationCounter::ScopedFailure::~ScopedFailure() { --openFailures; }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn the bad_alloc from allocate, whether forced or real, into a null
    // result.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

// Deletes are not counted; only allocations move the tally.
void operator delete (void* memory) noexcept { __libc_free (memory); }
void operator delete[] (void* memory) noexcept { __libc_free (memory); }
void operator delete (void* memory, std::size_t) noexcept { __libc_free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { __libc_free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { __libc_free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { __libc_free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { __libc_free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { __libc_free (memory); }

#else

// Sanitizers bring their own allocator; nothing is counted and the allocation tests skip.
AllocationCounter::AllocationCounter() : startCount (0) {}
AllocationCounter::~AllocationCounter() = default;
std::size_t AllocationCounter::count() const noexcept { return 0; }
AllocationCounter::ScopedFailure::ScopedFailure() = default;
AllocationCounter::ScopedFailure::~ScopedFailure() = default;

#endif

// The answer is fixed at compile time by the same macro that chose between the two branches above.
bool AllocationCounter::isAvailable() noexcept { return SKYRAIL_COUNT_ALLOCATIONS != 0; }
