// Short lists that every object holds (its children, its components) take their storage from
// pools shared by size, not from the heap: a destroyed object's lists go back to the pool and the
// next copy of any template takes them again, so a warm world builds copies without the heap and
// what is kept is what the busiest moment held, whatever the kinds of objects.
#pragma once

#include <cstddef>
#include <vector>

namespace platform
{
// Storage of at least `bytes` (any size; beyond the pooled sizes it comes from the heap), and its
// return with the same size. Main thread only, like the objects whose lists they hold.
void* list_storage_take(size_t bytes);
void list_storage_give(void* p, size_t bytes) noexcept;

template <class T> struct ListAllocator
{
    using value_type = T;
    ListAllocator() = default;
    template <class U> ListAllocator(const ListAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(list_storage_take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { list_storage_give(p, n * sizeof(T)); }
    template <class U> bool operator==(const ListAllocator<U>&) const noexcept { return true; }
};

template <class T> using PooledList = std::vector<T, ListAllocator<T>>;
} // namespace platform
