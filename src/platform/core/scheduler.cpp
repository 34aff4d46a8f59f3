#include "platform/core/scheduler.h"

#include "platform/core/assert.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/pool.h"
#include "platform/core/world.h"

#include <array>
#include <cstddef>
#include <utility>

namespace platform
{
// [SECTION] Coroutine frame pool
namespace
{
constexpr double kWaitTolerance = 1e-6; // seconds; far below any frame
constexpr size_t kClassSize = 64;       // a cache line: a small frame is read with one line
constexpr size_t kClasses = 32;         // frames up to 2 KiB are pooled, larger go to the heap

template <size_t... I>
std::array<BlockPool, sizeof...(I)> make_frame_pools(std::index_sequence<I...>)
{
    // Blocks start on a line, so that a frame of one class size spans no more lines than it must.
    return {BlockPool(I * kClassSize, kClassSize)...};
}
// Class c holds frames of up to c * 64 bytes; class 0 is never used.
std::array<BlockPool, kClasses>& frame_pools()
{
    static std::array<BlockPool, kClasses> pools =
        make_frame_pools(std::make_index_sequence<kClasses>());
    return pools;
}

size_t size_class(size_t size)
{
    return (size + kClassSize - 1) / kClassSize;
}
} // namespace

FramePoolUse routine_frame_pool_use()
{
    FramePoolUse use;
    for (const BlockPool& p : frame_pools())
    {
        use.in_use += p.in_use();
        use.capacity += p.capacity();
    }
    return use;
}

void* Routine::promise_type::operator new(std::size_t size)
{
    size_t c = size_class(size);
    return c < kClasses ? frame_pools()[c].allocate() : ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size)
{
    size_t c = size_class(size);
    if (c < kClasses)
        frame_pools()[c].release(p);
    else
        ::operator delete(p);
}

// [SECTION] Handles and awaiters
void Routine::promise_type::unhandled_exception()
{
    Scheduler::fail(std::current_exception());
}

bool RoutineHandle::alive() const
{
    return scheduler_ && scheduler_->alive(id_, generation_);
}

void RoutineHandle::stop()
{
    if (scheduler_)
        scheduler_->stop(id_, generation_);
}

void RoutineHandle::await_suspend(Routine::Handle waiter) const
{
    Scheduler::await(waiter, *this);
}

// [SECTION] Scheduler
thread_local Scheduler::Running* Scheduler::innermost_ = nullptr;

Scheduler::~Scheduler()
{
    stop_all();
}

Scheduler::Running& Scheduler::running_now(Routine::Handle h)
{
    auto* r = innermost_;
    GW_ASSERT(r && r->h == h, "a routine waited outside its scheduler's resume");
    return *r;
}

Scheduler::Running* Scheduler::running(uint32_t id) const
{
    for (auto* r = innermost_; r; r = r->outer)
        if (r->scheduler == this && r->self.id == id)
            return r;
    return nullptr;
}

const Scheduler::State* Scheduler::waiting(uint32_t id, uint32_t generation) const
{
    const State* s = states_.find(id, generation);
    if (!s)
        return nullptr;
    const Running* r = innermost_ ? running(id) : nullptr;
    return r && r->stopped ? nullptr : s;
}

void Scheduler::await(Routine::Handle h, const RoutineHandle& other)
{
    Running& r = running_now(h);
    h.promise().wait = WaitKind::Routine;
    r.scheduler->routine_waits_.push_back(
        RoutineWait{r.self.id, r.self.generation, other.id(), other.generation()});
}

void Scheduler::fail(std::exception_ptr error)
{
    auto* r = innermost_;
    GW_ASSERT(r, "a routine failed outside its scheduler's resume");
    r->error = std::move(error);
}

// Every resume of every routine goes through here: kept inline in the loops that call it.
[[gnu::always_inline]] inline void Scheduler::resume(Entry e, Routine::Handle h)
{
    GW_ASSERT(!innermost_ || !running(e.id), "a routine resumed from inside itself");
    GW_ASSERT(!h.done(), "a finished routine resumed");
    Running r{this, h, e, innermost_, false, nullptr};
    Routine::promise_type& p = h.promise();
    p.wait = WaitKind::None;
    innermost_ = &r;
    h.resume();
    innermost_ = r.outer;
    if (r.error || r.stopped || h.done()) [[unlikely]]
        end(e.id, r.error);
    else if (p.wait == WaitKind::NextFrame) [[likely]]
        frame_waits_.push(e, time_.frame_count());
    else
        file_wait(e, p.wait, p.amount);
}

RoutineHandle Scheduler::start(Component& owner, Routine routine)
{
    Routine::Handle h = routine.release();
    if (!h)
        return {};
    if (!owner.object().active_in_hierarchy() || owner.destroy_pending())
    {
        h.destroy();
        report_fault(owner, "", "a routine cannot start on an inactive object");
        return {};
    }
    SlotId slot = states_.emplace(State{h});
    uint32_t id = slot.index;
    if (links_.size() <= id)
        links_.resize(id + 1);
    // Link into the owner's list.
    Links& l = links_[id];
    l = Links{&owner, owner.routines_head_, 0};
    if (owner.routines_head_)
        links_[owner.routines_head_].prev_in_owner = id;
    owner.routines_head_ = id;
    resume(Entry{id, slot.generation}, h);
    return RoutineHandle(this, id, slot.generation);
}

bool Scheduler::alive(uint32_t id, uint32_t generation) const
{
    return waiting(id, generation) != nullptr;
}

void Scheduler::stop(uint32_t id, uint32_t generation)
{
    if (!alive(id, generation))
        return;
    if (Running* r = running(id))
        r->stopped = true; // its frame is in use: it ends, and wakes its waiters, when it suspends
    else
    {
        release(id);
        defer_waiters_of(id, generation);
    }
}

void Scheduler::stop_owner(Component& owner)
{
    uint32_t id = owner.routines_head_;
    while (id)
    {
        uint32_t next = links_[id].next_in_owner;
        stop(id, states_.generation(id));
        id = next;
    }
}

void Scheduler::stop_all()
{
    for (uint32_t id = 1; id < states_.end_index(); ++id)
        if (states_.live(id))
            stop(id, states_.generation(id));
}

void Scheduler::file_wait(Entry e, WaitKind kind, float amount)
{
    const Time& t = time_;
    switch (kind)
    {
    case WaitKind::NextFrame:
        frame_waits_.push(e, t.frame_count());
        break;
    case WaitKind::Seconds:
    case WaitKind::RealSeconds:
        if (amount <= 0)
            frame_waits_.push(e, t.frame_count());
        else if (kind == WaitKind::Seconds)
            seconds_waits_.add(t.time() + amount, TimedWait{e, t.frame_count()});
        else
            real_seconds_waits_.add(t.realtime_since_startup() + amount,
                                    TimedWait{e, t.frame_count()});
        break;
    case WaitKind::EndOfFrame:
        end_waits_.push(e, end_count_);
        break;
    case WaitKind::PhysicsStep:
        step_waits_.push(e, step_count_);
        break;
    case WaitKind::Routine: // filed as it began, with the routine it waits for
    case WaitKind::None:    // suspended on something that is not a routine wait: never resumes
        break;
    }
}

void Scheduler::end(uint32_t id, const std::exception_ptr& error)
{
    if (error)
        report_error(id, error);
    finish(id);
}

void Scheduler::report_error(uint32_t id, const std::exception_ptr& error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (...)
    {
        end_callback_on_exception(*links_[id].owner);
    }
}

void Scheduler::finish(uint32_t id)
{
    uint32_t gen = states_.generation(id);
    release(id);
    wake_waiters_of(id, gen);
}

void Scheduler::release(uint32_t id)
{
    if (!states_.live(id))
        return;
    GW_ASSERT(!innermost_ || !running(id),
              "a routine released while it runs: its frame would go under it");
    State& s = states_[id];
    if (s.h && s.h.promise().wait == WaitKind::Routine)
        drop_routine_wait(id, states_.generation(id));
    if (s.h)
        s.h.destroy();
    s.h = nullptr;
    // Unlink from the owner's list.
    Links& l = links_[id];
    if (l.prev_in_owner)
        links_[l.prev_in_owner].next_in_owner = l.next_in_owner;
    else if (l.owner)
        l.owner->routines_head_ = l.next_in_owner;
    if (l.next_in_owner)
        links_[l.next_in_owner].prev_in_owner = l.prev_in_owner;
    l = Links{};
    states_.erase(states_.id_of(id));
}

void Scheduler::drop_routine_wait(uint32_t id, uint32_t generation)
{
    std::erase_if(routine_waits_,
                  [&](const RoutineWait& w) { return w.id == id && w.generation == generation; });
}

void Scheduler::wake_waiters_of(uint32_t id, uint32_t generation)
{
    // Waiters resume at once, in the order they began to wait. A waiter that ends leaves the
    // list as it is released, so every entry is a live routine.
    for (size_t i = 0; i < routine_waits_.size(); ++i)
    {
        RoutineWait e = routine_waits_[i];
        if (e.awaited_id != id || e.awaited_generation != generation)
            continue;
        routine_waits_.erase(routine_waits_.begin() + static_cast<std::ptrdiff_t>(i));
        const State* st = states_.find(e.id, e.generation);
        GW_ASSERT(st, "a routine wait kept for a routine that is gone");
        resume(Entry{e.id, e.generation}, st->h);
        i = static_cast<size_t>(-1); // the list may have changed: start over
    }
}

// A stop comes from anywhere (an update, a destruction, a deactivation walk), so the waiters are
// not resumed under the caller: they wait for the next frame's routine moment instead.
void Scheduler::defer_waiters_of(uint32_t id, uint32_t generation)
{
    size_t kept = 0;
    for (const RoutineWait& e : routine_waits_)
    {
        if (e.awaited_id != id || e.awaited_generation != generation)
        {
            routine_waits_[kept++] = e;
            continue;
        }
        states_[e.id].h.promise().wait = WaitKind::NextFrame;
        frame_waits_.push(Entry{e.id, e.generation}, time_.frame_count());
    }
    routine_waits_.resize(kept);
}

void Scheduler::process(WaitList& list, uint64_t count)
{
    // Routines that wait again during this pass land in `list` anew and wait for the next one.
    scratch_.clear();
    scratch_.swap(list.entries);
    const size_t due = list.fresh_count < count ? scratch_.size() : list.fresh_from;
    list.fresh_count = count;
    list.fresh_from = 0;
    // No routine runs here, so none is stopped and waiting to be released: a live slot is one
    // to resume.
    GW_ASSERT(!innermost_, "the frame's routines resumed from inside a routine");
    for (size_t i = 0; i < due; ++i)
    {
        const Entry e = scratch_[i];
        if (const State* s = states_.find(e.id, e.generation))
            resume(e, s->h); // deactivation and destruction stop routines as they happen
    }
    for (size_t i = due; i < scratch_.size(); ++i) // began at this count: due at the next one
        if (states_.find(scratch_[i].id, scratch_[i].generation))
            list.entries.push_back(scratch_[i]);
    scratch_.clear();
}

// Waits are given in float seconds and clocks run in double: a wait of exactly one frame's delta
// must end on the next frame, not slip a frame on the rounding.
void Scheduler::process_timers(TimerQueue<TimedWait>& timers, double now)
{
    timer_scratch_.clear();
    timers.take_due(now + kWaitTolerance, timer_scratch_);
    const uint64_t frame = time_.frame_count();
    for (const Timer<TimedWait>& t : timer_scratch_)
    {
        const State* s = waiting(t.value.e.id, t.value.e.generation);
        if (!s)
            continue;
        if (t.value.frame >= frame)
            timers.add(t.due, t.value); // began this frame: never due in it
        else
            resume(t.value.e, s->h);
    }
    timer_scratch_.clear();
}

void Scheduler::resume_frame()
{
    // New waits made during this pass began in this frame and are not due in it.
    process(frame_waits_, time_.frame_count());
    process_timers(seconds_waits_, time_.time());
    process_timers(real_seconds_waits_, time_.realtime_since_startup());
}

void Scheduler::resume_physics_step()
{
    ++step_count_;
    process(step_waits_, step_count_);
}

void Scheduler::resume_end_of_frame()
{
    ++end_count_;
    at_end_of_frame_ = true;
    process(end_waits_, end_count_);
    at_end_of_frame_ = false;
}
} // namespace platform
