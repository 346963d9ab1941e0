#pragma once

#include <cstddef>

/** Counts calls of the global operator new made on the calling thread while a scope is open. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    std::size_t count() const noexcept;

    /** False in sanitizer builds, whose own allocator replaces ours. */
    static bool isAvailable() noexcept;

    /** While one is open, every heap allocation on the calling thread fails: malloc and its
        relatives return null and operator new throws std::bad_alloc. Only where isAvailable(). */
    class ScopedFailure
    {
    public:
        ScopedFailure();
        ~ScopedFailure();

        ScopedFailure (const ScopedFailure&) = delete;
        ScopedFailure& operator= (const ScopedFailure&) = delete;
    };

private:
    std::size_t startCount;
};
