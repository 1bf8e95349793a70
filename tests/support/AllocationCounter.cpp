/*
 * Routes the program's global operator new and delete through malloc and free, so that a test can
 * count allocations. The switch and the tally are thread-local and shared by all counters on that
 * thread.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local bool counting = false;
    thread_local long allocations = 0;

    void* allocate (std::size_t size)
    {
        if (counting)
            ++allocations;
        // malloc may return null for size 0, where operator new must not, so one byte is
        // requested.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size)                                 { return allocate (size); }
void* operator new[] (std::size_t size)                               { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { if (counting) ++allocations; return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { if (counting) ++allocations; return std::malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept                               { std::free (p); }
void operator delete[] (void* p) noexcept                             { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                  { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                { std::free (p); }

// Opening restarts the tally at 0 and closing stops the counting, so keep one counter open per
// thread.
AllocationCounter::AllocationCounter()  { allocations = 0; counting = true; }
AllocationCounter::~AllocationCounter() { counting = false; }
long AllocationCounter::count() const   { return allocations; }
