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
constexpr size_t kClassSize = 64;
constexpr size_t kClasses = 32; // frames up to 2 KiB are pooled, larger go to the heap

template <size_t... I>
std::array<BlockPool, sizeof...(I)> make_frame_pools(std::index_sequence<I...>)
{
    return {BlockPool(I * kClassSize, alignof(std::max_align_t))...};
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
    waiter.promise().scheduler->wait_for(waiter.promise(), *this);
}

void WaitAwaiter::await_suspend(Routine::Handle h) const
{
    Routine::promise_type& p = h.promise();
    if (kind == WaitKind::NextFrame) // by far the most common wait: no switch, no call
        p.scheduler->wait_next_frame(p);
    else
        p.scheduler->set_wait(p, kind, amount);
}

// [SECTION] Scheduler
Scheduler::~Scheduler()
{
    stop_all();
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
    SlotId slot = states_.emplace();
    uint32_t id = slot.index;
    uint32_t gen = slot.generation;
    State& s = states_[id];
    s.h = h;
    s.owner = &owner;
    h.promise().scheduler = this;
    h.promise().id = id;
    h.promise().generation = gen;
    // Link into the owner's list.
    s.next_in_owner = owner.routines_head_;
    if (owner.routines_head_)
        states_[owner.routines_head_].prev_in_owner = id;
    owner.routines_head_ = id;
    resume(id);
    return RoutineHandle(this, id, gen);
}

bool Scheduler::alive(uint32_t id, uint32_t generation) const
{
    const State* s = states_.find(id, generation);
    return s && !s->stopped;
}

void Scheduler::stop(uint32_t id, uint32_t generation)
{
    if (!alive(id, generation))
        return;
    State& s = states_[id];
    s.stopped = true;
    if (!s.running)
        release(id); // a running routine is released when it next suspends
}

void Scheduler::stop_owner(Component& owner)
{
    uint32_t id = owner.routines_head_;
    while (id)
    {
        uint32_t next = states_[id].next_in_owner;
        stop(id, states_.generation(id));
        id = next;
    }
}

void Scheduler::stop_all()
{
    for (uint32_t id = 1; id < states_.end_index(); ++id)
        if (states_.live(id))
        {
            states_[id].stopped = true;
            if (!states_[id].running)
                release(id);
        }
}

void Scheduler::set_wait(Routine::promise_type& p, WaitKind kind, float amount)
{
    p.wait = kind;
    const Time& t = world_.time();
    switch (kind)
    {
    case WaitKind::NextFrame:
        wait_next_frame(p);
        break;
    case WaitKind::Seconds:
    case WaitKind::RealSeconds: {
        Entry e{p.id, p.generation, t.frame_count()};
        if (amount <= 0)
        {
            p.wait = WaitKind::NextFrame;
            frame_waits_.push_back(e);
        }
        else if (kind == WaitKind::Seconds)
            seconds_waits_.add(t.time() + amount, e);
        else
            real_seconds_waits_.add(t.realtime_since_startup() + amount, e);
        break;
    }
    case WaitKind::EndOfFrame:
        end_waits_.push_back(Entry{p.id, p.generation, end_count_});
        break;
    case WaitKind::PhysicsStep:
        step_waits_.push_back(Entry{p.id, p.generation, step_count_});
        break;
    case WaitKind::Routine:
    case WaitKind::None:
        GW_ASSERT(false, "a routine wait set without the routine it waits for");
        break;
    }
}

void Scheduler::wait_for(Routine::promise_type& p, const RoutineHandle& other)
{
    p.wait = WaitKind::Routine;
    routine_waits_.push_back(RoutineWait{p.id, p.generation, other.id(), other.generation()});
}

void Scheduler::resume(uint32_t id)
{
    resume(id, states_[id]);
}

