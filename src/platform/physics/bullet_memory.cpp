#include "platform/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>

namespace platform
{
namespace
{
constexpr size_t kGrain = 16;   // size classes step by this; blocks keep malloc's alignment
constexpr size_t kClasses = 64; // blocks up to 1 KiB are kept; larger ones go back to the heap

// Sits before each block and keeps it 16-byte aligned.
struct alignas(16) Header
{
    size_t size_class; // kClasses: a large block
};
struct FreeBlock
{
    FreeBlock* next;
};

std::mutex g_mutex;
FreeBlock* g_free[kClasses] = {};
size_t g_held_blocks = 0; // carved for the small classes, and large ones not yet freed

void* pooled_alloc(size_t size)
{
    size_t cls = (size + kGrain - 1) / kGrain;
    if (cls >= kClasses)
    {
        auto* h = static_cast<Header*>(::operator new(sizeof(Header) + size));
        h->size_class = kClasses;
        std::lock_guard lock(g_mutex);
        ++g_held_blocks;
        return h + 1;
    }
    std::lock_guard lock(g_mutex);
    if (FreeBlock* b = g_free[cls])
    {
        g_free[cls] = b->next;
        return b;
    }
    ++g_held_blocks;
    auto* h =
        static_cast<Header*>(::operator new(sizeof(Header) + std::max(cls, size_t{1}) * kGrain));
    h->size_class = cls;
    return h + 1;
}

void pooled_free(void* p)
{
    if (!p)
        return;
    Header* h = static_cast<Header*>(p) - 1;
    if (h->size_class >= kClasses)
    {
        {
            std::lock_guard lock(g_mutex);
            --g_held_blocks;
        }
        ::operator delete(h);
        return;
    }
    std::lock_guard lock(g_mutex);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = g_free[h->size_class];
    g_free[h->size_class] = b;
}

const bool g_pooled = [] {
    btAlignedAllocSetCustom(pooled_alloc, pooled_free);
    return true;
}();
} // namespace

bool bullet_memory_pooled()
{
    return g_pooled;
}

size_t bullet_heap_blocks()
{
    std::lock_guard lock(g_mutex);
    return g_held_blocks;
}
} // namespace platform
