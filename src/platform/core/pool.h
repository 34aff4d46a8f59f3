// Free-list pools: blocks of one size carved from chunks and handed out again once returned, so
// steady creating and destroying does not reach the heap. A pool gives its chunks back when it
// goes (for the pools of component types and routine frames: at exit).
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform
{
class BlockPool
{
public:
    constexpr BlockPool(size_t block_size, size_t alignment, size_t blocks_per_chunk = 64)
        : alignment_(alignment < alignof(void*) ? alignof(void*) : alignment),
          stride_(round_up(block_size < sizeof(void*) ? sizeof(void*) : block_size, alignment_)),
          per_chunk_(blocks_per_chunk)
    {
    }
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* allocate()
    {
        if (!free_)
            grow();
        FreeBlock* b = free_;
        free_ = b->next;
        ++in_use_;
        return b;
    }
    void release(void* p)
    {
        auto* b = static_cast<FreeBlock*>(p);
        b->next = free_;
        free_ = b;
        --in_use_;
    }
    size_t in_use() const { return in_use_; }
    size_t capacity() const { return chunks_.size() * per_chunk_; } // blocks carved so far
    size_t block_size() const { return stride_; }

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };
    static constexpr size_t round_up(size_t n, size_t a) { return (n + a - 1) / a * a; }
    void grow();

    size_t alignment_;
    size_t stride_;
    size_t per_chunk_;
    FreeBlock* free_ = nullptr;
    size_t in_use_ = 0;
    std::vector<void*> chunks_;
};

template <class T> class Pool;
// Gives a pooled object back to its pool, for owners that hold pooled objects in unique_ptrs.
template <class T> struct PoolDelete
{
    Pool<T>* pool = nullptr;
    void operator()(T* p) const { pool->destroy(p); }
};
template <class T> using PoolPtr = std::unique_ptr<T, PoolDelete<T>>;

// A typed pool for owners that build their objects in place (the world's objects).
template <class T> class Pool
{
public:
    constexpr Pool() : blocks_(sizeof(T), alignof(T)) {}
    void* allocate() { return blocks_.allocate(); }
    template <class... A> T* create(A&&... args)
    {
        return new (blocks_.allocate()) T(std::forward<A>(args)...);
    }
    // The pool must outlive what it hands out this way.
    template <class... A> PoolPtr<T> make(A&&... args)
    {
        return PoolPtr<T>(create(std::forward<A>(args)...), PoolDelete<T>{this});
    }
    void destroy(T* p)
    {
        p->~T();
        blocks_.release(p);
    }
    void release(T* p) { blocks_.release(p); } // for an object destroyed by its owner
    size_t in_use() const { return blocks_.in_use(); }
    size_t capacity() const { return blocks_.capacity(); }

private:
    BlockPool blocks_;
};
} // namespace platform
