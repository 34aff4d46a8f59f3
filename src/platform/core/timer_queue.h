// Timer queues: values due at a time on one clock, taken out earliest first and, at equal times,
// in the order they were added. Delayed calls and routines' timed waits both run on them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform
{
template <class T> struct Timer
{
    double due;
    T value;
};

template <class T> class TimerQueue
{
public:
    void add(double due, T value)
    {
        heap_.push_back(Entry{due, seq_++, std::move(value)});
        std::push_heap(heap_.begin(), heap_.end(), later);
    }

    // Appends every timer due by `now` to out, in firing order. Timers added while the caller
    // works through `out` wait for the next call.
    void take_due(double now, std::vector<Timer<T>>& out)
    {
        while (!heap_.empty() && heap_.front().due <= now)
        {
            std::pop_heap(heap_.begin(), heap_.end(), later);
            out.push_back(Timer<T>{heap_.back().due, std::move(heap_.back().value)});
            heap_.pop_back();
        }
    }

    template <class P> void erase_if(P pred)
    {
        auto gone = std::remove_if(heap_.begin(), heap_.end(),
                                   [&](const Entry& e) { return pred(e.value); });
        if (gone == heap_.end())
            return;
        heap_.erase(gone, heap_.end());
        std::make_heap(heap_.begin(), heap_.end(), later);
    }
    template <class P> bool any_of(P pred) const
    {
        return std::any_of(heap_.begin(), heap_.end(),
                           [&](const Entry& e) { return pred(e.value); });
    }

    bool empty() const { return heap_.empty(); }
    size_t size() const { return heap_.size(); }
    void clear() { heap_.clear(); }

private:
    struct Entry
    {
        double due;
        uint64_t seq;
        T value;
    };
    // A max-heap on "later" keeps the earliest (then the first added) at the front.
    static bool later(const Entry& a, const Entry& b)
    {
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }

    std::vector<Entry> heap_;
    uint64_t seq_ = 0;
};
} // namespace platform
