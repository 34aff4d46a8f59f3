#include "platform/core/list_alloc.h"

#include "platform/core/pool.h"

#include <bit>
#include <cstddef>

namespace platform
{
namespace
{
// Classes of 16, 32, ... 1024 bytes: lists longer than 128 pointers are rare enough for the heap.
constexpr size_t kSmallest = 16;
constexpr size_t kClasses = 7;

size_t class_of(size_t bytes)
{
    return bytes <= kSmallest ? 0 : std::bit_width((bytes - 1) / kSmallest);
}

// Constant-initialised, like the component pools: they exist before any static world and go
// after the last one.
constexpr size_t kAlign = alignof(std::max_align_t);
constinit BlockPool g_pools[kClasses] = {
    BlockPool(kSmallest, kAlign),      BlockPool(kSmallest << 1, kAlign),
    BlockPool(kSmallest << 2, kAlign), BlockPool(kSmallest << 3, kAlign),
    BlockPool(kSmallest << 4, kAlign), BlockPool(kSmallest << 5, kAlign),
    BlockPool(kSmallest << 6, kAlign)};
// No lock: the lists are those of objects, of the world's roots and of components' fields, and
// objects and components are made, copied and destroyed only on the main thread (loading
// included; the start-up workers bake pixels, and the disk and audio threads touch neither).
} // namespace

void* list_storage_take(size_t bytes)
{
    const size_t c = class_of(bytes);
    if (c >= kClasses)
        return ::operator new(bytes);
    return g_pools[c].allocate();
}

void list_storage_give(void* p, size_t bytes) noexcept
{
    const size_t c = class_of(bytes);
    if (c >= kClasses)
    {
        ::operator delete(p);
        return;
    }
    g_pools[c].release(p);
}
} // namespace platform
