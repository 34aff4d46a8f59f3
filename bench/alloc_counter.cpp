#include "alloc_counter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <new>
#include <unistd.h>

// gcc sees our own free() behind operator delete as a mismatch with operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace
{
// Per thread: a frame's count is its own thread's. The disk writer formats and writes saves on
// a thread of its own, off the frame, and its allocations are not the frame's.
thread_local long long g_allocations = 0;
int g_trace_fd = -2;                  // -2: not looked up yet, -1: no trace asked for
thread_local bool g_trace_on = false; // the frame thread's only
thread_local bool t_in_trace = false;

void trace_one(std::size_t size)
{
    if (!g_trace_on || g_trace_fd < 0 || t_in_trace)
        return;
    t_in_trace = true;
    char line[32];
    int length = snprintf(line, sizeof line, "size %zu\n", size);
    (void)!write(g_trace_fd, line, static_cast<size_t>(length));
    void* frames[40];
    int n = backtrace(frames, 40);
    backtrace_symbols_fd(frames, n, g_trace_fd);
    static const char sep[] = "--\n";
    (void)!write(g_trace_fd, sep, sizeof sep - 1);
    t_in_trace = false;
}
} // namespace

void bench::trace_allocations(bool on)
{
    if (g_trace_fd == -2)
    {
        const char* path = std::getenv("GW_ALLOC_TRACE");
        g_trace_fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
        void* warm[2];
        backtrace(warm, 2); // the unwinder loads itself on its first use
    }
    g_trace_on = on;
}
void bench::trace_mark(const char* text)
{
    if (g_trace_fd >= 0)
    {
        (void)!write(g_trace_fd, text, strlen(text));
        (void)!write(g_trace_fd, "\n", 1);
    }
}

void* operator new(std::size_t n)
{
    ++g_allocations;
    trace_one(n);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a)
{
    ++g_allocations;
    trace_one(n);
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
    return g_allocations;
}
