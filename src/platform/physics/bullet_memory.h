// Bullet's memory: Bullet allocates small blocks (broadphase proxies, tree nodes, shapes) each
// time a body enters the world or is rebuilt, which some bodies do every step. Its freed blocks
// are kept by size for the next such allocation, so a steady frame takes nothing from the heap.
#pragma once

#include <cstddef>

namespace platform
{
// True once Bullet allocates through the pool; it is set up before main, ahead of any Bullet
// object (a block must go back to the allocator it came from).
bool bullet_memory_pooled();
// Heap blocks Bullet holds now: those carved for the pool (in use or kept) and large ones.
size_t bullet_heap_blocks();
} // namespace platform
