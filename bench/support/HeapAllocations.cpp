// Linked into every benchmark program: replacing the global operator new
// counts each heap allocation, at the cost of one relaxed atomic add and a
// thread-local increment, so a benchmark can show that its hot path
// allocates nothing, or how much of it is on one thread.

#include "support/HeapAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> heapAllocations{0};
thread_local long long heapAllocationsOnThisThread = 0;

}  // namespace

void* operator new(std::size_t size)
{
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    ++heapAllocationsOnThisThread;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

long long HeapAllocationCount()
{
    return heapAllocations.load(std::memory_order_relaxed);
}

long long HeapAllocationCountOnThisThread()
{
    return heapAllocationsOnThisThread;
}