void Scheduler::resume(uint32_t id, State& s)
{
    GW_ASSERT(!s.running, "a routine resumed from inside itself");
    GW_ASSERT(s.h && !s.h.done(), "a finished routine resumed");
    s.running = true;
    Routine::Handle h = s.h;
    h.promise().wait = WaitKind::None;
    h.resume();
    State& after = states_[id]; // states_ may have grown while the routine ran
    after.running = false;
    if (h.promise().error)
        report_error(after);
    if (h.done() || after.stopped || h.promise().error)
        finish(id);
}

void Scheduler::report_error(State& s)
{
    try
    {
        std::rethrow_exception(s.h.promise().error);
    }
    catch (...)
    {
        end_callback_on_exception(*s.owner);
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
    State& s = states_[id];
    GW_ASSERT(!s.running, "a routine released while it runs: its frame would go under it");
    if (s.h)
        s.h.destroy();
    s.h = nullptr;
    // Unlink from the owner's list.
    if (s.prev_in_owner)
        states_[s.prev_in_owner].next_in_owner = s.next_in_owner;
    else if (s.owner)
        s.owner->routines_head_ = s.next_in_owner;
    if (s.next_in_owner)
        states_[s.next_in_owner].prev_in_owner = s.prev_in_owner;
    states_.erase(states_.id_of(id));
}

void Scheduler::wake_waiters_of(uint32_t id, uint32_t generation)
{
    // Waiters resume at once, in the order they began to wait.
    for (size_t i = 0; i < routine_waits_.size(); ++i)
    {
        RoutineWait e = routine_waits_[i];
        State* st = states_.find(e.id, e.generation);
        if (!st || st->h.promise().wait != WaitKind::Routine)
        {
            routine_waits_.erase(routine_waits_.begin() + static_cast<std::ptrdiff_t>(i--));
            continue;
        }
        if (e.awaited_id == id && e.awaited_generation == generation)
        {
            routine_waits_.erase(routine_waits_.begin() + static_cast<std::ptrdiff_t>(i--));
            resume(e.id);
            i = static_cast<size_t>(-1); // the list may have changed: start over
        }
    }
}

void Scheduler::process(std::vector<Entry>& list, std::vector<Entry>& scratch, uint64_t count)
{
    // Routines that wait again during this pass land in `list` anew and wait for the next one.
    scratch.clear();
    scratch.swap(list);
    for (size_t i = 0; i < scratch.size(); ++i)
    {
        Entry e = scratch[i];
        State* s = states_.find(e.id, e.generation);
        if (!s || s->stopped)
            continue;
        if (e.stamp >= count) // began at this count: due at the next one
        {
            list.push_back(e);
            continue;
        }
        resume(e.id, *s); // deactivation and destruction stop routines as they happen
    }
    scratch.clear();
}

// Waits are given in float seconds and clocks run in double: a wait of exactly one frame's delta
// must end on the next frame, not slip a frame on the rounding.
void Scheduler::process_timers(TimerQueue<Entry>& timers, double now)
{
    timer_scratch_.clear();
    timers.take_due(now + kWaitTolerance, timer_scratch_);
    const uint64_t frame = world_.time().frame_count();
    for (const Timer<Entry>& t : timer_scratch_)
    {
        const State* s = states_.find(t.value.id, t.value.generation);
        if (!s || s->stopped)
            continue;
        if (t.value.stamp >= frame)
            timers.add(t.due, t.value); // began this frame: never due in it
        else
            resume(t.value.id);
    }
    timer_scratch_.clear();
}

void Scheduler::resume_frame()
{
    // New waits made during this pass are stamped with this frame and are not due in it.
    process(frame_waits_, scratch_, world_.time().frame_count());
    const Time& t = world_.time();
    process_timers(seconds_waits_, t.time());
    process_timers(real_seconds_waits_, t.realtime_since_startup());
}

void Scheduler::resume_physics_step()
{
    ++step_count_;
    process(step_waits_, scratch_, step_count_);
}

void Scheduler::resume_end_of_frame()
{
    ++end_count_;
    at_end_of_frame_ = true;
    process(end_waits_, scratch_, end_count_);
    at_end_of_frame_ = false;
}
} // namespace platform
