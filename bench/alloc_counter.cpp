#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// gcc sees our own free() behind operator delete as a mismatch with operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace
{
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t n)
{
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a)
{
    ++g_allocations;
    size_t al = static_cast<size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

long long bench::allocation_count()
{
    return g_allocations.load();
}
