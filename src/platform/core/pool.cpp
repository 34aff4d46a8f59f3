#include "platform/core/pool.h"

#include "platform/core/assert.h"

namespace platform
{
BlockPool::~BlockPool()
{
    // Blocks still handed out belong to someone that outlives the pool: their memory stays (and
    // the leak checker names it) rather than being freed under them.
    if (in_use_ != 0)
        return;
    for (void* c : chunks_)
        ::operator delete(c, std::align_val_t(alignment_));
}

void BlockPool::grow()
{
    GW_ASSERT(per_chunk_ > 0, "a pool that makes empty chunks");
    // Chunks keep blocks of one kind close together for the loops that walk them.
    auto* chunk = static_cast<unsigned char*>(
        ::operator new(stride_* per_chunk_, std::align_val_t(alignment_)));
    chunks_.push_back(chunk);
    // The first block of the chunk is handed out first.
    for (size_t i = per_chunk_; i-- > 0;)
        free_ = new (chunk + i * stride_) FreeBlock{free_};
}
} // namespace platform
