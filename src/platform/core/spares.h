// Storage kept for its capacity: what a destroyed object or component held is handed to the next
// one that needs as much, so that a warm world builds copies of its templates without reaching
// the heap. Spares are sorted by capacity in powers of two; a take looks in the class of the size
// asked for and the one above it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

namespace platform
{
// Spares kept at most per size class (and per field). Kept storage is sorted by type and size, so
// unbounded it would sum every kind's busiest moment over a long run instead of reusing one heap
// for all. Each step up costs memory that an hour's run shows as growth: at 32 the hour grows no
// more than without spares, while 160 (a whole wave's burst of copies) doubled that growth for
// 151 rather than 639 allocations per warm wave.
inline constexpr size_t kMaxSpares = 32;

// Capacity(s) is how many elements s has room for; 0 means it holds nothing worth keeping.
template <class T, class Capacity> class Spares
{
public:
    // Keeps the storage of s, which the caller has emptied as it sees fit; s is left without any.
    void give(T& s)
    {
        const size_t c = Capacity{}(s);
        if (c == 0)
            return;
        std::vector<T>& list = buckets_[bucket(c)];
        if (list.size() < kMaxSpares)
            list.push_back(std::move(s));
        s = T{};
    }

    // Gives s a spare with room for n unless it has that room already; s's own storage is kept
    // as a spare in exchange. False when no spare is big enough.
    bool take(T& s, size_t n)
    {
        if (n == 0 || Capacity{}(s) >= n)
            return true;
        // Not from far above: a small need would hold room that a big one then takes anew.
        const size_t last = std::min(bucket(n) + kClassesAbove, buckets_.size() - 1);
        for (size_t b = bucket(n); b <= last; ++b)
        {
            // Above the first class every spare is big enough; in it, some may not be.
            std::vector<T>& list = buckets_[b];
            for (size_t i = list.size(); i-- > 0;)
                if (Capacity{}(list[i]) >= n)
                {
                    T spare = std::move(list[i]);
                    list[i] = std::move(list.back());
                    list.pop_back();
                    give(s);
                    s = std::move(spare);
                    return true;
                }
        }
        // The caller makes storage for n now: the class it comes back to gets its room with it,
        // so giving it back later does not reach the heap.
        std::vector<T>& home = buckets_[bucket(n)];
        if (home.capacity() == 0)
            home.reserve(kMaxSpares);
        return false;
    }

    size_t count() const
    {
        size_t n = 0;
        for (const std::vector<T>& list : buckets_)
            n += list.size();
        return n;
    }

private:
    static constexpr size_t kClassesAbove = 1; // a spare has at most four times the room asked
    static size_t bucket(size_t capacity) { return std::bit_width(capacity) - 1; }
    std::array<std::vector<T>, 64> buckets_;
};

// For vectors kept with their elements, whose own storage is what is worth keeping.
struct VectorSize
{
    template <class V> size_t operator()(const V& v) const { return v.size(); }
};
} // namespace platform
