// Generational slot tables: values addressed by an index and a generation. Erasing a slot moves
// its generation on, so every id handed out for it finds nothing from then on. Slot 0 is never
// handed out, so a zero id is "none". Freed slots are reused, the last freed first.
#pragma once

#include "platform/core/assert.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform
{
struct SlotId
{
    uint32_t index = 0;
    uint32_t generation = 0; // 0: none
    explicit operator bool() const { return generation != 0; }
    bool operator==(const SlotId&) const = default;
    // One number for APIs that hand ids out as integers: generation high, index low.
    uint64_t packed() const { return uint64_t(generation) << 32 | index; }
    static SlotId unpack(uint64_t v) { return {uint32_t(v), uint32_t(v >> 32)}; }
};

template <class T> class SlotTable
{
public:
    SlotTable() : slots_(1) { slots_[0].generation = 0; }

    template <class... A> SlotId emplace(A&&... args)
    {
        uint32_t index;
        if (!free_.empty())
        {
            index = free_.back();
            free_.pop_back();
        }
        else
        {
            index = end_++;
            slots_.emplace_back();
        }
        Slot& s = slots_[index];
        s.value = T(std::forward<A>(args)...);
        s.live = true;
        ++live_;
        return {index, s.generation};
    }

    void erase(SlotId id)
    {
        GW_ASSERT(find(id), "a slot erased twice, or with an id it never handed out");
        Slot& s = slots_[id.index];
        s.value = T();
        s.live = false;
        if (++s.generation == 0)
            s.generation = 1; // generation 0 never matches a live slot
        free_.push_back(id.index);
        --live_;
    }

    T* find(SlotId id) { return find(id.index, id.generation); }
    const T* find(SlotId id) const { return find(id.index, id.generation); }
    T* find(uint32_t index, uint32_t generation)
    {
        if (index >= end_)
            return nullptr;
        Slot& s = slots_[index];
        return s.live && s.generation == generation ? &s.value : nullptr;
    }
    const T* find(uint32_t index, uint32_t generation) const
    {
        return const_cast<SlotTable*>(this)->find(index, generation);
    }

    // A live slot by index alone, for owners that keep their own links between slots.
    T& operator[](uint32_t index)
    {
        GW_ASSERT(live(index), "a slot used after it was erased");
        return slots_[index].value;
    }
    const T& operator[](uint32_t index) const { return const_cast<SlotTable&>(*this)[index]; }
    bool live(uint32_t index) const { return index < end_ && slots_[index].live; }
    uint32_t generation(uint32_t index) const { return slots_[index].generation; }
    SlotId id_of(uint32_t index) const { return {index, slots_[index].generation}; }

    size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    uint32_t end_index() const { return end_; }
    void reserve(size_t n)
    {
        slots_.reserve(n + 1);
        free_.reserve(n);
    }

    // Live values in index order; f may erase the slot it is given.
    template <class F> void for_each(F&& f)
    {
        for (uint32_t i = 1; i < slots_.size(); ++i)
            if (slots_[i].live)
                f(SlotId{i, slots_[i].generation}, slots_[i].value);
    }
    template <class F> void for_each(F&& f) const
    {
        for (uint32_t i = 1; i < slots_.size(); ++i)
            if (slots_[i].live)
                f(SlotId{i, slots_[i].generation}, slots_[i].value);
    }

private:
    struct Slot
    {
        T value{};
        uint32_t generation = 1;
        bool live = false;
    };
    std::vector<Slot> slots_;
    uint32_t end_ = 1; // slots_.size(), kept as a count: the size divides by an odd slot size
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};
} // namespace platform
